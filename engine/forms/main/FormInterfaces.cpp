/*
 * Runs the dialog that edits the program's toolbars and buttons through the bar manager and stores
 * the layout in a file. One page lists the bars, the other the buttons by category; the selected
 * row determines ABar or AItem, and RefreshEditPanel loads the shared edit panel from it. Rows
 * carry raw pointers, which are looked up in the bar manager before use. FFilling is set while
 * code changes the widgets, so that their signals are not taken for the user's edits. IFModified
 * and the bar manager's Modified decide whether closing asks to save.
 */
#include "engine/forms/main/FormInterfaces.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/CommandPicker.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/InterfaceLayout.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace cvp {

namespace {

std::string S(const QString& s) { return s.toStdString(); }
std::string L(const std::string& s) { return LocStrings().L(s); }

constexpr const char* LayoutFilter = "Quorvel Interface Files|*.qvif";
// Items and bars have a role each, so a row asked for the wrong kind has no data there and gives
// null, not a pointer of the wrong type.
constexpr int ItemRole = Qt::UserRole + 1;
constexpr int BarRole = Qt::UserRole + 2;
// The row of the main menu in the bar list: always grayed.
constexpr int MainMenuRow = 0;

// The kinds that carry a command line; a drop-down item has a menu instead.
bool IsButton(const TBarItem& i) { return i.Kind == TBarItemKind::Button || i.Kind == TBarItemKind::CheckButton; }

QToolButton* ToolButton(QWidget* parent, const char* name, const char* hint, const char* text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(text));
    b->setAutoRaise(true);
    return b;
}

std::string CaptionOf(const QToolBar* b) { return S(b->windowTitle()); }

// The bar manager's unique caption: the base when no bar has it, else the base followed by the
// smallest number that makes it free.
std::string UniqueBarCaption(const TBarManager& bm, const std::string& base) {
    const auto taken = [&](const std::string& c) {
        return std::any_of(bm.Bars().begin(), bm.Bars().end(), [&](const QToolBar* b) { return CaptionOf(b) == c; });
    };
    if (!taken(base)) return base;
    // Ends, since the bars are finite in number. With "Panel" and "Panel 1" taken, the result is
    // "Panel 2".
    for (int n = 1;; ++n)
        if (!taken(base + " " + std::to_string(n))) return base + " " + std::to_string(n);
}

// The text without its trailing digits and a blank before them.
std::string WithoutNumber(const std::string& text) {
    // "Panel 12" is cut from 8 characters to 6 by the digits and to 5 by the blank, which leaves
    // "Panel". A text of digits only becomes empty, and a blank at the end without digits after it
    // stays.
    std::size_t cut = text.size();
    while (cut > 0 && text[cut - 1] >= '0' && text[cut - 1] <= '9') --cut;
    if (cut < text.size() && cut > 0 && text[cut - 1] == ' ') --cut;
    return text.substr(0, cut);
}

}  // namespace

