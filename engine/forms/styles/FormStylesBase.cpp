/*
 * Provides the shared behaviour of the style windows: showing, sizing and closing, the list of
 * styles with its buttons, and the controls common to labelled elements. FRows holds the list's
 * rows and marks, the tree mirrors it, and FSelectedStyle is the style the derived window's
 * editors show through ShowStyle. Edits change that style directly; saving passes it to the
 * collection with Accept, and restoring undoes it. Three flags keep the loops apart: FFilling
 * while code changes the tree, Updating while the editors are filled, and FOwnListDetached while
 * the window's own action makes the collection report a change.
 */
#include "engine/forms/styles/FormStylesBase.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/AppUi.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

// --- the tool window -----------------------------------------------------------------------

namespace {

// Brings the layouts below w up to date at once, the innermost first, so that w's size hint
// takes in what its controls were just given (Qt otherwise does it level by level in posted
// events).
void SettleLayouts(QWidget& w) {
    for (QObject* o : w.children())
        if (o->isWidgetType()) SettleLayouts(*static_cast<QWidget*>(o));
    if (QLayout* l = w.layout()) l->activate();
}

}  // namespace

TStyleToolWindow::TStyleToolWindow(QWidget* parentForm) : TAppChildForm(parentForm) {}

TStylesManager* TStyleToolWindow::StylesManager() const { return Styles ? Styles->StylesManager : nullptr; }

IAppUi& TStyleToolWindow::Ui() const { return CADApplication()->Ui(); }

void TStyleToolWindow::showEvent(QShowEvent* e) {
    TAppChildForm::showEvent(e);
    // Comes before the sizing below, because the size hint depends on the contents that FormShow
    // fills in.
    FormShow();
    // Growing happens once, so a size the user gives the window later is kept at the next opening.
    if (FGrown) return;
    FGrown = true;
    // Opened the first time, the window also takes in what the lists just filled ask for.
    SettleLayouts(*this);
    // The larger of the present size and the hint, in each direction: 560 x 440 with a hint of 600
    // x 400 becomes 600 x 440.
    QSize first = size().expandedTo(sizeHint());
    if (QScreen* s = screen()) first = first.boundedTo(s->availableGeometry().size());
    // After the limit set by the screen the present size is taken in again, so this step can
    // enlarge the window but never shrink it.
    resize(first.expandedTo(size()));
    PlaceOnScreen();
}

void TStyleToolWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    FormHide();
}

void TStyleToolWindow::closeEvent(QCloseEvent* e) {
    // Closing hides the window; it stays for the next opening.
    if (!FormCloseQuery())
        e->ignore();
    else
        TAppChildForm::closeEvent(e);
}

// --- the style window ----------------------------------------------------------------------

