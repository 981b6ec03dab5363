#pragma once
// `TQSErrorStyledDialogForm`: the styled dialog that shows the last failed attempt of a request
// to the information system with the count of attempts and counts down to repeating it by itself
// after 15 seconds; `ShowConnectionErrorRetry` asks whether to repeat a failing request (true:
// repeat), `ShowLoginConnectionError` also offers to go back to the login.
#include "planner/kit/BaseStyledDialog.h"

#include <cstdint>

class QTimer;
class QTreeWidget;

namespace cvp {

class TErrorData;

struct TStyledDialogQSErrorFormSettings {
    int ListBoxTopIndent = 20;
    int ListBoxBottomIndent = 30;
    int ListBoxOuterIndent = 30;
    int ListBoxHeight = 150;     // the list's least height
    int ListBoxMaxHeight = 400;  // the list grows up to it to show long reasons whole
    void SetDefaultValues() { *this = TStyledDialogQSErrorFormSettings{}; }
};

class TQSErrorStyledDialogForm : public TBaseStyledDialogForm {
public:
    // Milliseconds of a monotonic clock; tests put their own clock in place. Returns the
    // previous one; an empty function restores the system's.
    using TTickSource = std::function<uint64_t()>;
    static TTickSource SetTickSource(TTickSource source);

    TQSErrorStyledDialogForm(const TStyledDialogQSErrorFormSettings& qsErrorFormSettings,
                             const TStyledDialogFormSettings& styledFormSettings,
                             const TStyledDialogOptions& styledOptions, const TErrorData& errorData,
                             QWidget* parent = nullptr);

    // One tick of the countdown: shows the seconds left on the first button, or repeats
    // (result 0) once 15 seconds have passed.
    void RepeatTimerTimer();
    QTreeWidget* ErrorList() const { return FErrorList; }
    QTimer* RepeatTimer() const { return FRepeatTimer; }

protected:
    void InitCustomControls() override;
    void PlaceCustomControls() override;
    int GetRequiredHeight() const override;

private:
    // The rows' height with their texts wrapped in a list of the width.
    int RowsHeight(int width) const;
    TStyledDialogQSErrorFormSettings FQsErrorFormSettings;
    int FListHeight = 0;
    const TErrorData& FErrorData;
    uint64_t FStartTick = 0;
    std::string FRetryButtonCaption;
    QTreeWidget* FErrorList = nullptr;
    QTimer* FRepeatTimer = nullptr;
};

int ExecuteQSErrorStyledDialog(const TStyledDialogQSErrorFormSettings& qsErrorFormSettings,
                               const TStyledDialogFormSettings& styledFormSettings,
                               const TStyledDialogOptions& styledOptions, const TErrorData& errorData);
// With exactly one failed attempt: a pause of one second and true, nothing shown.
// Otherwise the dialog without close box; true for the first button or the countdown.
bool ShowQSErrorDialog(const std::string& caption, const std::string& retryCaption, const std::string& closeCaption,
                       bool retryHighlighted, const TErrorData& errorData,
                       TStyledDialogApplicationType applicationType);
// "Ошибка связи" with "Повторить" and "Закрыть программу"; true: repeat the request.
bool ShowConnectionErrorRetry(const TErrorData& errorData, TStyledDialogApplicationType applicationType);

// At the login, before a connection: "Ошибка связи" with "Повторить", "Изменить адрес" (back to the
// login, as Escape and the close box are) and "Закрыть программу".
enum class TConnectionErrorChoice { ceRepeat, ceBack, ceClose };
TConnectionErrorChoice ShowLoginConnectionError(const TErrorData& errorData,
                                                TStyledDialogApplicationType applicationType);

}  // namespace cvp
