/*
 * Lists the cells of the active library, previews the focused one, and creates, edits, deletes,
 * imports and exports cells. The active library is the application's ActiveLibName, shared with
 * other windows, and FCells holds the entries behind the rows in the same order. A refresh runs
 * down one chain: UpdateLibCombo fills the combo, UpdateCellList the rows, and
 * CellsListFocusedNodeChanged the edit fields and the preview. Handlers that change a library end
 * with UpdateCellList, so the rows and FCells stay in step. The preview view glf is made when the
 * window is shown and dropped when it closes.
 */
#include "engine/forms/managers/FormCellsManager.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/LibraryCells.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLCellList.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLPort.h"
#include "engine/elements/ElementFactory.h"
#include "engine/elements/ElementTree.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/Stream.h"
#include "engine/views/FormViewPort.h"
#include "infrastructure/uloc.h"
#include "platform/AtomicFile.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <stdexcept>

namespace cvp {

namespace {

std::string L(const char* s) { return LocStrings().L(s); }
const char* const ElementFileFilter = "Quorvel element file|*.qvel";

}  // namespace

TCellsManagerForm::TCellsManagerForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("CellsManagerForm");
    setWindowTitle(Tr("Менеджер блоков"));
    setMinimumSize(455, 375);
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(Tr("Меню"), this));
    ComboLibs = new QComboBox(this);
    ComboLibs->setMinimumWidth(160);
    bar->addWidget(ComboLibs);
    dxBarButton5 = new QToolButton(this);
    dxBarButton5->setText("▤");
    dxBarButton5->setToolTip(Tr("Библиотеки блоков"));
    bar->addWidget(dxBarButton5);
    bar->addStretch();
    lay->addLayout(bar);
    auto* split = new QSplitter(this);
    CellsList = new QTreeWidget(split);
    CellsList->setObjectName("CellsList");
    CellsList->setRootIsDecorated(false);
    CellsList->setColumnCount(2);
    CellsList->setHeaderLabels({Tr("Название"), Tr("Описание")});
    CellsList->setContextMenuPolicy(Qt::CustomContextMenu);
    ViewPanel = new QWidget(split);
    ViewPanel->setObjectName("ViewPanel");
    auto* vp = new QVBoxLayout(ViewPanel);
    vp->setContentsMargins(0, 0, 0, 0);
    split->setSizes({215, 300});
    lay->addWidget(split, 1);
    auto* box = new QGroupBox(Tr("Создание блока"), this);
    auto* bg = new QGridLayout(box);
    CellNameEdit = new QLineEdit(box);
    DescriptionEdit = new QLineEdit(box);
    PlaceOriginButton = new QToolButton(box);
    PlaceOriginButton->setText("⊕");
    PlaceOriginButton->setToolTip(Tr("Точка вставки"));
    cxButton1 = new QToolButton(box);
    cxButton1->setText("◎");
    cxButton1->setToolTip(Tr("Создать порт"));
    CreateCellButton = new QPushButton(Tr("Создать"), box);
    EditCellButton = new QPushButton(Tr("Изменить"), box);
    DeleteCellButton = new QPushButton(Tr("Удалить"), box);
    bg->addWidget(new QLabel(Tr("Название:"), box), 0, 0);
    bg->addWidget(CellNameEdit, 0, 1, 1, 3);
    bg->addWidget(new QLabel(Tr("Описание:"), box), 1, 0);
    bg->addWidget(DescriptionEdit, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{PlaceOriginButton, cxButton1}) buttons->addWidget(w);
    buttons->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{CreateCellButton, EditCellButton, DeleteCellButton})
        buttons->addWidget(w);
    bg->addLayout(buttons, 2, 0, 1, 4);
    lay->addWidget(box);
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(Tr("Импорт.."));
    N2 = PopupMenu1->addAction(Tr("Экспорт.."));

    // activated fires only when the user picks an entry, so the setCurrentText call in
    // UpdateLibCombo doesn't come back through ComboLibsCloseUp.
    connect(ComboLibs, &QComboBox::activated, this,
            [this](int i) { ComboLibsCloseUp(ComboLibs->itemText(i).toStdString()); });
    // This signal also fires when code clears the list or sets the current row, which is why
    // UpdateCellList blocks signals around both.
    connect(CellsList, &QTreeWidget::currentItemChanged, this, [this] { CellsListFocusedNodeChanged(); });
    connect(CellsList, &QTreeWidget::itemDoubleClicked, this, [this] { CellsListDblClick(); });
    connect(CellsList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Export needs a focused cell. Import stays enabled, since it can also fill an empty
        // library.
        N2->setEnabled(CellsList->currentItem() != nullptr);
        // The position arrives in the coordinates of the list's viewport, so it is mapped from
        // there and not from the list widget, whose header would shift the menu.
        PopupMenu1->popup(CellsList->viewport()->mapToGlobal(p));
    });
    connect(PlaceOriginButton, &QToolButton::clicked, this, [this] { Execute("Place LocalOrigin"); });
    connect(cxButton1, &QToolButton::clicked, this, [this] { Execute("Place port"); });
    connect(dxBarButton5, &QToolButton::clicked, this, [this] { Execute("Dialog CellsLibraries"); });
    connect(CreateCellButton, &QPushButton::clicked, this, [this] { CreateCellButtonClick(); });
    connect(EditCellButton, &QPushButton::clicked, this, [this] { EditCellButtonClick(); });
    connect(DeleteCellButton, &QPushButton::clicked, this, [this] { DeleteCellButtonClick(); });
    connect(N1, &QAction::triggered, this, [this] { ImportClick(); });
    connect(N2, &QAction::triggered, this, [this] { ExportClick(); });
    // Libraries loaded or unloaded while the window shows, from any window, are listed at once.
    Events.OnChangeCellLibraries = [this] { UpdateLibCombo(); };
    LocStrings().LocalizeForm(this);
    resize(560, 420);
}