// Makes the widgets and connects them; the lists stay empty until showEvent runs FormShow.
// Handlers of signals that code sets off too, such as toggled or itemChanged, check FFilling
// first, while textEdited and activated come only from the user and need no such check.
TInterfacesForm::TInterfacesForm(TMainform& form) : QDialog(&form), FForm(form), FBars(form.BarManager()) {
    setObjectName("InterfacesForm");
    setWindowTitle(QString::fromUtf8("Настройки интерфейса"));
    setMinimumSize(400, 260);
    resize(392, 498);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    // The file's name on a row of its own: the buttons leave it too little room beside them.
    lbInterfaceFile = new QLabel(this);
    lbInterfaceFile->setObjectName("lbInterfaceFile");
    root->addWidget(lbInterfaceFile);
    auto* top = new QHBoxLayout();
    btnIFLoad = ToolButton(this, "btnIFLoad", "Загрузить из файла", "");
    btnIFAdd = ToolButton(this, "btnIFAdd", "Добавить из файла", "");
    btnIFSaveAs = ToolButton(this, "btnIFSaveAs", "Сохранить как", "");
    btnIFSave = ToolButton(this, "btnIFSave", "Сохранить", "");
    const std::pair<QToolButton*, QStyle::StandardPixmap> fileIcons[] = {{btnIFLoad, QStyle::SP_DialogOpenButton},
                                                                         {btnIFAdd, QStyle::SP_FileDialogNewFolder},
                                                                         {btnIFSaveAs, QStyle::SP_DriveFDIcon},
                                                                         {btnIFSave, QStyle::SP_DialogSaveButton}};
    for (const auto& [b, icon] : fileIcons) {
        b->setIcon(style()->standardIcon(icon));
        top->addWidget(b);
    }
    top->addStretch(1);
    chbxLargeIcons = new QCheckBox(QString::fromUtf8("Большие кнопки"), this);
    chbxLargeIcons->setObjectName("chbxLargeIcons");
    top->addWidget(chbxLargeIcons);
    root->addLayout(top);

    pcElements = new QTabWidget(this);
    pcElements->setObjectName("pcElements");
    chlbToolbars = new QListWidget();
    chlbToolbars->setObjectName("chlbToolbars");
    pcElements->addTab(chlbToolbars, QString::fromUtf8("Панели инструментов"));
    auto* split = new QSplitter(Qt::Horizontal);
    lbCategories = new QListWidget(split);
    lbCategories->setObjectName("lbCategories");
    // Both lists of this page sort themselves, so a row can move when it is added or renamed. Code
    // has to hold on to the row's pointer, not to its number.
    lbCategories->setSortingEnabled(true);
    lbButtons = new QListWidget(split);
    lbButtons->setObjectName("lbButtons");
    lbButtons->setSortingEnabled(true);
    // The mouse events of a list arrive at its viewport, so a filter on the list itself would not
    // see the drag.
    lbButtons->viewport()->installEventFilter(this);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({150, 230});
    pcElements->addTab(split, QString::fromUtf8("Кнопки"));
    root->addWidget(pcElements, 1);

    auto* edit = new QGridLayout();
    edit->addWidget(new QLabel(QString::fromUtf8("Имя:"), this), 0, 0);
    teDescription = new QLineEdit(this);
    teDescription->setObjectName("teDescription");
    edit->addWidget(teDescription, 0, 1);
    auto* actions = new QHBoxLayout();
    btnNew = ToolButton(this, "btnNew", "Добавить", "+");
    btnDelete = ToolButton(this, "btnDelete", "Удалить", "−");
    btnSave = ToolButton(this, "btnSave", "Сохранить", "✓");
    btnDelete->setEnabled(false);
    btnSave->setEnabled(false);
    for (QToolButton* b : {btnNew, btnDelete, btnSave}) actions->addWidget(b);
    edit->addLayout(actions, 0, 2);
    lblCommand = new QLabel(QString::fromUtf8("Команда:"), this);
    edit->addWidget(lblCommand, 1, 0);
    auto* command = new QHBoxLayout();
    peCommand = new QLineEdit(this);
    peCommand->setObjectName("peCommand");
    btnPickCommand = ToolButton(this, "btnPickCommand", "Выбрать команду", "…");
    command->addWidget(peCommand, 1);
    command->addWidget(btnPickCommand);
    edit->addLayout(command, 1, 1, 1, 2);
    root->addLayout(edit);

    auto* lower = new QHBoxLayout();
    gbIcons = new QGroupBox(QString::fromUtf8("Иконки:"), this);
    gbIcons->setObjectName("gbIcons");
    auto* icons = new QHBoxLayout(gbIcons);
    btnIconNormal = ToolButton(gbIcons, "btnIconNormal", "Загрузить иконку...", "");
    btnIconNormal->setFixedSize(21, 21);
    btnIconNormal->setIconSize(QSize(16, 16));
    btnIconBig = ToolButton(gbIcons, "btnIconBig", "Загрузить большую иконку...", "");
    btnIconBig->setFixedSize(29, 29);
    btnIconBig->setIconSize(QSize(24, 24));
    btnClearIcons = ToolButton(gbIcons, "btnClearIcons", "Очистить", "✕");
    for (QToolButton* b : {btnIconNormal, btnIconBig}) b->setAutoRaise(false);
    for (QToolButton* b : {btnIconNormal, btnIconBig, btnClearIcons}) icons->addWidget(b);
    lower->addWidget(gbIcons);
    cgbSubItem = new QGroupBox(QString::fromUtf8("Выпадающий список"), this);
    cgbSubItem->setObjectName("cgbSubItem");
    cgbSubItem->setCheckable(true);
    cgbSubItem->setChecked(false);
    auto* sub = new QHBoxLayout(cgbSubItem);
    sub->addWidget(new QLabel(QString::fromUtf8("Панель:"), cgbSubItem));
    cbDetachingBar = new QComboBox(cgbSubItem);
    cbDetachingBar->setObjectName("cbDetachingBar");
    cbDetachingBar->setEditable(true);
    // The line edit is there for its placeholder, shown while no bar is chosen; being read-only,
    // it keeps the choice to the bars in the list.
    cbDetachingBar->lineEdit()->setReadOnly(true);
    cbDetachingBar->lineEdit()->setPlaceholderText(QString::fromUtf8("отсутствует"));
    cbDetachingBar->setMinimumWidth(110);
    sub->addWidget(cbDetachingBar, 1);
    btnNewBar = ToolButton(cgbSubItem, "btnNewBar", "Создать новую", "+");
    btnClearBar = ToolButton(cgbSubItem, "btnClearBar", "Очистить", "✕");
    sub->addWidget(btnNewBar);
    sub->addWidget(btnClearBar);
    lower->addWidget(cgbSubItem, 1);
    root->addLayout(lower);

    connect(btnIFLoad, &QToolButton::clicked, this, [this] { btnIFLoadClick(false); });
    connect(btnIFAdd, &QToolButton::clicked, this, [this] { btnIFLoadClick(true); });
    connect(btnIFSaveAs, &QToolButton::clicked, this, [this] { btnIFSaveAsClick(); });
    connect(btnIFSave, &QToolButton::clicked, this, [this] { btnIFSaveClick(); });
    // FormShow sets the box from the bar manager, which also sends toggled; without the check each
    // showing would write the setting again.
    connect(chbxLargeIcons, &QCheckBox::toggled, this, [this](bool on) {
        if (!FFilling) SetLargeIcons(on);
    });
    connect(pcElements, &QTabWidget::currentChanged, this, [this] {
        if (!FFilling) pcElementsChange();
    });
    connect(chlbToolbars, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FFilling) RefreshEditPanel();
    });
    connect(chlbToolbars, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
        if (!FFilling) chlbToolbarsClickCheck(row);
    });
    connect(lbCategories, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FFilling) lbCategoriesClick();
    });
    connect(lbButtons, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FFilling) RefreshEditPanel();
    });
    connect(teDescription, &QLineEdit::textEdited, this, [this] { UpdateSaveButton(); });
    // A line taken from the completer is put in without textEdited, so the end of editing is
    // watched as well.
    connect(peCommand, &QLineEdit::editingFinished, this, [this] { UpdateSaveButton(); });
    connect(peCommand, &QLineEdit::textEdited, this, [this] { UpdateSaveButton(); });
    connect(btnPickCommand, &QToolButton::clicked, this, [this] { OpenCommandPicker(); });
    connect(btnNew, &QToolButton::clicked, this, [this] { btnNewClick(); });
    connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    const auto pickIcon = [this](bool large) {
        // Icons can be loaded only for a selected item whose Tag is not 0; LoadIcon checks the
        // same again, as it can be called without this dialog.
        if (!AItem || AItem->Tag == 0) return;
        const std::string initial = App().AppExeDirectory();
        if (const auto file = App().Ui().OpenFileDialog(
                L("Загрузить иконку..."),
                "All (*.png;*.bmp;*.ico)|*.png;*.bmp;*.ico|Portable Network Graphics (*.png)|*.png|"
                "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico",
                initial))
            LoadIcon(large, *file);
    };
    connect(btnIconNormal, &QToolButton::clicked, this, [pickIcon] { pickIcon(false); });
    connect(btnIconBig, &QToolButton::clicked, this, [pickIcon] { pickIcon(true); });
    connect(btnClearIcons, &QToolButton::clicked, this, [this] { btnClearIconsClick(); });
    connect(cgbSubItem, &QGroupBox::toggled, this, [this] {
        if (!FFilling) cgbSubItemChange();
    });
    connect(cbDetachingBar, qOverload<int>(&QComboBox::activated), this, [this] { UpdateSaveButton(); });
    connect(btnNewBar, &QToolButton::clicked, this, [this] { btnNewBarClick(); });
    connect(btnClearBar, &QToolButton::clicked, this, [this] { btnClearBarClick(); });

    LocStrings().LocalizeForm(this);
    IFModified = false;
}

