/*
 * Runs a dialog whose name box and three drop-downs together describe a new TK variant. `Execute`
 * passes the project to the trees before calling the base `Execute`; the section and base trees
 * are filled when their drop-downs open. A closing drop-down goes through `CloseUp`, which renews
 * the room's flow source after a building choice and lets `UpdateControls` decide on OK.
 * `btnOkClick` adds the variant to the chosen room, announces the change and ends through the base
 * class.
 */
#include "planner/views/CvP.GUI.PopupObjectDialog.h"

#include "infosystem/uQsObject.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.Common.PopupControl.h"
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/CvP.App.TavFlowAPI.h"
#include "planner/views/CvP.GUI.PopupControlBase.h"
#include "planner/views/CvP.GUI.PopupControlBuildings.h"
#include "planner/views/CvP.GUI.PopupControlTK.h"
#include "planner/views/CvP.GUI.BuildingTree.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {
namespace {

constexpr int kEditWidth = 288;

QLabel* MakeLabel(QWidget* parent, const char* text, QRgb color = 0xF7F7F7) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    QFont font = KitFont(8);
    font.setPixelSize(11);
    label->setFont(font);
    QPalette palette = label->palette();
    // `QColor` ignores the alpha byte of a `QRgb`, so 0xF7F7F7 is opaque although its top byte is
    // zero.
    palette.setColor(QPalette::WindowText, QColor(color));  // 16250871
    label->setPalette(palette);
    label->setContentsMargins(0, 6, 0, 2);
    return label;
}

QString Trimmed(const QPlainTextEdit* edit) { return edit->toPlainText().trimmed(); }

}  // namespace

TPopupObjectDialogFrame::TPopupObjectDialogFrame(QWidget* AOwner) : TPopupDialogFrame(AOwner) {
    setFixedHeight(308);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, KitColors::WindowBackground);
    setPalette(palette);
    setMinimumWidth(kEditWidth + 32);
    lbCaption->setText(QString::fromUtf8("Добавление объекта"));
    auto* column = new QVBoxLayout();
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, column);

    lblName = MakeLabel(this, "Название объекта");
    edName = new QPlainTextEdit(this);
    edName->setFixedSize(kEditWidth, 64);
    edName->installEventFilter(this);
    lblErrorName = MakeLabel(this, "Вариант с таким именем уже сущестует", qRgb(255, 128, 128));  // 8421631
    lblErrorName->hide();
    lblType = MakeLabel(this, "Здание или помещение");
    cbBuilding = new TPopupEdit(this);
    // Text can be typed here, so the text alone does not prove a choice: `UpdateControls` also
    // looks at the selected object.
    cbBuilding->Edit()->setReadOnly(false);
    cbBuilding->Edit()->setPlaceholderText(QString::fromUtf8("Укажите здание или помещение"));
    lbSection = MakeLabel(this, "Раздел");
    cbSection = new TPopupEdit(this);
    cbSection->Edit()->setPlaceholderText(QString::fromUtf8("Укажите раздел"));
    lbBase = MakeLabel(this, "Базовое технологическое решение");
    cbBase = new TPopupEdit(this);
    cbBase->Edit()->setPlaceholderText(QString::fromUtf8("Выберите одно или несколько тех. решений"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblName, edName, lblErrorName, lblType, cbBuilding, lbSection,
                                                      cbSection, lbBase, cbBase})
        column->addWidget(w);
    for (TPopupEdit* e : {cbBuilding, cbSection, cbBase}) e->setFixedWidth(kEditWidth);

    DrawBlueButtonRounded(*btnOk);
    FBuildingTree = new TPopupTreeControlBuildingsFrame();
    FTKTree = new TPopupTreeControlTKFrame();
    FBaseTree = new TPopupTreeControlBaseFrame();
    const std::pair<TPopupEdit*, TCommonPopupControlFrame*> bound[] = {
        {cbBuilding, FBuildingTree}, {cbSection, FTKTree}, {cbBase, FBaseTree}};
    for (const auto& [edit, control] : bound) {
        edit->SetPopupControl(control);  // the edit owns the control from now on
        // Widens but never narrows: the building control keeps its 328, while a control with a
        // minimum of 0 gets 288.
        control->setMinimumWidth(std::max(control->minimumWidth(), kEditWidth));
        // A plain copy, as C++17 does not let a lambda capture a structured binding.
        TPopupEdit* e = edit;
        connect(edit, &TPopupEdit::PopupInit, this, [this, e] { InitPopup(e); });
        connect(edit, &TPopupEdit::PopupClosed, this, [this, e] { CloseUp(e); });
    }
    UpdateControls();
}