TStylesForm::TStylesForm(QWidget* parentForm, TStyleWindowKind kind)
    : TStyleToolWindow(parentForm),
      FKind(std::move(kind)),
      FRows({FKind.DefaultRow, FKind.PendingRename, FKind.SaveNeedsModified}, [this] { return Collection(); }) {
    // The object name is the class name without its first letter: "TDimensionStylesForm" gives
    // "DimensionStylesForm".
    setObjectName(QString::fromStdString(FKind.ClassName.substr(1)));
    setWindowTitle(QString::fromStdString(LocStrings().L(FKind.Caption)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;
    StylesTL = new QTreeWidget(this);
    StylesTL->setHeaderHidden(true);
    StylesTL->setRootIsDecorated(false);
    StylesTL->setColumnCount(1);
    // Double click and keys do not open the name editor; StylesTLClick opens it by an explicit
    // call.
    StylesTL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StylesTL->setFixedWidth(129);
    left->addWidget(StylesTL, 1);
    auto* strip = new QHBoxLayout;
    strip->setSpacing(2);
    NewBtn = StripButton(this, "+", "Добавить стиль", kStripButtonSide);
    DeleteBtn = StripButton(this, "×", "Удалить стиль", kStripButtonSide);
    SaveBtn = StripButton(this, "✓", "Сохранить", kStripButtonSide);
    RestoreBtn = StripButton(this, "↶", "Восстановить", kStripButtonSide);
    ImportBtn = StripButton(this, "⇩", "Импорт", kStripButtonSide);
    ImportBtn->hide();
    for (QToolButton* b : {NewBtn, DeleteBtn, SaveBtn, RestoreBtn, ImportBtn}) strip->addWidget(b);
    strip->addStretch();
    left->addLayout(strip);
    row->addLayout(left);
    FEditors = new QWidget(this);
    row->addWidget(FEditors, 1);
    SaveBtn->setEnabled(false);

    connect(NewBtn, &QToolButton::clicked, this, [this] { NewBtnClick(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
    connect(RestoreBtn, &QToolButton::clicked, this, [this] { RestoreBtnClick(); });
    connect(StylesTL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        // FFilling tells a row chosen by the user from one that FocusRow or ShowRows set, which
        // must not select a style again.
        if (!FFilling && cur) StylesTLFocusedNodeChanged(StylesTL->indexOfTopLevelItem(cur));
    });
    connect(StylesTL, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it, int) { StylesTLClick(StylesTL->indexOfTopLevelItem(it)); });
    connect(StylesTL, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it, int) { StylesTLDblClick(StylesTL->indexOfTopLevelItem(it)); });
    connect(StylesTL, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int) {
        // The signal comes for any change of an item, its colour and font included, so without
        // this test ShowMarks would be taken for a rename.
        if (FFilling) return;
        FRenameEditing = false;
        StylesTLEdited(StylesTL->indexOfTopLevelItem(it), it->text(0).toStdString());
    });
    // The kind names which application event reports changes of this collection. The list is
    // filled again on it, except while WithoutOwnList is running an action of this window.
    if (FKind.ListEvent)
        Events.*FKind.ListEvent = [this] {
            if (!FOwnListDetached) FillStylesList();
        };
    LocStrings().LocalizeForm(this);
}

TStylesForm::~TStylesForm() = default;

// Fills a list so that entry i is object i of the collection, with the "no style" text standing in
// for object 0. A null current name leaves the choice to the box.
void TStylesForm::FillStyleNames(QComboBox& box, const TNamedObjectsCollection* styles,
                                 const std::string* current) const {
    const QSignalBlocker b(&box);
    box.clear();
    box.addItem(QString::fromStdString(Styles->NoStyleText));
    if (styles)
        for (int i = 1; i < styles->Count(); ++i) box.addItem(QString::fromStdString(styles->GetObjectName(i)));
    // An empty name means entry 0. A name that is not in the list gives -1 from findText and is
    // raised to 0 as well, so a reference to a missing style is shown as no style.
    if (current)
        box.setCurrentIndex(std::max(current->empty() ? 0 : box.findText(QString::fromStdString(*current)), 0));
}

std::string TStylesForm::StyleNameAt(const QComboBox& box, int entry) {
    // Entry 0 shows a caption, not a name, so it is turned into the empty name; so is -1, when
    // nothing is chosen.
    return entry <= 0 ? std::string() : box.itemText(entry).toStdString();
}

std::string TStylesForm::ChosenStyleName(const QComboBox& box) { return StyleNameAt(box, box.currentIndex()); }

const TColorTable* TStylesForm::ColorTable() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->ColorTable : nullptr;
}

void TStylesForm::WithoutOwnList(const std::function<void()>& f) {
    // The earlier value is put back rather than false, so calls can be nested, and it is put back
    // on an exception too. A flag left set would stop the list from following the collection.
    const bool was = FOwnListDetached;
    FOwnListDetached = true;
    try {
        f();
    } catch (...) {
        FOwnListDetached = was;
        throw;
    }
    FOwnListDetached = was;
}

int TStylesForm::FocusedRow() const {
    QTreeWidgetItem* it = StylesTL->currentItem();
    return it ? StylesTL->indexOfTopLevelItem(it) : -1;
}

void TStylesForm::ShowRows() {
    // The old value is saved so that a caller which has already set the flag still finds it set
    // afterwards.
    const bool was = FFilling;
    FFilling = true;
    StylesTL->clear();
    for (int i = 0; i < FRows.Count(); ++i) {
        auto* it = new QTreeWidgetItem(StylesTL);
        it->setText(0, QString::fromStdString(FRows.Text(i)));
        // The default row lacks this flag, so it cannot be edited in place.
        if (!FRows.IsDefault(i)) it->setFlags(it->flags() | Qt::ItemIsEditable);
    }
    FFilling = was;
}