// Customizing has to end even when the dialog is destroyed without a close event.
TInterfacesForm::~TInterfacesForm() { FBars.SetCustomizing(false); }

// Follows the pointer without a check, so the application must be there; code that may run without
// one tests FForm.App() first.
TCADApplication& TInterfacesForm::App() const { return *FForm.App(); }

// Tag 1 marks the bars and items that users add here. Only these can be renamed or deleted, and
// the pale green sets them apart from the rest.
QColor TInterfacesForm::RowColour(int tag) { return tag == 1 ? QColor(222, 249, 217) : QColor(Qt::white); }

TBarItem* TInterfacesForm::ItemOfRow(const QListWidgetItem* row) const {
    if (!row) return nullptr;
    // The stored pointer is only compared until it is found among the manager's items, so a row
    // whose item has been freed gives null and the freed memory is not read.
    auto* item = reinterpret_cast<TBarItem*>(row->data(ItemRole).value<quintptr>());
    // Only while the bar manager still has it.
    for (const auto& i : FBars.Items())
        if (i.get() == item) return item;
    return nullptr;
}

QToolBar* TInterfacesForm::BarOfRow(const QListWidgetItem* row) const {
    if (!row) return nullptr;
    auto* bar = reinterpret_cast<QToolBar*>(row->data(BarRole).value<quintptr>());
    // The same check for bars. The main menu's row has no bar stored, so it gives null too, and
    // renaming and deleting pass it by.
    return std::find(FBars.Bars().begin(), FBars.Bars().end(), bar) != FBars.Bars().end() ? bar : nullptr;
}

// --- showing ----------------------------------------------------------------------------------------------

void TInterfacesForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TInterfacesForm::UpdateFileLabel() {
    const std::string& file = App().AInterfaceFile;
    lbInterfaceFile->setText(Q(file.empty()
                                   ? L("Файл интерфейса: не загружен")
                                   : L("Файл интерфейса") + ": " + std::filesystem::path(file).filename().string()));
}

void TInterfacesForm::FillToolbars() {
    FFilling = true;
    chlbToolbars->clear();
    auto* menu = new QListWidgetItem(QString::fromUtf8("Главное меню"), chlbToolbars);
    // Without the user-checkable flag a click cannot change the mark, yet the row can still be
    // selected.
    menu->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    menu->setCheckState(Qt::PartiallyChecked);
    menu->setForeground(QColor(Qt::gray));
    for (QToolBar* b : FBars.Bars()) {
        auto* row = new QListWidgetItem(b->windowTitle(), chlbToolbars);
        row->setData(BarRole, QVariant::fromValue(reinterpret_cast<quintptr>(b)));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // isHidden tells whether the bar itself was hidden. isVisible would also be false while
        // the window around it is not shown, and the bar would appear unchecked.
        row->setCheckState(b->isHidden() ? Qt::Unchecked : Qt::Checked);
        row->setBackground(RowColour(BarTag(b)));
        row->setSizeHint(QSize(0, 17));
    }
    FFilling = false;
}

void TInterfacesForm::FormShow() {
    // A load that replaces the layout may have freed both objects, so the pointers are dropped
    // before anything else here.
    AItem = nullptr;
    ABar = nullptr;
    UpdateFileLabel();
    FFilling = true;
    chbxLargeIcons->setChecked(FBars.LargeIcons());
    teDescription->clear();
    peCommand->clear();
    SetButtonEditing(false);
    FillToolbars();
    // FillToolbars leaves FFilling false, so it is set again before the other lists are cleared.
    FFilling = true;
    lbCategories->clear();
    lbButtons->clear();
    // The category at index 0 is not offered; with one category or none the list stays empty.
    for (std::size_t i = 1; i < FBars.Categories.size(); ++i) {
        auto* row = new QListWidgetItem(Q(FBars.Categories[i]), lbCategories);
        row->setSizeHint(QSize(0, 16));
    }
    FitCategories();
    pcElements->setCurrentIndex(0);
    FFilling = false;
    // What the bar manager noted before this point does not count as a change made in the dialog.
    FBars.Modified = false;
    RefreshEditPanel();
}

void TInterfacesForm::SetButtonEditing(bool shown) {
    for (QWidget* w : std::initializer_list<QWidget*>{lblCommand, peCommand, btnPickCommand, cgbSubItem, gbIcons})
        w->setVisible(shown);
}

void TInterfacesForm::FillDetachingBars() {
    FFilling = true;
    cbDetachingBar->clear();
    for (QToolBar* b : FBars.Bars())
        if (BarTag(b) == 1) cbDetachingBar->addItem(b->windowTitle());
    // The first title added would become the current one; -1 leaves no choice, and the placeholder
    // shows.
    cbDetachingBar->setCurrentIndex(-1);
    FFilling = false;
}