TCellsManagerForm::~TCellsManagerForm() = default;

TCADApplication* TCellsManagerForm::App() const { return CADApplication(); }

void TCellsManagerForm::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    // The preview must exist before UpdateLibCombo, whose refresh ends in FitPreview and would
    // skip the fitting without a view. The test keeps the same view when the window is shown again
    // without having been closed.
    if (!glf) MakePreview();
    UpdateLibCombo();
    isVisible = true;
}

void TCellsManagerForm::closeEvent(QCloseEvent* event) {
    isVisible = false;
    // Frees the view together with its drawing callback, which points at this form. The next
    // showing finds glf empty and makes a new one.
    glf.reset();
    TAppChildForm::closeEvent(event);
}

void TCellsManagerForm::MakePreview() {
    TCADApplication* app = App();
    if (!app) return;
    // The view calls back into DrawPreview whenever it needs its content, so it holds no cell of
    // its own.
    glf = app->CreateAuxView(0, 0, 100, 100, [this](IView* v) { return DrawPreview(v); });
    // Only a view that is a Qt window can be placed in the panel and set up here; any other kind
    // is still used through glf. ViewPanel becomes the Qt parent while glf keeps hold of the view,
    // and Qt drops a child from its parent when the child is destroyed first.
    if (auto* w = dynamic_cast<TViewPortForm*>(glf.get())) {
        w->setParent(ViewPanel);
        w->setMinimumHeight(100);
        w->SetButtons(TVPButtonsSet{vpFitAll, vpRenderMode, vpOrientation});
        w->ViewOptions().ShowAxes = false;
        w->ViewOptions().Fill = true;
        ViewPanel->layout()->addWidget(w);
        w->SetShown(true);
    }
}

// Draws the focused cell and reports one element, or none when there is nothing to draw. The cell
// is looked up again at each drawing, so no pointer is kept that a delete or rename could leave
// dangling.
TViewInfo TCellsManagerForm::DrawPreview(IView* view) {
    TViewInfo info;
    TCADApplication* app = App();
    const std::string name = FocusedName();
    if (!app || !app->ActiveCell() || name.empty()) return info;
    try {
        if (TPLElement* c = app->GetCell(app->ActiveLibName, utf8::Upper(name), false, false)) {
            c->Draw(app->RenderSettings, view->ViewOptions(), false, false);
            ++info.ElementsCount;
        }
    } catch (...) {}
    return info;
}