void TStylesForm::ShowRowText(int row) {
    QTreeWidgetItem* it = StylesTL->topLevelItem(row);
    if (!it) return;
    const bool was = FFilling;
    FFilling = true;
    it->setText(0, QString::fromStdString(FRows.Text(row)));
    FFilling = was;
}

void TStylesForm::ShowMarks() {
    const bool was = FFilling;
    FFilling = true;
    for (int i = 0; i < StylesTL->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = StylesTL->topLevelItem(i);
        it->setForeground(0, QColor(FRows.Blue(i) ? Qt::blue : Qt::black));
        QFont f = it->font(0);
        f.setBold(FRows.Bold(i));
        it->setFont(0, f);
    }
    FFilling = was;
}

void TStylesForm::FocusRow(int row) {
    const bool was = FFilling;
    FFilling = true;
    StylesTL->setCurrentItem(row >= 0 ? StylesTL->topLevelItem(row) : nullptr);
    FFilling = was;
}

std::shared_ptr<TNamedObject> TStylesForm::StyleOfRow(int row) const { return FRows.StyleOf(row); }

// Finds the style to select after the list has changed. The previous one is looked up by name, so
// an object that has replaced it under the same name is picked up. If the name is gone the
// collection's first object is taken, and without a previous selection the active one.
std::shared_ptr<TNamedObject> TStylesForm::ChooseSelected() const {
    TNamedObjectsCollection* c = Collection();
    if (!c) return nullptr;
    if (FSelectedStyle) {
        std::shared_ptr<TNamedObject> obj;
        if (c->GetObject(FSelectedStyle->Name(), obj)) return obj;
        return c->GetObjectByIndex(0);
    }
    return c->ActiveObject();
}

void TStylesForm::FillStylesList() {
    // The tree is rebuilt only when Fill asks for it. A rebuild drops the current item, which
    // FocusRow sets again below.
    if (FRows.Fill(Styles ? Styles->NoStyleText : std::string())) ShowRows();
    if (!Collection()) {
        FSelectedStyle.reset();
        return;
    }
    FSelectedStyle = ChooseSelected();
    // A hook for the derived window, run when the selection is known but before the row is focused
    // and the editors are filled.
    ListFilled();
    FocusRow(FRows.RowOf(FSelectedStyle.get()));
    UpdateForm();
    Selected = false;
}

void TStylesForm::UpdateForm() {
    if (FSelectedStyle) {
        // Makes Edited return at once while ShowStyle sets the controls, so that showing a style
        // is not reported as an edit. It is cleared on an exception too, as otherwise later edits
        // would go unnoticed.
        Updating = true;
        try {
            ShowStyle();
        } catch (...) {
            Updating = false;
            throw;
        }
        Updating = false;
    }
    CheckStyle();
}

void TStylesForm::CheckStyle() {
    // The buttons depend on both the style and the focused row, so this has to be called after any
    // change to either.
    const TStyleRows::TButtons b = FRows.Buttons(FSelectedStyle.get(), FocusedRow());
    SaveBtn->setEnabled(b.Save);
    DeleteBtn->setEnabled(b.Delete);
    RestoreBtn->setEnabled(b.Restore);
    ShowMarks();
}

void TStylesForm::StylesTLFocusedNodeChanged(int row) {
    Selected = false;
    FRenameEditing = false;
    // A click has already moved the tree; a call from code has not, and FocusRow does it without
    // signalling.
    if (FocusedRow() != row) FocusRow(row);
    FSelectedStyle = StyleOfRow(row);
    UpdateForm();
}