void TInterfacesForm::pcElementsChange() {
    if (pcElements->currentIndex() == 1) {
        // Only a visit without a current category picks the first one; later visits keep the
        // user's choice.
        if (!lbCategories->currentItem() && lbCategories->count() > 0) {
            // The signal is held back and the handler called by hand, so that the buttons are
            // filled exactly once.
            FFilling = true;
            lbCategories->setCurrentRow(0);
            FFilling = false;
            lbCategoriesClick();
        }
        // Has to come before the refresh, which looks up the selected item's bar in this list by
        // its title.
        FillDetachingBars();
    }
    RefreshEditPanel();
}

// The category list is at least as wide as its longest name (and a scroll bar), so that no
// category is cut.
void TInterfacesForm::FitCategories() {
    lbCategories->ensurePolished();
    const QFontMetrics fm(lbCategories->font());
    QStyle* style = lbCategories->style();
    // The space at both sides of a text: a focus margin of 2 gives 2 * (2 + 1) = 6 pixels.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lbCategories) + 1);
    int need = 0;
    for (int i = 0; i < lbCategories->count(); ++i)
        need = std::max(need, fm.horizontalAdvance(lbCategories->item(i)->text()) + margins);
    lbCategories->setMinimumWidth(need + 2 * lbCategories->frameWidth() +
                                  style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lbCategories));
}

std::string TInterfacesForm::SelectedCategory() const {
    const QListWidgetItem* row = lbCategories->currentItem();
    return row ? S(row->text()) : std::string();
}

void TInterfacesForm::FreePending() { FPending = {}; }

// Loads the edit panel from the selected row of the open page, so text typed but not saved is
// lost. On return at most one of ABar and AItem is set, the save button is off and IconChange is
// false. Whatever changes the selection, frees an object or refills a list with the signals held
// back has to end with this call.
void TInterfacesForm::RefreshEditPanel() {
    // Pictures loaded for the item that is being left must not be saved into the next one.
    if (AItem && IconChange) FreePending();
    AItem = nullptr;
    ABar = nullptr;
    FFilling = true;
    if (pcElements->currentIndex() == 0) {
        SetButtonEditing(false);
        QListWidgetItem* row = chlbToolbars->currentItem();
        // A list can have a current row that is not selected, so both are asked for; otherwise the
        // panel would edit a row the user does not see as chosen.
        QToolBar* bar = row && row->isSelected() ? BarOfRow(row) : nullptr;
        if (!bar) {
            teDescription->clear();
            btnDelete->setEnabled(false);
            btnSave->setEnabled(false);
        } else {
            ABar = bar;
            teDescription->setText(row->text());
            btnDelete->setEnabled(BarTag(bar) == 1);
            btnSave->setEnabled(false);
        }
    } else {
        SetButtonEditing(true);
        QListWidgetItem* row = lbButtons->currentItem();
        TBarItem* item = row && row->isSelected() ? ItemOfRow(row) : nullptr;
        if (!item) {
            teDescription->clear();
            peCommand->clear();
            // With no item selected the fields stay open, since they describe the button that
            // btnNewClick is to make. Icons can be loaded only into an existing item, so their
            // buttons go off.
            peCommand->setEnabled(true);
            btnPickCommand->setEnabled(true);
            cgbSubItem->setEnabled(true);
            for (QToolButton* b : {btnIconNormal, btnIconBig}) {
                b->setEnabled(false);
                b->setIcon(QIcon());
            }
            btnClearIcons->setEnabled(false);
            cbDetachingBar->setCurrentIndex(-1);
            FreePending();
            btnDelete->setEnabled(false);
            btnSave->setEnabled(false);
        } else {
            AItem = item;
            const bool user = item->Tag == 1;
            teDescription->setText(row->text());
            // The command can be edited only for a user's button: a drop-down has none, and the
            // command of other items is only shown.
            peCommand->setEnabled(user && IsButton(*item));
            btnPickCommand->setEnabled(peCommand->isEnabled());
            cgbSubItem->setEnabled(user);
            // FFilling is set here, so cgbSubItemChange does not run and clear the command field.
            cgbSubItem->setChecked(item->Kind == TBarItemKind::SubItem);
            btnIconNormal->setEnabled(true);
            btnIconBig->setEnabled(true);
            btnIconNormal->setIcon(item->Glyph);
            btnIconBig->setIcon(item->LargeGlyph);
            btnClearIcons->setEnabled(user);
            btnDelete->setEnabled(user);
            peCommand->setText(Q(item->Description));
            const QToolBar* detach = item->Kind == TBarItemKind::SubItem ? DetachingBar(FBars, *item) : nullptr;
            // A title not in the list gives -1 from findText, which shows as no bar, the same as
            // an item without one.
            cbDetachingBar->setCurrentIndex(detach ? cbDetachingBar->findText(detach->windowTitle()) : -1);
            btnSave->setEnabled(false);
        }
    }
    FFilling = false;
    IconChange = false;
}

// Fills the button list with the items of the current category and gives the command field a
// completer for that category.
void TInterfacesForm::lbCategoriesClick() {
    FFilling = true;
    lbButtons->clear();
    const std::string category = SelectedCategory();
    const int h = FBars.LargeIcons() ? 28 : 18;
    lbButtons->setIconSize(FBars.LargeIcons() ? QSize(24, 24) : QSize(16, 16));
    for (const auto& i : FBars.Items()) {
        // Items with a Tag above 1 are not listed.
        if (i->Category != category || i->Tag > 1) continue;
        if (!IsButton(*i) && i->Kind != TBarItemKind::SubItem) continue;
        // Without a command line an item is listed only if a user made it, so that a new button
        // can be given its command later.
        if (i->Tag != 1 && i->Description.empty()) continue;
        auto* row = new QListWidgetItem(Q(i->Caption), lbButtons);
        row->setData(ItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(i.get())));
        row->setBackground(RowColour(i->Tag));
        row->setIcon(FBars.LargeIcons() && !i->LargeGlyph.isNull() ? i->LargeGlyph : i->Glyph);
        // Icons of 24 pixels get rows of 28, icons of 16 get rows of 18. SetLargeIcons and
        // btnNewClick use the same figures, so they have to change together.
        row->setSizeHint(QSize(0, h));
        if (i->Kind == TBarItemKind::SubItem) row->setToolTip(QString::fromUtf8("Выпадающий список"));
    }
    // The command field completes the command lines of the category.
    QStringList lines;
    if (FForm.App()) {
        TCommandManager& cm = App().CommandManager();
        for (std::size_t k = 0; k < cm.CommandsCount(); ++k) {
            const TCommandDef* def = cm.CommandDefAt(k);
            // Unlike the button list, the completer goes by the category of the command's
            // definition, so it also offers commands that have no button yet.
            if (!def || def->Category != category) continue;
            TStringArray descr;
            for (const std::string& line : def->GetAllCommands(descr)) lines << Q(line);
        }
    }
    auto* completer = new QCompleter(lines, peCommand);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    if (QCompleter* old = peCommand->completer()) old->deleteLater();
    peCommand->setCompleter(completer);
    FFilling = false;
    // Clearing the list dropped the selection while the signals were held back, so AItem may still
    // be the former row's item until this call.
    RefreshEditPanel();
}

