/*
 * Keeps two lists of cell library files on screen and carries the user's changes to the
 * application object. In both lists column 0 shows the file name and column 1 the full path, and
 * the handlers read column 1 back to find the library. Start-up changes go to AutoLoadedLibs in
 * memory at once, but only SaveAutoClick writes them to the settings store. The loaded list is
 * never edited row by row: UpdateList rebuilds it from the application after a load, an unload or
 * a change event.
 */
#include "engine/forms/managers/FormCellLibs.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/StringListText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLCellList.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace cvp {

namespace {

const char* const LibraryFilter = "Quorvel cell libraries(*.qvcl)|*.qvcl";

// The path "libs/doors.qvcl" gives "doors.qvcl". Files in different folders can share this name,
// so it doesn't identify a library on its own.
std::string FileNamePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The autoload list takes rows dragged from the loaded list.
class TAutoList : public QTreeWidget {
public:
    TAutoList(TFormCLibs& form, QWidget* parent) : QTreeWidget(parent), Form(form) {}
    TFormCLibs& Form;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        // The source is known by its object name, which the constructor gives to the loaded list;
        // a change of that name there must be made here and in dragMoveEvent too. source() is null
        // for a drag that comes from another application.
        if (e->source() && e->source()->objectName() == "cxTreeList1") e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->source() && e->source()->objectName() == "cxTreeList1")
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        // The base handler isn't called, so Qt inserts no row itself and DropLoadedRow decides.
        // IgnoreAction tells the drag source that nothing was moved, so the row stays in the
        // loaded list.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        Form.DropLoadedRow();
    }
};

}  // namespace

