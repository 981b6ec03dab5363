#pragma once
// `TFlowObjViewForm`: the characteristics of one element — its name and the filled attributes its
// class lists as characteristics — with a link to the element in Ostrand. At most one per process:
// `Show` makes and shows it, `Open` refills an open one (the element table follows its focused
// row); closing frees it.
#include "planner/kit/CvP.Common.BaseForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace cvp {

class TQsObject;

class TFlowObjViewForm : public TCommonCvPBaseForm {
    Q_OBJECT
public:
    enum { ColumnName, ColumnValue, ColumnID };

    static void Show(TQsObject* obj);
    static void Open(TQsObject* obj);
    static TFlowObjViewForm* Instance();

    void Fill(TQsObject* obj);
    TQsObject* Obj() const { return FObj; }

    QLabel* lbCaption;
    QLineEdit* edtCaption;
    QLabel* lbNotification;
    QLabel* lbDescription;
    QPushButton* btnLink;
    QTreeWidget* View;
    QPushButton* btnClose;

private:
    explicit TFlowObjViewForm(QWidget* parent);
    TQsObject* FObj = nullptr;
};

}  // namespace cvp
