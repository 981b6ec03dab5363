/*
 * Builds and fills a window with an element's name and a table of its characteristic attributes.
 * The static entry points reach the form through one guarded pointer, which becomes null when the
 * form is deleted on close, so the next `Show` builds a new one. Both `Show` and `Open` end in
 * `Fill`, which replaces the caption and all rows and remembers the element. The link button reads
 * that remembered element when clicked, so it follows the latest `Fill`.
 */
#include "planner/views/CvP.GUI.FlowObjView.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsObject.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/Helper.cxTreeList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {
namespace {

// The `QPointer` clears itself when Qt deletes the form, so callers test it for null instead of
// keeping a flag. It does not own the form.
QPointer<TFlowObjViewForm>& FlowObjViewSlot() {
    static QPointer<TFlowObjViewForm> form;
    return form;
}

}  // namespace

TFlowObjViewForm::TFlowObjViewForm(QWidget* parent) : TCommonCvPBaseForm(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Характеристики");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(527, 452);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    lbCaption = new QLabel("Название объекта", this);
    edtCaption = new QLineEdit(this);
    edtCaption->setReadOnly(true);
    edtCaption->setFrame(false);
    edtCaption->setFocusPolicy(Qt::NoFocus);
    QFont f("Segoe UI");
    f.setPixelSize(16);
    edtCaption->setFont(f);
    // White text on the tooltip text colour.
    QPalette pal = edtCaption->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipText));
    pal.setColor(QPalette::Text, Qt::white);
    edtCaption->setPalette(pal);
    lbNotification = new QLabel("Уведомление", this);
    lbDescription = new QLabel(
        "Незаполненные атрибуты не отображаются в Модуле. Для просмотра всех Характеристик объекта в Остранд - "
        "нажмите на кнопку «Перейти по ссылке»",
        this);
    lbDescription->setWordWrap(true);
    lbDescription->setMinimumHeight(45);
    auto* pnLink = new QWidget(this);
    auto* linkRow = new QHBoxLayout(pnLink);
    linkRow->setContentsMargins(0, 0, 0, 0);
    btnLink = new QPushButton("Перейти по ссылке", pnLink);
    btnLink->setFixedSize(170, 30);
    btnLink->setDefault(true);
    DrawBlueButtonRounded(*btnLink);
    linkRow->addWidget(btnLink);
    linkRow->addStretch();
    View = new QTreeWidget(this);
    View->setColumnCount(3);
    View->setHeaderHidden(true);
    View->setRootIsDecorated(false);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setTextElideMode(Qt::ElideRight);
    // The last section is the hidden id column, so the stretching is given to the name and value
    // columns, which share the width.
    View->header()->setStretchLastSection(false);
    View->header()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    View->header()->setSectionResizeMode(ColumnValue, QHeaderView::Stretch);
    View->header()->setSectionHidden(ColumnID, true);
    // A name is read whole: it wraps; a long value is cut and shown whole in its hint.
    WrapTreeColumns(*View, {ColumnName});
    auto* pnlBottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(pnlBottom);
    btnClose = new QPushButton("Закрыть", pnlBottom);
    btnClose->setFixedSize(170, 30);
    bottomRow->addStretch();
    bottomRow->addWidget(btnClose);
    bottomRow->addStretch();  // the close button stays centred
    for (QWidget* w : std::initializer_list<QWidget*>{lbCaption, edtCaption, lbNotification, lbDescription, pnLink})
        layout->addWidget(w);
    layout->addWidget(View, 1);
    layout->addWidget(pnlBottom);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnLink, &QPushButton::clicked, this, [this] {
        // `FObj` is tested on each click: after `Fill(nullptr)` the button does nothing.
        if (FObj) OpenUrlOrTell(ObjectWebUrl(FObj->guidText()));
    });
}

TFlowObjViewForm* TFlowObjViewForm::Instance() { return FlowObjViewSlot().data(); }

// A null `obj` still opens the window, with an empty caption and table. `raise` brings a form that
// was already open above the other windows.
void TFlowObjViewForm::Show(TQsObject* obj) {
    if (!FlowObjViewSlot()) FlowObjViewSlot() = new TFlowObjViewForm(nullptr);
    FlowObjViewSlot()->Fill(obj);
    FlowObjViewSlot()->show();
    FlowObjViewSlot()->raise();
}

// Never creates the form: while it is closed the call does nothing.
void TFlowObjViewForm::Open(TQsObject* obj) {
    if (FlowObjViewSlot()) FlowObjViewSlot()->Fill(obj);
}

// Rebuilds everything from `obj`; null, or an element without a class, leaves the table empty. The
// form keeps only the pointer, which the link button reads later, so the element has to stay alive
// until the next `Fill` or the close.
void TFlowObjViewForm::Fill(TQsObject* obj) {
    FObj = obj;
    edtCaption->setText(obj ? QString::fromStdString(obj->name()) : QString());
    View->setUpdatesEnabled(false);
    View->clear();
    TQsCls* cls = obj ? obj->cls() : nullptr;
    if (cls) {
        for (const std::string& alias : cls->Viewers().GetCharacteristicAttributes()) {
            TQsAtt* att = obj->GetAtt(alias);
            // The class may list an alias for which this element yields no attribute; it is
            // skipped.
            if (!att) continue;
            std::string value;
            // A link is shown by the name of the object it points to; a link to nothing gives an
            // empty text and so no row.
            if (att->attType() == QsAttType::ObjectLink) {
                TQsObject* linked = obj->GetQsObjectLink(alias);
                value = linked ? linked->name() : std::string();
            } else {
                value = QsVariantShownText(obj->GetValue(alias));
            }
            if (value.empty()) continue;
            std::string name = att->name();
            // The unit joins the name, not the value: an attribute "Масса" measured in "кг" reads
            // "Масса, кг".
            if (att->attTypeObj() && att->attTypeObj()->supportsUnits() && att->attUnitMeasureObj())
                name += ", " + att->attUnitMeasureObj()->name();
            auto* item = new QTreeWidgetItem(View);
            item->setText(ColumnName, QString::fromStdString(name));
            item->setText(ColumnValue, QString::fromStdString(value));
            item->setToolTip(ColumnName, item->text(ColumnName));
            item->setToolTip(ColumnValue, item->text(ColumnValue));
            item->setText(ColumnID, QString::fromStdString(att->guidText()));
        }
    }
    View->setUpdatesEnabled(true);
}

}  // namespace cvp