TFormCLibs::TFormCLibs(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("FormCLibs");
    setWindowTitle(Tr("Библиотеки блоков"));
    Events.NeedFile = false;
    Events.OnChangeCellLibraries = [this] { UpdateList(); };
    auto* lay = new QVBoxLayout(this);
    // Both lists need the same two columns, since AddAutoRow, UnloadClick, DeleteAutoClick and
    // DropLoadedRow read the path from column 1.
    const auto list = [](QTreeWidget* t, const char* name) {
        t->setObjectName(name);
        t->setHeaderHidden(true);
        t->setRootIsDecorated(false);
        t->setColumnCount(2);
        t->setColumnWidth(0, 160);
    };
    auto* auto_ = new QGroupBox(Tr("Автозагрузка"), this);
    auto* al = new QHBoxLayout(auto_);
    cxTreeListAuto = new TAutoList(*this, auto_);
    list(cxTreeListAuto, "cxTreeListAuto");
    cxTreeListAuto->setAcceptDrops(true);
    al->addWidget(cxTreeListAuto, 1);
    auto* ab = new QVBoxLayout;
    cxButton2 = new QPushButton(Tr("Добавить..."), auto_);
    cxButton3 = new QPushButton(Tr("Удалить"), auto_);
    cxButton1 = new QPushButton(Tr("Сохранить"), auto_);
    for (QPushButton* b : {cxButton2, cxButton3, cxButton1}) ab->addWidget(b);
    ab->addStretch();
    al->addLayout(ab);
    auto_->setFixedHeight(153);
    lay->addWidget(auto_);
    auto* loaded = new QGroupBox(Tr("Загруженные библиотеки"), this);
    auto* ll = new QHBoxLayout(loaded);
    cxTreeList1 = new QTreeWidget(loaded);
    list(cxTreeList1, "cxTreeList1");
    cxTreeList1->setDragEnabled(true);
    cxTreeList1->setDragDropMode(QAbstractItemView::DragOnly);
    ll->addWidget(cxTreeList1, 1);
    auto* lb = new QVBoxLayout;
    cxButton4 = new QPushButton(Tr("Загрузить..."), loaded);
    cxButton5 = new QPushButton(Tr("Выгрузить"), loaded);
    cxButton6 = new QPushButton(Tr("Создать"), loaded);
    for (QPushButton* b : {cxButton4, cxButton5, cxButton6}) lb->addWidget(b);
    lb->addStretch();
    ll->addLayout(lb);
    lay->addWidget(loaded, 1);

    connect(cxButton1, &QPushButton::clicked, this, [this] { SaveAutoClick(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { AddAutoClick(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { DeleteAutoClick(); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { LoadClick(); });
    connect(cxButton5, &QPushButton::clicked, this, [this] { UnloadClick(); });
    connect(cxButton6, &QPushButton::clicked, this, [this] { CreateClick(); });
    LocStrings().LocalizeForm(this);
    resize(471, 320);
}

TCADApplication* TFormCLibs::App() const { return CADApplication(); }

void TFormCLibs::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    FormShow();
}

// Refills from the application object, not the store, so start-up entries added or deleted but not
// yet saved are still there when the window is shown again.
void TFormCLibs::FormShow() {
    TCADApplication* app = App();
    cxTreeListAuto->clear();
    if (!app) return;
    for (const std::string& p : app->AutoLoadedLibs) new QTreeWidgetItem(cxTreeListAuto, {Q(FileNamePart(p)), Q(p)});
    UpdateList();
}

void TFormCLibs::UpdateList() {
    TCADApplication* app = App();
    cxTreeList1->clear();
    if (!app) return;
    // A slot whose library was unloaded can stay in the array with a null lib, so such slots get
    // no row.
    for (const TCellsLibrary& l : app->LoadedLibraries())
        if (l.lib) new QTreeWidgetItem(cxTreeList1, {Q(FileNamePart(l.fullname)), Q(l.fullname)});
}

void TFormCLibs::LoadClick() {
    TCADApplication* app = App();
    if (!app) return;
    const std::optional<std::string> name = app->Ui().OpenFileDialog("", LibraryFilter, app->LibrariesPath());
    if (name && app->LoadCellsLibrary(*name, true)) UpdateList();
}

void TFormCLibs::UnloadClick() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = cxTreeList1->currentItem();
    if (!app || !it) return;
    // When the unload is refused, the list and the active library stay as they were.
    if (!app->UnLoadCellsLibrary(it->text(1).toStdString())) return;
    UpdateList();
    // An empty active name lets the cells manager pick the first library that is loaded later.
    if (app->LibsCount() <= 0) {
        app->ActiveLibName.clear();
        return;
    }
    // The first slot that still holds a library becomes the active one, and its first cell, if it
    // has one, is fetched. The break ends the search there even when that library has no cells.
    for (const TCellsLibrary& l : app->LoadedLibraries()) {
        if (!l.lib) continue;
        app->ActiveLibName = l.sname;
        if (app->CellsCount(l.sname) > 0)
            if (TPLElement* c = app->CellByIndex(l.sname, 0)) app->GetCell(l.sname, CellNameOf(*c), false, true);
        break;
    }
}

void TFormCLibs::CreateClick() {
    TCADApplication* app = App();
    if (!app) return;
    const std::string folder = (std::filesystem::path(app->AppExeDirectory()) / "workspace").string();
    const std::optional<std::string> name = app->Ui().SaveFileDialog("", LibraryFilter, folder, "qvcl");
    if (!name) return;
    // Set inside the block below but needed after it, because loading has to wait until the block
    // has ended.
    bool saved = false;
    {
        // The new library lives only in this block. It is destroyed before LoadCellsLibrary opens
        // the same path, so the two never work on the file at once.
        TPLFile lib(ftCellLibrary, &app->Ui());
        lib.AddLevel("Level 0");
        // The new library takes the colours of the application's styles manager, or the picker
        // colours when there is no such manager.
        const TColorTable colours =
            app->AppStyles.StylesManager ? app->AppStyles.StylesManager->ColorTable : app->AppStyles.PickerColors;
        lib.StylesManager().ColorTable = colours;
        saved = lib.SaveToFile(*name);
    }
    if (saved && app->LoadCellsLibrary(*name, true)) UpdateList();
}

// Adds a row unless the list already holds a match. With true a match needs the same name and the
// same path, with false the name is enough. If "a/doors.qvcl" is listed, "b/doors.qvcl" is added
// with true (the button) and refused with false (a drop).
void TFormCLibs::AddAutoRow(const std::string& path, bool unlessSameNameAndPath) {
    const std::string file = FileNamePart(path);
    for (int i = 0; i < cxTreeListAuto->topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = cxTreeListAuto->topLevelItem(i);
        const bool sameName = r->text(0).toStdString() == file;
        if (sameName && (!unlessSameNameAndPath || r->text(1).toStdString() == path)) return;
    }
    new QTreeWidgetItem(cxTreeListAuto, {Q(file), Q(path)});
}

void TFormCLibs::AddAutoClick() {
    TCADApplication* app = App();
    if (!app) return;
    const std::optional<std::string> name = app->Ui().OpenFileDialog("", LibraryFilter, app->LibrariesPath());
    if (!name) return;
    AddAutoRow(*name, true);
    app->AutoLoadedLibs.push_back(*name);
}

void TFormCLibs::DeleteAutoClick() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = cxTreeListAuto->currentItem();
    if (!app || !it) return;
    auto& libs = app->AutoLoadedLibs;
    // Searches by full path, since two entries may share a file name. Only the first equal entry
    // is erased, which matches the single row removed.
    const auto found = std::find(libs.begin(), libs.end(), it->text(1).toStdString());
    if (found != libs.end()) libs.erase(found);
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    delete it;
}

void TFormCLibs::SaveAutoClick() {
    TCADApplication* app = App();
    if (!app) return;
    // All paths go into one string value separated by '|', a character Windows doesn't allow in
    // file names.
    app->Store().WriteString(app->AppSettingsRegistryKey(), "AutoCellLibs", JoinDelimited(app->AutoLoadedLibs, '|'));
}

void TFormCLibs::DropLoadedRow() {
    TCADApplication* app = App();
    // The dragged row is taken from the current item of the loaded list, not from the drop data,
    // because the press that starts a drag also makes its row current.
    QTreeWidgetItem* it = cxTreeList1->currentItem();
    if (!app || !it) return;
    const std::string path = it->text(1).toStdString();
    // AddAutoRow doesn't report a refusal, so the row count before and after tells whether the
    // path was new.
    const int before = cxTreeListAuto->topLevelItemCount();
    AddAutoRow(path, false);
    // The list shows what "Сохранить" stores.
    if (cxTreeListAuto->topLevelItemCount() > before) app->AutoLoadedLibs.push_back(path);
}

}  // namespace cvp