// Fits the view to the focused cell with a margin of 5% of its size on each side. It does nothing
// without a view, an active cell or a focused row.
void TCellsManagerForm::FitPreview() {
    TCADApplication* app = App();
    const std::string name = FocusedName();
    if (!glf || !app || !app->ActiveCell() || name.empty()) return;
    try {
        TPLElement* c = app->GetCell(app->ActiveLibName, utf8::Upper(name), false, false);
        if (!c) return;
        TRange3D r = c->Range();
        // For X from 0 to 200 the margin is 10, so the view takes -10 to 210. A flat cell has a Z
        // size of 0, which counts as 0.001 and gives 0.00005 on each side, so the fitted box
        // always has some depth.
        const double g[3] = {std::max(r.Xmax - r.Xmin, 0.001) * 0.05, std::max(r.Ymax - r.Ymin, 0.001) * 0.05,
                             std::max(r.Zmax - r.Zmin, 0.001) * 0.05};
        r = {r.Xmin - g[0], r.Ymin - g[1], r.Zmin - g[2], r.Xmax + g[0], r.Ymax + g[1], r.Zmax + g[2]};
        glf->FitRange(r, true);
    } catch (...) {}
}

void TCellsManagerForm::RepaintPreview() {
    if (glf && glf->IsVisible()) glf->Repaint();
}

std::string TCellsManagerForm::FocusedName() const {
    QTreeWidgetItem* it = CellsList->currentItem();
    return it ? it->text(0).toStdString() : std::string();
}

// Only an explicit Yes allows the replacement; any other answer, or no application object, counts
// as a refusal.
bool TCellsManagerForm::AskReplace() const {
    TCADApplication* app = App();
    return app && app->Ui().Ask("", L("Блок с таким именем уже существует в библиотеке. Заменить?"), false) ==
                      TMessageAnswer::Yes;
}

// Rebuilds the combo and the state of the edit buttons, chooses an active library if none is set,
// then refreshes the cells. It runs at each showing and whenever the set of loaded libraries
// changes.
void TCellsManagerForm::UpdateLibCombo() {
    TCADApplication* app = App();
    if (!app) return;
    ComboLibs->clear();
    for (const TCellsLibrary& l : app->LoadedLibraries())
        if (l.lib) ComboLibs->addItem(Q(l.sname));
    // Disabled first, so each early return below leaves them off; they come back only once the
    // active library proves to be loaded and writable. The port and library buttons aren't in this
    // set, as they don't change the library.
    for (QWidget* b :
         std::initializer_list<QWidget*>{PlaceOriginButton, CreateCellButton, EditCellButton, DeleteCellButton})
        b->setEnabled(false);
    if (ComboLibs->count() == 0) {
        CellsList->clear();
        return;
    }
    // The first library loaded (a slot whose library was unloaded names none).
    if (app->ActiveLibName.empty())
        for (const TCellsLibrary& l : app->LoadedLibraries())
            if (l.lib) {
                app->ActiveLibName = l.sname;
                break;
            }
    // Receives the slot index of the active library. It is used only after isCellsLibraryLoaded
    // has returned true.
    std::int32_t li = -1;
    if (!app->isCellsLibraryLoaded(app->ActiveLibName, li)) return;
    const TCellsLibrary& lib = app->LoadedLibraries()[static_cast<std::size_t>(li)];
    if (lib.lib && !lib.lib->isReadOnly())
        for (QWidget* b :
             std::initializer_list<QWidget*>{PlaceOriginButton, CreateCellButton, EditCellButton, DeleteCellButton})
            b->setEnabled(true);
    ComboLibs->setCurrentText(Q(app->ActiveLibName));
    UpdateCellList();
}