// --- the save button --------------------------------------------------------------------------------------

void TInterfacesForm::UpdateSaveButton() {
    const std::string name = S(teDescription->text());
    if (pcElements->currentIndex() == 1) {
        if (!AItem || AItem->Tag != 1) return;
        const bool dropDown = AItem->Kind == TBarItemKind::SubItem;
        const QToolBar* present = dropDown ? DetachingBar(FBars, *AItem) : nullptr;
        const std::string chosen = S(cbDetachingBar->currentText());
        // Compares the drop-down group with the item: checked for a button, unchecked for a
        // drop-down, or checked with another bar than the present one. A drop-down on bar "A" with
        // "A" chosen is unchanged; choosing "B" or clearing the choice makes it differ.
        const bool kind = (!dropDown && cgbSubItem->isChecked()) || (dropDown && !cgbSubItem->isChecked()) ||
                          (cgbSubItem->isChecked() && chosen != (present ? CaptionOf(present) : std::string()));
        btnSave->setEnabled(name != AItem->Caption || S(peCommand->text()) != AItem->Description || IconChange || kind);
    } else {
        if (!ABar) return;
        // A bar has to keep a name, so an empty text cannot be saved, and only a user's bar can be
        // renamed.
        btnSave->setEnabled(!name.empty() && name != CaptionOf(ABar) && BarTag(ABar) == 1);
    }
    // An edit that could be saved already counts as a change, so closing asks even if the button
    // was not pressed.
    if (btnSave->isEnabled()) IFModified = true;
}

// --- creating ---------------------------------------------------------------------------------------------

QPoint TInterfacesForm::NewBarPlace() const {
    // To the left of the dialog, or to its right when there is no room: x = 400 gives 300, x = 50
    // gives 550. Vertically it is the dialog's middle: y = 100 with a height of 498 gives 349.
    const int left = x() < 100 ? x() + 500 : x() - 100;
    return {left, static_cast<int>(std::lround(y() + height() / 2.0))};
}

QToolBar* TInterfacesForm::AddUserBar(const std::string& caption, bool visible) {
    std::string name;
    // Takes the first free name of "tb1", "tb2" and so on. The assignment inside the call leaves
    // that name in the variable when the loop ends.
    for (int n = 1;; ++n)
        if (!FBars.BarByName(name = "tb" + std::to_string(n))) break;
    QToolBar* bar = FBars.AddBar(name, caption, 1000 + static_cast<int>(FBars.Bars().size()));
    SetBarTag(bar, 1);
    // Customizing may already be on, and a bar added meanwhile has to take dropped buttons at
    // once.
    bar->setAcceptDrops(FBars.Customizing());
    bar->setVisible(visible);
    // A new bar floats beside the editor, where the user drags it to its place.
    FBars.FloatBar(bar, NewBarPlace());
    return bar;
}

// Adds a bar or a button, depending on the page, from what the edit panel holds, and selects its
// row. The new object goes straight into the bar manager; the save button is not needed for it.
void TInterfacesForm::btnNewClick() {
    const std::string text = S(teDescription->text());
    if (pcElements->currentIndex() == 0) {
        std::string caption;
        const bool taken = std::any_of(FBars.Bars().begin(), FBars.Bars().end(),
                                       [&](const QToolBar* b) { return CaptionOf(b) == text; });
        // A free text is used as typed. If "Tools 2" is taken, its number is cut off first, so the
        // new bar is called "Tools" if that is free, or else "Tools 1" and so on.
        if (text.empty())
            caption = UniqueBarCaption(FBars, L("Новая панель"));
        else if (!taken)
            caption = text;
        else
            caption = UniqueBarCaption(FBars, WithoutNumber(text));
        QToolBar* bar = AddUserBar(caption, true);
        // Each setting on a row that is already in the list sends itemChanged, which would run the
        // check handler for it.
        FFilling = true;
        auto* row = new QListWidgetItem(bar->windowTitle(), chlbToolbars);
        row->setData(BarRole, QVariant::fromValue(reinterpret_cast<quintptr>(bar)));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Checked);
        row->setBackground(RowColour(1));
        FFilling = false;
        chlbToolbars->setCurrentItem(row);
    } else {
        std::string caption = text.empty() ? L("Новая кнопка1") : text;
        // Lookups go by caption, so a caption in use is changed without a question; btnSaveClick
        // refuses one instead.
        if (GetItemByCaption(FBars, caption)) caption = GetUniqueItemCaption(FBars, caption);
        const std::string category = SelectedCategory();
        TBarItem* item = nullptr;
        // With the group checked a drop-down item is made. AddSubItem takes no category, so it is
        // set afterwards; without it the item would be missing from the list at the next fill.
        if (cgbSubItem->isChecked()) {
            item = &FBars.AddSubItem(FBars.UniqueName("bsiUser"), caption, 1);
            item->Category = category;
        } else {
            item = &FBars.AddButton(FBars.UniqueName("bbtnUser"), caption, S(peCommand->text()), category, 1);
        }
        // The new item gets the pictures the icon buttons show, so adding while another item is
        // selected takes over that item's icons.
        FBars.SetGlyphs(*item, btnIconNormal->icon(), btnIconBig->icon());
        FFilling = true;
        auto* row = new QListWidgetItem(Q(caption), lbButtons);
        row->setData(ItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
        row->setBackground(RowColour(1));
        row->setIcon(item->Glyph);
        row->setSizeHint(QSize(0, FBars.LargeIcons() ? 28 : 18));
        FFilling = false;
        // Done with the signals let through again, so that the new row becomes the one being
        // edited.
        lbButtons->setCurrentItem(row);
    }
    RefreshEditPanel();
    IFModified = true;
}