// Renaming takes two separate clicks on a row. The first click moves the focus, which clears
// Selected, and then sets it here; the next click on the same row finds it set and opens the name
// editor.
void TStylesForm::StylesTLClick(int row) {
    if (row < 0 || FocusedRow() < 0) {
        Selected = false;
        FRenameEditing = false;
        return;
    }
    if (FRows.IsDefault(row)) {
        // The default style keeps its name.
        Selected = false;
        FRenameEditing = false;
        return;
    }
    if (!Selected) {
        Selected = true;
        return;
    }
    FRenameEditing = true;
    // The editor is opened only in a window on screen, while FRenameEditing is set in either case.
    if (isVisible()) StylesTL->editItem(StylesTL->topLevelItem(row), 0);
}

void TStylesForm::StylesTLEdited(int row, const std::string& text) {
    FRenameEditing = false;
    const TStyleRows::TRename r = FRows.Rename(row, text);
    // The row takes its text from FRows again, so it shows what Rename made of the typed name,
    // even when that is not what was typed.
    ShowRowText(row);
    if (r == TStyleRows::TRename::Renamed && OnRename) OnRename(StylesTL);
    CheckStyle();
}

void TStylesForm::StylesTLDblClick(int row) {
    // The clicks that make up a double click must not count towards a rename.
    Selected = false;
    FRenameEditing = false;
    TNamedObjectsCollection* c = Collection();
    const std::shared_ptr<TNamedObject> s = StyleOfRow(row);
    if (!c || !s) return;
    WithoutOwnList([&] {
        c->SetActive(s->Name(), true);
        // Through the collection, so that the drawing re-stores what uses the style and knows it
        // must save it.
        c->Accept(*s, false);
    });
    CheckStyle();
}

// The name is worked out from the caption base by FRows and the object is made by the derived
// window. If that returns null, nothing has been added yet and the list stays as it was.
void TStylesForm::NewBtnClick() {
    TNamedObjectsCollection* c = Collection();
    if (!c) return;
    const std::string name = FRows.NewName(LocStrings().L(FKind.NewNameBase));
    std::shared_ptr<TNamedObject> s = MakeStyle(name);
    if (!s) return;
    c->AddObject(s);
    FSelectedStyle = s;
    const int row = FRows.Append(name);
    const bool was = FFilling;
    FFilling = true;
    auto* it = new QTreeWidgetItem(StylesTL);
    it->setText(0, QString::fromStdString(FRows.Text(row)));
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    FFilling = was;
    FocusRow(row);
    // The new row has the focus but has not been clicked, so the first click on it does not open
    // the name editor.
    Selected = false;
    UpdateForm();
}

void TStylesForm::DeleteBtnClick() {
    TNamedObjectsCollection* c = Collection();
    // The default style has an empty name and cannot be deleted.
    if (!c || !FSelectedStyle || FSelectedStyle->Name().empty()) return;
    if (!c->Delete(FSelectedStyle->Name(), true, true)) return;
    // Without a listener of the collection the rows are brought up to date here.
    FillStylesList();
}

void TStylesForm::SaveBtnClick() {
    TNamedObjectsCollection* c = Collection();
    if (!c || !FSelectedStyle) return;
    const int row = FocusedRow();
    WithoutOwnList([&] {
        // A rename waiting on the row is applied before Accept, so that the style is accepted
        // under its new name. Both steps run with the own list detached, which keeps the row index
        // valid between them.
        if (row >= 0) FRows.ApplyPendingRename(row, *FSelectedStyle);
        c->Accept(*FSelectedStyle, true);
    });
    CheckStyle();
}

void TStylesForm::RestoreBtnClick() {
    TNamedObjectsCollection* c = Collection();
    const int row = FocusedRow();
    if (!c || !FSelectedStyle || row < 0) return;
    WithoutOwnList([&] {
        // In the direct kind the style undoes itself and no event is raised here; otherwise the
        // collection does the undoing and OnEdit tells the listener that the style's values have
        // changed.
        if (FKind.RestoreDirect)
            FSelectedStyle->Undo();
        else {
            c->Undo(*FSelectedStyle, true);
            if (OnEdit) OnEdit(StylesTL);
        }
    });
    // Undoing can bring back an earlier name, so the row is given it before its text is shown.
    FRows.ShowName(row, FSelectedStyle->Name());
    ShowRowText(row);
    UpdateForm();
}

void TStylesForm::Edited(QObject* sender) {
    if (Updating) return;
    CheckStyle();
    if (OnEdit) OnEdit(sender);
}