// Reloads the rows and FCells from the active library and keeps the focus at the same row number,
// so after a delete the following cell becomes current.
void TCellsManagerForm::UpdateCellList() {
    TCADApplication* app = App();
    if (!app) return;
    QTreeWidgetItem* cur = CellsList->currentItem();
    // The row number is kept instead of the item, because clear() below deletes all items.
    const int remembered = cur ? CellsList->indexOfTopLevelItem(cur) : 0;
    {
        // Without the block, clear() could run the focus handler while the rows and FCells don't
        // match.
        const QSignalBlocker block(CellsList);
        CellsList->clear();
        // EditCellButtonClick uses a row's number as the index into FCells, so rows must be added
        // in this order and the list must not be sorted on its own.
        FCells = LibraryCells(*app, app->ActiveLibName);
        for (const TCellEntry& c : FCells) new QTreeWidgetItem(CellsList, {Q(c.Name), Q(c.Description)});
        // The names whole, however long.
        CellsList->resizeColumnToContents(0);
    }
    const int n = CellsList->topLevelItemCount();
    if (n == 0) {
        RepaintPreview();
        CellNameEdit->clear();
        DescriptionEdit->clear();
        return;
    }
    // If the last of five cells was deleted, the remembered row is 4 and n is 4, so row 3 is
    // taken.
    const int row = remembered >= n ? n - 1 : remembered;
    {
        // Signals are blocked so that the explicit call below is the only run of the focus
        // handler. That call is also needed because the cell behind an unchanged row number may be
        // a different one.
        const QSignalBlocker block(CellsList);
        CellsList->setCurrentItem(CellsList->topLevelItem(row));
    }
    CellsList->setFocus();
    CellsListFocusedNodeChanged();
}

void TCellsManagerForm::ComboLibsCloseUp(const std::string& name) {
    TCADApplication* app = App();
    // Picking the library that is already active changes nothing, so the list isn't reloaded.
    if (!app || name == app->ActiveLibName) return;
    app->ActiveLibName = name;
    UpdateCellList();
}

void TCellsManagerForm::CellsListFocusedNodeChanged() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = CellsList->currentItem();
    if (!app || !it) {
        RepaintPreview();
        CellNameEdit->clear();
        DescriptionEdit->clear();
        return;
    }
    // Comes before FitPreview, which does nothing while the application has no active cell.
    TPLElement* c = app->GetCell(app->ActiveLibName, it->text(0).toStdString(), false, true);
    FitPreview();
    RepaintPreview();
    CellNameEdit->setText(it->text(0));
    // The cast gives null both for a failed fetch and for an element that isn't a TPLCell; the
    // description then comes from the row.
    const auto* cell = dynamic_cast<const TPLCell*>(c);
    DescriptionEdit->setText(cell ? Q(cell->CellDesc()) : it->text(1));
}

void TCellsManagerForm::CellsListDblClick() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = CellsList->currentItem();
    if (!app || !it) return;
    // The cell is fetched again only if the active cell isn't the clicked one, for example after
    // another window has changed it. "Place Cell" then starts with the right cell active.
    if (!app->ActiveCell() || CellNameOf(*app->ActiveCell()) != it->text(0).toStdString())
        app->GetCell(app->ActiveLibName, it->text(0).toStdString(), false, true);
    Execute("Place Cell");
}

// Builds a cell from the elements inside the fence. The checks run before anything is made, so
// each early return leaves the library unchanged.
void TCellsManagerForm::CreateCellButtonClick() {
    TCADApplication* app = App();
    if (!app) return;
    TCommandManager& cm = app->CommandManager();
    if (!cm.Fence.Active) {
        app->Ui().ShowMessage(TMessageKind::Warning, "", L("Область выделения не задана"));
        return;
    }
    const TElementsArray elements = app->ElementsManager().GetElementsInFence(-1, TElementTypeSet{}, fmInside, false);
    // The point is worked out from the elements and the local origin, and comes back empty when
    // neither supplies one.
    const std::optional<TVector3D> ip = CellInsertionPoint(elements, cm.LocalOrigin);
    if (!ip) {
        app->Ui().ShowMessage(TMessageKind::Warning, "", L("Точка вставки блока или порт не заданы"));
        return;
    }
    // Still needed after the point check, because a local origin can give a point even when the
    // fence holds nothing.
    if (elements.empty()) {
        app->Ui().ShowMessage(TMessageKind::Warning, "", L("В области выделения нет элементов"));
        return;
    }
    const std::string name = CellNameEdit->text().toStdString();
    // One question for each listed cell of that name; a single refusal cancels the creation. With
    // no such cell the loop doesn't run.
    for (int i = CellsNamed(FCells, name); i > 0; --i)
        if (!AskReplace()) return;
    std::unique_ptr<TPLElement> made = MakeCell(name, DescriptionEdit->text().toStdString(), elements, *ip);
    app->AddCell(ComboLibs->currentText().toStdString(), made, true);
    UpdateCellList();
}