// --- saving the edit panel --------------------------------------------------------------------------------

void TInterfacesForm::btnSaveClick() {
    const std::string name = S(teDescription->text());
    if (pcElements->currentIndex() == 0) {
        if (!ABar || name.empty()) return;
        // Taken before the title changes, as the drop-down's list knows its bars by title only and
        // needs the old one to find the entry.
        const std::string old = CaptionOf(ABar);
        ABar->setWindowTitle(Q(name));
        if (QListWidgetItem* row = chlbToolbars->currentItem()) row->setText(Q(name));
        for (int i = 0; i < cbDetachingBar->count(); ++i)
            if (S(cbDetachingBar->itemText(i)) == old) cbDetachingBar->setItemText(i, Q(name));
        btnSave->setEnabled(false);
        IFModified = true;
        return;
    }
    QListWidgetItem* row = lbButtons->currentItem();
    if (!AItem || AItem->Tag != 1 || !row) return;
    // Two items of one caption would be one for every lookup by caption.
    if (TBarItem* other = GetItemByCaption(FBars, name); (other && other != AItem) || name.empty()) {
        App().Ui().ShowMessage(TMessageKind::Warning, "",
                               L(name.empty() ? "Введите имя кнопки" : "Кнопка с таким именем уже существует"));
        return;
    }
    TBarItem* old = AItem;
    TBarItem* item = old;
    // A button and a drop-down are different kinds of item, so a change between them makes a new
    // item. The old one stays until its place and its links have been handed over below.
    const bool toDropDown = IsButton(*old) && cgbSubItem->isChecked();
    const bool toButton = old->Kind == TBarItemKind::SubItem && !cgbSubItem->isChecked();
    if (toDropDown) {
        item = &FBars.AddSubItem(FBars.UniqueName("bsiUser"), name, 1);
    } else if (toButton) {
        item = &FBars.AddButton(FBars.UniqueName("bbtnUser"), name, "", SelectedCategory(), 1);
    }
    if (item != old) {
        item->Category = SelectedCategory();
        // The row has to carry the new pointer, or ItemOfRow would find nothing for it once the
        // old item is deleted.
        row->setData(ItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    }
    item->Tag = 1;
    item->SetCaption(name);
    item->Hint = name;
    if (item->Action) item->Action->setToolTip(Q(name));
    row->setText(Q(name));
    if (item->Kind == TBarItemKind::SubItem) {
        // A drop-down runs no command, so a line left from before must not stay with it.
        item->Description.clear();
        // Stays null when no bar is chosen, and SetDetachingBar is then called with null.
        QToolBar* detach = nullptr;
        for (QToolBar* b : FBars.Bars())
            if (BarTag(b) == 1 && b->windowTitle() == cbDetachingBar->currentText() &&
                !cbDetachingBar->currentText().isEmpty())
                detach = b;
        SetDetachingBar(*item, detach);
        // The menu takes over the bar's buttons only while it is empty, so saving again does not
        // double them. The item itself may lie on that bar and is left out, or the menu would
        // contain itself.
        if (detach && item->Menu && item->Menu->actions().isEmpty())
            for (QAction* a : detach->actions())
                if (TBarItem* linked = FBars.ItemOf(a); linked && linked != item) FBars.Link(*item, *linked);
    } else {
        item->Description = S(peCommand->text());
    }
    if (IconChange) {
        // Slot 0 is the normal picture and slot 1 the large one, as in LoadIcon; a slot without a
        // newly loaded picture is passed over.
        for (int slot = 0; slot < 2; ++slot)
            if (FPending[slot].Loaded) SetItemImageData(*item, slot, FPending[slot].Data, FPending[slot].Format);
        // Both glyphs are set in one call, so the picture that did not change is taken from its
        // button, which shows the item's present one.
        FBars.SetGlyphs(*item, btnIconNormal->icon(), btnIconBig->icon());
        FreePending();
    }
    if (item != old) {
        // The order matters: the new item takes the old one's place, the links move over to it,
        // and only then is the old item deleted. The first two steps still need the old item
        // alive.
        FBars.ExchangeItems(*item, *old);
        FBars.ReplaceLinks(*old, *item);
        FBars.DeleteItem(old);
    }
    row->setIcon(item->Glyph);
    // AItem may still point to the item just deleted, so it is renewed before anything reads it.
    AItem = item;
    RefreshEditPanel();
    lbButtons->viewport()->update();
    IFModified = true;
}

// --- deleting ---------------------------------------------------------------------------------------------

void TInterfacesForm::btnDeleteClick() {
    if (pcElements->currentIndex() == 0) {
        QListWidgetItem* row = chlbToolbars->currentItem();
        QToolBar* bar = BarOfRow(row);
        // The main menu's row gives no bar, and bars without Tag 1 cannot be deleted.
        if (!bar || BarTag(bar) != 1) return;
        bool detached = false;
        // Drop-downs that use this bar let go of it while it still exists, so none is left with a
        // bar that is gone.
        for (const auto& i : FBars.Items())
            if (i->Tag == 1 && i->Kind == TBarItemKind::SubItem && DetachingBar(FBars, *i) == bar) {
                SetDetachingBar(*i, nullptr);
                detached = true;
            }
        if (const int at = cbDetachingBar->findText(bar->windowTitle()); at >= 0) cbDetachingBar->removeItem(at);
        if (detached) cbDetachingBar->setCurrentIndex(-1);
        ABar = nullptr;
        FBars.DeleteBar(bar);
        // Deleting a row also takes it out of the list, which can move the selection and run
        // RefreshEditPanel; by then ABar must no longer point to the bar.
        delete row;
    } else {
        QListWidgetItem* row = lbButtons->currentItem();
        // The row's own item: another item of the same caption stays.
        TBarItem* item = ItemOfRow(row);
        if (!item || item->Tag != 1) return;
        // Cleared first, so that a refresh set off by deleting the row does not start from a freed
        // item.
        AItem = nullptr;
        FBars.DeleteItem(item);
        // With AItem already null, the check at the start of RefreshEditPanel does not drop the
        // loaded pictures, so it is done here.
        if (IconChange) FreePending();
        delete row;
    }
    RefreshEditPanel();
    IFModified = true;
}

// --- images -----------------------------------------------------------------------------------------------

void TInterfacesForm::LoadIcon(bool large, const std::string& file) {
    if (!AItem || AItem->Tag == 0) return;
    const std::string ext = std::filesystem::path(file).extension().string();
    TPendingImage img;
    QFile f(Q(file));
    if (ext == ".png" || ext == ".ico") {
        if (!f.open(QIODevice::ReadOnly)) return;
        // The file's bytes are kept beside the decoded picture: btnSaveClick hands the bytes to
        // SetItemImageData, while the icon button needs the picture.
        img.Data = f.readAll();
        img.Format = ext == ".ico" ? 1 : 2;
        QPixmap pm;
        if (!pm.loadFromData(img.Data, ext == ".ico" ? "ICO" : "PNG")) {
            App().Ui().ShowMessage(TMessageKind::Warning, "", L("Невозможно загрузить изображение ") + file);
            return;
        }
        img.Picture = QIcon(pm);
    } else if (ext == ".bmp") {
        QPixmap pm;
        if (!pm.load(Q(file), "BMP")) {
            App().Ui().ShowMessage(TMessageKind::Warning, "", L("Невозможно загрузить изображение ") + file);
            return;
        }
        img.Picture = QIcon(pm);
    } else {
        return;
    }
    img.Loaded = true;
    (large ? btnIconBig : btnIconNormal)->setIcon(img.Picture);
    // The picture is moved away here, so the button has to take its icon before this line.
    FPending[large ? 1 : 0] = std::move(img);
    IconChange = true;
    IFModified = true;
    btnSave->setEnabled(true);
}

void TInterfacesForm::btnClearIconsClick() {
    btnIconNormal->setIcon(QIcon());
    btnIconBig->setIcon(QIcon());
    FreePending();
    // Clearing is a change only if the item has a picture to lose. When it is saved, the empty
    // icons of the two buttons become the item's glyphs.
    if (AItem && (!AItem->Glyph.isNull() || !AItem->LargeGlyph.isNull())) {
        IconChange = true;
        IFModified = true;
        btnSave->setEnabled(true);
    }
}

// --- drop-down group --------------------------------------------------------------------------------------

void TInterfacesForm::cgbSubItemChange() {
    if (cgbSubItem->isChecked()) {
        // A drop-down has no command, so the field is emptied; unchecking the group again opens
        // the field but does not bring the former text back.
        peCommand->clear();
        peCommand->setEnabled(false);
    } else {
        peCommand->setEnabled(true);
    }
    btnPickCommand->setEnabled(peCommand->isEnabled());
    UpdateSaveButton();
}

void TInterfacesForm::btnNewBarClick() {
    const std::string text = S(teDescription->text());
    // Here a number in the text is kept as part of the name: if "Tools 2" is taken, the new bar is
    // called "Tools 2 1".
    const std::string caption = UniqueBarCaption(FBars, text.empty() ? L("Новая панель") : text);
    // Made hidden, since it is meant to open from the drop-down; its row is unchecked to match.
    QToolBar* bar = AddUserBar(caption, false);
    FFilling = true;
    auto* row = new QListWidgetItem(bar->windowTitle(), chlbToolbars);
    row->setData(BarRole, QVariant::fromValue(reinterpret_cast<quintptr>(bar)));
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
    row->setBackground(RowColour(1));
    cbDetachingBar->addItem(bar->windowTitle());
    cbDetachingBar->setCurrentIndex(cbDetachingBar->count() - 1);
    FFilling = false;
    // Setting the choice in code does not send activated, so the save button is updated by hand.
    UpdateSaveButton();
}

void TInterfacesForm::btnClearBarClick() {
    cbDetachingBar->setCurrentIndex(-1);
    UpdateSaveButton();
}

// --- bars and large buttons -------------------------------------------------------------------------------

void TInterfacesForm::chlbToolbarsClickCheck(QListWidgetItem* row) {
    if (!row) return;
    // Setting the mark below sends itemChanged again, which would call this handler anew.
    FFilling = true;
    if (chlbToolbars->row(row) == MainMenuRow) {
        // Whatever the mark became, the main menu's row goes back to the grey one.
        row->setCheckState(Qt::PartiallyChecked);
    } else if (QToolBar* bar = BarOfRow(row)) {
        bar->setVisible(row->checkState() == Qt::Checked);
        IFModified = true;
    }
    FFilling = false;
}

void TInterfacesForm::SetLargeIcons(bool value) {
    const int h = value ? 28 : 18;
    lbButtons->setIconSize(value ? QSize(24, 24) : QSize(16, 16));
    for (int i = 0; i < lbButtons->count(); ++i) {
        QListWidgetItem* row = lbButtons->item(i);
        row->setSizeHint(QSize(0, h));
        // Items without a large picture keep the normal one, as in lbCategoriesClick.
        if (const TBarItem* item = ItemOfRow(row))
            row->setIcon(value && !item->LargeGlyph.isNull() ? item->LargeGlyph : item->Glyph);
    }
    FBars.SetLargeIcons(value);
    try {
        // Stored at once with the program's settings and not with the layout file, so IFModified
        // stays as it is.
        App().Store().WriteBool(App().AppSettingsRegistryKey(), "InterfaceLargeIcons", value);
    } catch (const std::exception& e) {
        // If storing fails, only a message appears; the new size stays in use for this run.
        App().Ui().ShowMessage(TMessageKind::Error, "", e.what());
    }
}

// --- layout files -----------------------------------------------------------------------------------------

void TInterfacesForm::btnIFLoadClick(bool add) {
    const std::string folder = (std::filesystem::path(App().AppExeDirectory()) / "Interfaces").string() + "/";
    const auto file =
        App().Ui().OpenFileDialog(L(add ? "Добавить из файла" : "Загрузить из файла"), LayoutFilter, folder);
    // No file means the user cancelled, and nothing changes.
    if (!file) return;
    LoadInterface(FBars, App(), *file, add);
    // The lists hold the bars and items that a replacing load may have freed.
    const int page = pcElements->currentIndex();
    FormShow();
    if (page == 1) pcElements->setCurrentIndex(1);
}

// Returns true only when the layout was written; a cancelled dialog and a failed save both give
// false.
bool TInterfacesForm::SaveLayoutAs() {
    const std::string folder = (std::filesystem::path(App().AppExeDirectory()) / "Interfaces").string() + "/";
    const auto chosen = App().Ui().SaveFileDialog(L("Сохранить как"), LayoutFilter, folder, "qvif");
    if (!chosen) return false;
    const std::string& file = *chosen;
    // SaveInterface gets no file name, so the new one is set in the application first, and the
    // former is put back if the save fails.
    const std::string before = App().AInterfaceFile;
    App().AInterfaceFile = file;
    if (!SaveInterface(FBars, App())) {
        App().AInterfaceFile = before;
        return false;
    }
    // The next start loads the layout saved.
    try {
        App().Store().WriteString(App().AppSettingsRegistryKey(), "ActiveInterface", file);
    } catch (const std::exception& e) {
        App().Ui().ShowMessage(TMessageKind::Error, "", e.what());
    }
    // True even if the setting could not be stored, because the layout file itself has been
    // written.
    return true;
}

void TInterfacesForm::btnIFSaveAsClick() {
    if (!SaveLayoutAs()) return;
    UpdateFileLabel();
    IFModified = false;
    FBars.Modified = false;
}

void TInterfacesForm::btnIFSaveClick() {
    if (App().AInterfaceFile.empty()) {
        // The first save of a layout without a file asks for a name; that handler also resets the
        // flags.
        btnIFSaveAsClick();
        return;
    }
    // After a failed save both flags stay as they were, so the changes still count as unsaved.
    if (!SaveInterface(FBars, App())) return;
    UpdateFileLabel();
    IFModified = false;
    FBars.Modified = false;
}

// --- command field and dragging -------------------------------------------------------------------------------

void TInterfacesForm::OpenCommandPicker() {
    if (!FForm.App()) return;
    // Made at the first use and kept; as a child of the dialog it goes with it.
    if (!FPickerPopup) {
        FPickerPopup = new QFrame(this, Qt::Popup);
        auto* l = new QVBoxLayout(FPickerPopup);
        l->setContentsMargins(0, 0, 0, 0);
        FPicker = new TCommandPicker(App().CommandManager(), false, true, FPickerPopup);
        l->addWidget(FPicker);
        FPickerPopup->resize(350, 300);
        FPicker->OnText = [this](const std::string& text) { peCommand->setText(Q(text)); };
        // Text the picker puts into the field sends no textEdited, so the save button is judged
        // here, once the picker closes.
        FPicker->OnClose = [this] {
            FPickerPopup->hide();
            UpdateSaveButton();
        };
    }
    FPicker->Open(S(peCommand->text()), SelectedCategory());
    // The popup's corner goes just under the field: a field 22 pixels high puts it 22 below the
    // field's top, in screen coordinates.
    FPickerPopup->move(peCommand->mapToGlobal(QPoint(0, peCommand->height())));
    FPickerPopup->show();
}

bool TInterfacesForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbButtons->viewport() && event->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        QListWidgetItem* row = lbButtons->currentItem();
        if ((me->buttons() & Qt::LeftButton) && row && row->isSelected()) {
            // A name field that differs from the row holds an unsaved edit or another item's name;
            // the refresh sets the panel to the button being dragged.
            if (teDescription->text() != row->text()) RefreshEditPanel();
            if (TBarItem* item = ItemOfRow(row)) FBars.StartDrag(*item, nullptr);
            // The move is used up here, or the list would go on to select rows under the mouse.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- closing ----------------------------------------------------------------------------------------------

bool TInterfacesForm::FormCloseQuery() {
    // Without changes the dialog closes with no question.
    if (!IFModified && !FBars.Modified) return true;
    switch (App().Ui().Ask("", L("Сохранить изменения?"), true)) {
        case TMessageAnswer::Yes: btnIFSaveClick(); return true;
        case TMessageAnswer::No: return true;
        // An answer other than yes or no keeps the dialog open with everything as it is.
        default: return false;
    }
}

void TInterfacesForm::closeEvent(QCloseEvent* e) {
    // Without an application there is nobody to ask and nothing to save with, so the dialog just
    // closes.
    if (FForm.App() && !FormCloseQuery()) {
        e->ignore();
        return;
    }
    FBars.SetCustomizing(false);
    // The base class is not called: QDialog's own closeEvent calls reject, which here leads back
    // to close.
    e->accept();
}

// Escape reaches a dialog as reject, which by default hides it without a close event. Going
// through close keeps the question about unsaved changes and the end of customizing.
void TInterfacesForm::reject() { close(); }

}  // namespace cvp