TPopupObjectDialogFrame::~TPopupObjectDialogFrame() = default;

void TPopupObjectDialogFrame::Execute(const QPoint& ScreenPos, TCvPProject* AProject) {
    FBuildingTree->Buildings->SetProject(AProject);
    FTKTree->SetProject(AProject);
    FBaseTree->SetProject(AProject);
    TPopupDialogFrame::Execute(ScreenPos, AProject);
}

void TPopupObjectDialogFrame::BeforeShow() {
    TPopupDialogFrame::BeforeShow();
    edName->setFocus();
}

// Prepares the tree of the drop-down about to open. The parent's auto-close is switched off here
// and on again in `CloseUp`, so the two calls have to stay paired.
void TPopupObjectDialogFrame::InitPopup(TPopupEdit* edit) {
    DisableParentAutoClose();
    if (edit == cbSection) FTKTree->Open(FBuildingTree->Selected());
    if (edit == cbBase) FBaseTree->BuildTree(Project());
}

void TPopupObjectDialogFrame::CloseUp(TPopupEdit* edit) {
    EnableParentAutoClose();
    edit->Edit()->setFocus();
    if (edit == cbBuilding) {
        TCvPObject* selected = FBuildingTree->Selected();
        // Follows the current selection: without a selected object the old room is dropped, so
        // `NameIsFree` cannot compare with a room left from before.
        FRoom = selected && selected->Obj() ? TTavRoom::Create(selected->Obj()->guidText()) : nullptr;
    }
    UpdateControls();
}

// Also shows or hides the error label, so it is more than a query. " A1 " is looked up as "A1";
// without a room there is nothing to clash with and the name counts as free.
bool TPopupObjectDialogFrame::NameIsFree() {
    bool free = true;
    if (FBuildingTree->Selected() && FRoom) free = !FRoom->GetFlows().count(Trimmed(edName).toStdString());
    lblErrorName->setVisible(!free);
    return free;
}

void TPopupObjectDialogFrame::UpdateControls() {
    // A building or floor can be the selected object as well, so the cast lets only a room
    // through. `NameIsFree` runs only for a non-empty name.
    const bool enabled =
        !Trimmed(edName).isEmpty() && NameIsFree() && dynamic_cast<TCvPRoom*>(FBuildingTree->Selected()) != nullptr &&
        !cbBuilding->EditingText().isEmpty() && !cbSection->EditingText().isEmpty() && !cbBase->EditingText().isEmpty();
    btnOk->setEnabled(enabled);
    if (cbBuilding->EditingText().isEmpty()) {
        cbSection->SetEditingText(QString());
        cbSection->setEnabled(false);
    } else {
        cbSection->setEnabled(true);
    }
}

void TPopupObjectDialogFrame::btnOkClick() {
    auto* room = dynamic_cast<TCvPRoom*>(FBuildingTree->Selected());
    if (!room) return;
    TTKFlowProperties props;
    props.Name = Trimmed(edName).toStdString();
    props.SectionID = FTKTree->SelectedId().toStdString();
    TCvPGSWasteStream* solution = Project() ? Project()->WasteStreamList() : nullptr;
    props.Base = solution ? solution->FromName(FBaseTree->SelectedId().toStdString()) : nullptr;
    room->TKFlows().AddNew(props);
    // Sent after `AddNew`, so that a tree refreshed by the message can find the new variant.
    MessageBus().Send(TProjectTreeRefresh::Create(room));
    TPopupDialogFrame::btnOkClick();
}

bool TPopupObjectDialogFrame::eventFilter(QObject* watched, QEvent* event) {
    // The name is checked when its editor loses focus, not at each key. The event is only observed
    // here and goes on to the base filter.
    if (watched == edName && event->type() == QEvent::FocusOut) UpdateControls();
    return TPopupDialogFrame::eventFilter(watched, event);
}

}  // namespace cvp