// Returns whether the window may close. Without a collection, or with nothing to save, it does so
// without a question.
bool TStylesForm::FormCloseQuery() {
    TNamedObjectsCollection* c = Collection();
    if (!c || !c->IsNeedSave()) return true;
    const TMessageAnswer a = Ui().Ask(LocStrings().L(FKind.Caption), LocStrings().L("Сохранить изменения?"), true);
    if (a == TMessageAnswer::Yes) {
        // Each changed style through the collection, so that the drawing re-stores what uses it.
        WithoutOwnList([&] {
            for (int i = 0; i < c->Count(); ++i) {
                const std::shared_ptr<TNamedObject> s = c->GetObjectByIndex(i);
                // Only styles that are new or modified are accepted, and the default one with its
                // empty name is passed over.
                if (s && !s->Name().empty() && (s->IsNew() || s->Modified())) c->Accept(*s, false);
            }
        });
        // Called once after the loop and outside WithoutOwnList, so listeners take in all the
        // accepted styles together.
        if (c->OnChangeList) c->OnChangeList();
        return true;
    }
    if (a == TMessageAnswer::No) {
        c->UndoAll();
        return true;
    }
    // Any other answer keeps the window open with its edits, since closeEvent then ignores the
    // close.
    return false;
}

void TStylesForm::FormShow() { FillStylesList(); }

// Runs after the close question has been settled. With the selection dropped, the next opening
// starts on the collection's active style.
void TStylesForm::FormHide() { FSelectedStyle.reset(); }

// --- the windows of labelled elements -------------------------------------------------------

void TLabelStylesForm::FillTextStylesList() {
    TStylesManager* sm = StylesManager();
    // Without a selected style no current name is passed, since there is no style to read it from.
    FillStyleNames(*TxtStylesCB, sm ? &sm->TextStyles : nullptr, SelectedStyle() ? &StyleTextStyle() : nullptr);
}

QComboBox* TLabelStylesForm::MakeTextStylesList(QWidget* parent) {
    TxtStylesCB = new QComboBox(parent);
    // Only a choice by the user arrives here, so filling the list does not store a name. The first
    // entry stores the empty name.
    connect(TxtStylesCB, &QComboBox::activated, this, [this](int i) {
        if (!SelectedStyle()) return;
        SetStyleTextStyle(StyleNameAt(*TxtStylesCB, i));
        Edited(TxtStylesCB);
    });
    return TxtStylesCB;
}

QCheckBox* TLabelStylesForm::MakeUseTxtSizeBox(QWidget* parent) {
    chbxUseTxtSize = new QCheckBox(QString::fromStdString(LocStrings().L("* в долях от высоты текста")), parent);
    connect(chbxUseTxtSize, &QCheckBox::toggled, this, [this](bool on) {
        // The labels follow the box even when no style is selected; only storing the value needs
        // one, and it is skipped while a style is being shown.
        ShowFractions(on);
        if (!SelectedStyle() || Updating) return;
        SetStyleUseTxtSize(on);
        Edited(chbxUseTxtSize);
    });
    return chbxUseTxtSize;
}

void TLabelStylesForm::AddUnitLabel(QGridLayout& grid, int row) {
    // The grid must already belong to a widget, which becomes the label's parent. The label is
    // also remembered so that ShowFractions can change its text.
    auto* u = new QLabel(grid.parentWidget());
    grid.addWidget(u, row, 2);
    UnitLabels.push_back(u);
}

void TLabelStylesForm::ShowFractions(bool on) {
    {
        // This is also called from the box's own toggled handler and from code showing a style, so
        // the box is set without a signal to keep it from storing the value again.
        const QSignalBlocker b(chbxUseTxtSize);
        chbxUseTxtSize->setChecked(on);
    }
    for (QLabel* u : UnitLabels) {
        // The asterisk refers to the check box caption, which explains it as a fraction of the
        // text height; without it the sizes are in millimetres.
        u->setText(on ? "*" : QString::fromStdString(LocStrings().L("мм")));
        u->setStyleSheet(on ? "QLabel { color: blue; font-weight: bold; }" : "QLabel { color: black; }");
    }
}

}  // namespace cvp
