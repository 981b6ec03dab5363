/*
 * Shows the last connection failure with the number of attempts, and repeats the request by itself
 * when nobody answers. `InitCustomControls` records the start tick, fills the list and starts a
 * one-second timer; each timeout updates the countdown on button 0 and finally clicks it. The
 * list's height is computed in `PlaceCustomControls` and reused by `GetRequiredHeight`. The
 * functions at the end wrap the dialog for callers: they let the first failure pass without a
 * dialog and turn the pressed button's index into an answer.
 */
#include "planner/kit/QSErrorStyledDialog.h"

#include "infosystem/uQsApi.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/kit/KitStyle.h"
#include "platform/DateTime.h"
#include "platform/Format.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace cvp {

namespace {

// How long the dialog waits for the user before it presses button 0 itself.
constexpr uint64_t kRepeatAfterMs = 15000;

uint64_t SystemTicks() {
    using namespace std::chrono;
    // The steady clock ignores changes of the system time, so setting the clock neither shortens
    // nor prolongs the countdown.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TQSErrorStyledDialogForm::TTickSource& Ticks() {
    static TQSErrorStyledDialogForm::TTickSource source = SystemTicks;
    return source;
}

// Only hours, minutes and seconds are used; the date is dropped, so failures on different days can
// show the same text.
QString TimeOfDayText(double dateTime) {
    const TDateTimeParts p = DecodeDateTime(dateTime);
    return QLocale::system().toString(QTime(p.Hour, p.Minute, p.Second), QLocale::LongFormat);
}

}  // namespace

// Returns the previous source so that the caller can restore it; an empty argument selects the
// system one. The source is shared by all dialogs of this class.
TQSErrorStyledDialogForm::TTickSource TQSErrorStyledDialogForm::SetTickSource(TTickSource source) {
    TTickSource previous = std::move(Ticks());
    Ticks() = source ? std::move(source) : TTickSource(SystemTicks);
    return previous;
}

TQSErrorStyledDialogForm::TQSErrorStyledDialogForm(const TStyledDialogQSErrorFormSettings& qsErrorFormSettings,
                                                   const TStyledDialogFormSettings& styledFormSettings,
                                                   const TStyledDialogOptions& styledOptions,
                                                   const TErrorData& errorData, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent),
      FQsErrorFormSettings(qsErrorFormSettings),
      FErrorData(errorData) {
    FErrorList = new QTreeWidget(this);
    FErrorList->setProperty("kitRole", QStringLiteral("list"));
    FErrorList->setFont(KitFont(10));
    FErrorList->setColumnCount(2);
    FErrorList->setHeaderHidden(true);
    FErrorList->setRootIsDecorated(false);
    FErrorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FErrorList->setSortingEnabled(false);
    // A row shows its whole text: long reasons wrap and the row grows.
    FErrorList->setTextElideMode(Qt::ElideNone);
    FErrorList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    WrapTreeColumns(*FErrorList, {0});
    // The last section must not stretch, or the time column would take the spare width instead of
    // fitting its text. `RowsHeight` assumes exactly this division of the columns, so change both
    // together.
    FErrorList->header()->setStretchLastSection(false);
    FErrorList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FErrorList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    FRepeatTimer = new QTimer(this);
    FRepeatTimer->setInterval(1000);
    connect(FRepeatTimer, &QTimer::timeout, this, [this] { RepeatTimerTimer(); });
}

void TQSErrorStyledDialogForm::InitCustomControls() {
    FStartTick = Ticks()();
    // The caption is kept without the countdown: each timeout appends to this copy, so suffixes do
    // not pile up on the button.
    if (ButtonCount() > 0) FRetryButtonCaption = FromQString(Button(0)->text());
    // One row, of the last attempt with the count of attempts: the dialog shown again for each
    // repetition keeps its size and its buttons their place.
    if (FErrorData.Count() > 0) {
        const THttpResponseErrorInfo& e = FErrorData.GetError(FErrorData.Count() - 1);
        auto* row = new QTreeWidgetItem(FErrorList);
        row->setText(0, ToQString(ApiAttemptText(e) + Format(". Попыток: %d", FErrorData.Count())));
        row->setText(1, TimeOfDayText(e.ErrorTime));
        row->setToolTip(0, row->text(0));
        // Top alignment keeps the time level with the first line of a reason that wraps.
        row->setTextAlignment(0, Qt::AlignLeft | Qt::AlignTop);
        row->setTextAlignment(1, Qt::AlignLeft | Qt::AlignTop);
    }
    FRepeatTimer->start();
}