void TCellsManagerForm::EditCellButtonClick() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = CellsList->currentItem();
    const std::string name = CellNameEdit->text().toStdString();
    if (!app || !it || name.empty()) return;
    const int index = CellsList->indexOfTopLevelItem(it);
    if (index < 0 || index >= static_cast<int>(FCells.size())) return;
    // A copy, not a reference, since UpdateCellList replaces the contents of FCells.
    const std::string old = FCells[static_cast<std::size_t>(index)].Name;
    const std::string desc = DescriptionEdit->text().toStdString();
    // PlanCellEdit compares the entry with the edited name and description. No difference ends
    // here, a new description alone keeps the name, and a new name goes on to the collision check
    // below.
    switch (PlanCellEdit(FCells[static_cast<std::size_t>(index)], name, desc)) {
        case TCellEdit::Nothing: return;
        case TCellEdit::Describe:
            // The old name is passed as the new one too, so only the description changes.
            app->RenameCell(app->ActiveLibName, old, old, desc);
            UpdateCellList();
            return;
        case TCellEdit::Rename: break;
    }
    // Cells that already hold the new name are removed before the rename, each after its own Yes,
    // so the name is free when RenameCell runs.
    for (int i = CellsNamed(FCells, name); i > 0; --i) {
        if (!AskReplace()) return;
        app->DeleteCell(app->ActiveLibName, name);
    }
    app->RenameCell(app->ActiveLibName, old, name, desc);
    UpdateCellList();
}

// Deletes without a question. UpdateCellList then moves the focus to the cell that takes the freed
// row, or to the new last one.
void TCellsManagerForm::DeleteCellButtonClick() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = CellsList->currentItem();
    if (!app || !it) return;
    app->DeleteCell(app->ActiveLibName, it->text(0).toStdString());
    UpdateCellList();
}

void TCellsManagerForm::ImportClick() {
    TCADApplication* app = App();
    if (!app) return;
    const std::optional<std::string> name = app->Ui().OpenFileDialog("", ElementFileFilter, "");
    if (!name) return;
    try {
        TFileStream in(*name, TFileStream::fmOpenRead);
        TElementStyles* styles = app->AppStyles.StylesManager ? app->ActiveFile()->ElementStyles() : nullptr;
        std::unique_ptr<TPLComplexElement> read = ReadElementFromStream(in, 0, styles, 0);
        // An element file can hold other kinds of element; anything but a cell is dropped without
        // a message.
        if (!read || read->ElementType() != etCell) return;
        // The name comes from the element that was read, not from the file name, so a renamed file
        // still meets the cell it would replace.
        for (int i = CellsNamed(FCells, CellNameOf(*read), true); i > 0; --i)
            if (!AskReplace()) return;
        std::unique_ptr<TPLElement> cell = std::move(read);
        app->AddCell(ComboLibs->currentText().toStdString(), cell, true);
        UpdateCellList();
    } catch (const std::exception& e) {
        // A file that can't be opened or read ends up in the error log and the library stays as it
        // was; no message box is shown.
        app->ToErrorLog(e.what());
    }
}

void TCellsManagerForm::ExportClick() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = CellsList->currentItem();
    if (!app || !it) return;
    // The element writer works on complex elements, so a cell that can't be fetched or isn't one
    // ends the export before a file name is asked for.
    auto* cell =
        dynamic_cast<TPLComplexElement*>(app->GetCell(app->ActiveLibName, it->text(0).toStdString(), false, true));
    if (!cell) return;
    const std::optional<std::string> name = app->Ui().SaveFileDialog("", ElementFileFilter, CellNameOf(*cell), "qvel");
    if (!name) return;
    // A new file beside the old one, renamed over it: a failed write keeps the old file.
    const std::filesystem::path target(*name);
    try {
        TOwnedTemporary part = ReserveMarkedTemporary(target);
        {
            // The inner block closes the stream before the rename. Windows normally refuses to
            // rename a file that is still open, and data still buffered would not yet be in it.
            TFileStream out(part.Path(), TFileStream::fmCreate);
            WriteElementTree(*cell, out);
        }
        // RenameTo returns an error code instead of throwing. Turning it into an exception lets
        // one handler report a failed write and a failed rename alike.
        if (const int err = part.RenameTo(target)) throw std::system_error(err, std::generic_category());
    } catch (const std::exception& e) {
        app->Ui().ShowMessage(TMessageKind::Warning, "", WriteFailureText(target, e));
    }
}

}  // namespace cvp
