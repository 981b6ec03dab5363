#pragma once
// The modal list of a validation run's errors, each with a link to its object in the information
// system's web client; the user repeats the check or gives up.
#include "planner/kit/CvP.Common.BaseForm.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;

namespace cvp {

class TValidateProjectErrorTable;

enum class TValidateProjectErrTableResult { vpetrCancel, vpetrRepeat };

class TValidateProjectErrTableFrm : public TCommonCvPBaseForm {
    Q_OBJECT
public:
    enum { ColNumber = 0, ColText = 1, ColLink = 2, ColGUID = 3 };

    explicit TValidateProjectErrTableFrm(QWidget* parent = nullptr);

    // Shows the errors modally (UI thread) and returns the user's choice.
    static TValidateProjectErrTableResult Execute(TValidateProjectErrorTable* Err);

    // Fills the list from the table, one row per error in table order.
    void FillList(TValidateProjectErrorTable* Err);
    TValidateProjectErrTableResult Result() const;
    // The link cell's click: opens the focused row's object when the focused column is the link.
    void ColLinkPropertiesStartClick();

    QTreeWidget* ErrTreeList = nullptr;
    QFrame* InfoPanel = nullptr;
    QLabel* IconImage = nullptr;
    QLabel* InfoLabel = nullptr;
    QFrame* pnlButtons = nullptr;
    QPushButton* btnRepeat = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceButtons();
    TValidateProjectErrorTable* FErrTable = nullptr;
    int fTag = 0;
};

}  // namespace cvp