void TQSErrorStyledDialogForm::RepeatTimerTimer() {
    const uint64_t now = Ticks()();
    // Ticks are unsigned: if the source returned less than the start tick, a plain subtraction
    // would wrap to a huge number and trigger the repeat at once. Such a value counts as no time
    // elapsed.
    const uint64_t elapsed = now >= FStartTick ? now - FStartTick : 0;
    if (elapsed < kRepeatAfterMs + 1) {
        // Rounds so that the countdown ends at 1, not 0: 6500 ms elapsed leaves 8500, 8500 / 1000
        // is 8, plus 1 gives "(0:09)". At 15000 ms it shows "(0:01)", and from 15001 ms the click
        // below follows at the next timeout.
        const int remaining = static_cast<int>((kRepeatAfterMs - std::min(elapsed, kRepeatAfterMs)) / 1000 + 1);
        ChangeButtonCaption(FRetryButtonCaption + Format(" (0:%2.2d)", remaining), 0);
        return;
    }
    // Stopped before the click, so that no further timeout can press the button again while the
    // click is being handled.
    FRepeatTimer->stop();
    HandlerButtonClick(0);
}

int TQSErrorStyledDialogForm::RowsHeight(int width) const {
    // As the view lays its rows out: the time column as wide as its texts, the first one the rest,
    // each row as high as its wrapped text with the item's margins.
    const QFontMetrics fm(FErrorList->font());
    const int margin = FErrorList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FErrorList) + 1;
    int time = 0;
    for (int i = 0; i < FErrorList->topLevelItemCount(); ++i)
        time = std::max(time, fm.horizontalAdvance(FErrorList->topLevelItem(i)->text(1)) + 2 * margin);
    // For example, with width 500, frame 1, margin 3 and a time column of 60, the text gets 500 -
    // 2 - 60 - 6 = 432. The floor of 1 keeps the wrapping width positive when the list is very
    // narrow.
    const int text = std::max(1, width - 2 * FErrorList->frameWidth() - time - 2 * margin);
    int height = 2 * FErrorList->frameWidth();
    for (int i = 0; i < FErrorList->topLevelItemCount(); ++i) {
        // wrapped as the list wraps it: between words, a longer word where it must break
        height += WrappedMessageHeight(FErrorList->font(), FErrorList->topLevelItem(i)->text(0), text) + 2 * margin + 2;
    }
    return height;
}

// Stores the height that `GetRequiredHeight` reports. The upper limit is never taken below the
// design height, because `std::clamp` needs ordered bounds: a design height of 80 with a maximum
// of 60 gives 80 for both.
void TQSErrorStyledDialogForm::PlaceCustomControls() {
    const auto& s = FQsErrorFormSettings;
    const int width = ClientWidth() - 2 * s.ListBoxOuterIndent;
    // At least the design height; higher for long reasons, up to the limit, then the list scrolls.
    FListHeight = std::clamp(RowsHeight(width), s.ListBoxHeight, std::max(s.ListBoxHeight, s.ListBoxMaxHeight));
    FErrorList->setGeometry(s.ListBoxOuterIndent, GetIconBlockHeight() + GetTextBlockHeight() + s.ListBoxTopIndent,
                            width, FListHeight);
}

// Uses the list height from the last `PlaceCustomControls`, so a change of width or text counts
// only after the controls have been placed again.
int TQSErrorStyledDialogForm::GetRequiredHeight() const {
    return GetFixedBlocksHeight() + FListHeight + FQsErrorFormSettings.ListBoxTopIndent +
           FQsErrorFormSettings.ListBoxBottomIndent;
}

int ExecuteQSErrorStyledDialog(const TStyledDialogQSErrorFormSettings& qsErrorFormSettings,
                               const TStyledDialogFormSettings& styledFormSettings,
                               const TStyledDialogOptions& styledOptions, const TErrorData& errorData) {
    auto dialog =
        CreateStyledDialog<TQSErrorStyledDialogForm>(qsErrorFormSettings, styledFormSettings, styledOptions, errorData);
    return RunStyledDialog(*dialog);
}

namespace {

// The dialog with those buttons, the first highlighted when asked; the button pressed, -1 for a
// close without one (allowed only when closable).
int RunQSErrorDialog(const std::string& caption, const std::vector<std::string>& buttons, bool firstHighlighted,
                     bool closable, const TErrorData& errorData, TStyledDialogApplicationType applicationType) {
    TStyledDialogFormSettings settings;
    settings.SetDefaultValues();
    settings.FormWidth = buttons.size() > 2 ? 650 : 550;  // the three buttons in a row, the countdown's too
    settings.FormDenyClose = !closable;
    TStyledDialogOptions options;
    options.SetDefaultValues();
    options.Caption = caption;
    options.IconType = sditWarning;
    // Buttons are added in the order of the vector, and their positions become the results the
    // callers compare with. Button 0 must be the repeating one, since the countdown presses it.
    for (std::size_t i = 0; i < buttons.size(); ++i) options.AddButton(buttons[i], i == 0 && firstHighlighted);
    options.ApplicationType = applicationType;
    TStyledDialogQSErrorFormSettings listSettings;
    listSettings.SetDefaultValues();
    return ExecuteQSErrorStyledDialog(listSettings, settings, options, errorData);
}

// The first failure is repeated after a pause without asking.
bool RepeatedUnasked(const TErrorData& errorData) {
    // Only a count of exactly 1 skips the dialog. Callers must therefore collect the failures of
    // one request in the same `TErrorData`: with a new one for each attempt the count would stay 1
    // and the dialog would never appear.
    if (errorData.Count() != 1) return false;
    // Blocks the calling thread for the second, so the caller can repeat the request as soon as
    // this returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    return true;
}

}  // namespace

bool ShowQSErrorDialog(const std::string& caption, const std::string& retryCaption, const std::string& closeCaption,
                       bool retryHighlighted, const TErrorData& errorData,
                       TStyledDialogApplicationType applicationType) {
    if (RepeatedUnasked(errorData)) return true;
    // True means repeat, whether the user or the countdown pressed button 0; any other result
    // gives false. The window cannot be closed without a button here.
    return RunQSErrorDialog(caption, {retryCaption, closeCaption}, retryHighlighted, false, errorData,
                            applicationType) == 0;
}

bool ShowConnectionErrorRetry(const TErrorData& errorData, TStyledDialogApplicationType applicationType) {
    return ShowQSErrorDialog("Ошибка связи", "Повторить", "Закрыть программу", true, errorData, applicationType);
}

TConnectionErrorChoice ShowLoginConnectionError(const TErrorData& errorData,
                                                TStyledDialogApplicationType applicationType) {
    if (RepeatedUnasked(errorData)) return TConnectionErrorChoice::ceRepeat;
    // The cases follow the order of the captions: 0 repeats, 1 changes the address, 2 closes the
    // program. Reordering the captions means renumbering the cases.
    switch (RunQSErrorDialog("Ошибка связи", {"Повторить", "Изменить адрес", "Закрыть программу"}, true, true,
                             errorData, applicationType)) {
        case 0: return TConnectionErrorChoice::ceRepeat;
        case 2: return TConnectionErrorChoice::ceClose;
        // Takes both button 1 and the -1 of a window closed without a button, so dismissing the
        // dialog leads back rather than ending the program.
        default: return TConnectionErrorChoice::ceBack;
    }
}

}  // namespace cvp
