/*
 * Builds the window's menus and tool bars from Qt actions and keeps one item record for each
 * action. The adding methods all end in the private Add, which names the action and wires its
 * click to the item's own handler or else to the manager's default. Items show nowhere until Link
 * puts them on a bar or menu. Click handlers hold plain pointers to the items, so an item must
 * keep its address until it is deleted. FBars and FRows run in parallel and have to change
 * together.
 */
#include "engine/forms/BarManager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

namespace cvp {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A caption shown as it is: "&" marks no mnemonic in a code-made button's caption such as a file
// path; the menus' own captions keep theirs.
QString Shown(const std::string& caption, const TBarItem& item) {
    QString s = Q(caption);
    // For example, "R&D" becomes "R&&D", which Qt shows as "R&D" with no underlined letter.
    if (item.Tag == 2 && item.Kind != TBarItemKind::SubItem) s.replace("&", "&&");
    return s;
}

}  // namespace

// Caption keeps the text as given, without doubled ampersands, so ItemByCaption finds the item by
// the same text. The hint is not changed.
void TBarItem::SetCaption(const std::string& caption) {
    Caption = caption;
    if (Action) Action->setText(Shown(caption, *this));
}

void TBarItem::SetEnabled(bool value) {
    if (Action) Action->setEnabled(value);
}

bool TBarItem::Enabled() const { return Action && Action->isEnabled(); }

void TBarItem::SetVisible(bool value) {
    if (Action) Action->setVisible(value);
}

bool TBarItem::Visible() const { return Action && Action->isVisible(); }

// setChecked does not emit triggered, so setting the state from code does not run the item's
// click.
void TBarItem::SetDown(bool value) {
    if (Action && Action->isCheckable()) Action->setChecked(value);
}

bool TBarItem::Down() const { return Action && Action->isCheckable() && Action->isChecked(); }

TBarManager::TBarManager(QMainWindow& window) : FWindow(window) {}

namespace {

// A sub-item's action belongs to its menu, so just one of the two is deleted; deleting both would
// free the action twice.
void Free(TBarItem& item) {
    if (item.Menu)
        delete item.Menu;  // takes its action along
    else
        delete item.Action;
    item.Menu = nullptr;
    item.Action = nullptr;
}

}  // namespace

// Has to run while the window still lives, because Qt deletes the window's child actions and menus
// along with it.
TBarManager::~TBarManager() {
    for (auto& i : FItems) Free(*i);
}

TBarItem& TBarManager::Add(std::unique_ptr<TBarItem> item) {
    TBarItem* it = item.get();
    // Sub-items and containers arrive with their action already made; the others get a plain one
    // here.
    if (!it->Action) it->Action = new QAction(&FWindow);
    it->Action->setObjectName(Q(it->Name));
    it->Action->setText(Shown(it->Caption, *it));
    if (!it->Hint.empty()) it->Action->setToolTip(Q(it->Hint));
    // OnClick is looked up at the click, so a handler set after adding still takes effect. The
    // action is also the connection's context, so the connection ends with it.
    QObject::connect(it->Action, &QAction::triggered, it->Action, [this, it] {
        if (it->OnClick)
            it->OnClick(*it);
        else if (OnItemClick)
            OnItemClick(*it);
    });
    FItems.push_back(std::move(item));
    return *it;
}

TBarItem& TBarManager::AddButton(const std::string& name, const std::string& caption, const std::string& description,
                                 const std::string& category, int tag) {
    auto i = std::make_unique<TBarItem>();
    i->Name = name;
    i->Caption = caption;
    i->Hint = caption;
    i->Description = description;
    i->Category = category;
    i->Tag = tag;
    return Add(std::move(i));
}

TBarItem& TBarManager::AddCheckButton(const std::string& name, const std::string& caption,
                                      const std::string& description, const std::string& category, int tag) {
    TBarItem& i = AddButton(name, caption, description, category, tag);
    i.Kind = TBarItemKind::CheckButton;
    i.Action->setCheckable(true);
    return i;
}

TBarItem& TBarManager::AddSubItem(const std::string& name, const std::string& caption, int tag) {
    auto i = std::make_unique<TBarItem>();
    i->Name = name;
    i->Caption = caption;
    i->Tag = tag;
    // Set before Add, because Shown reads the kind: a sub-item with tag 2 keeps the "&" of its
    // mnemonic.
    i->Kind = TBarItemKind::SubItem;
    i->Menu = new QMenu(&FWindow);
    i->Menu->setObjectName(Q(name));
    i->Menu->setTitle(Q(caption));
    i->Action = i->Menu->menuAction();
    return Add(std::move(i));
}

TBarItem& TBarManager::AddContainer(const std::string& name, const std::string& caption, QWidget* control, int tag) {
    auto i = std::make_unique<TBarItem>();
    i->Name = name;
    i->Caption = caption;
    i->Tag = tag;
    i->Kind = TBarItemKind::Container;
    auto* wa = new QWidgetAction(&FWindow);
    // The widget action takes ownership of the control, so deleting the item deletes the control
    // too.
    wa->setDefaultWidget(control);
    i->Action = wa;
    return Add(std::move(i));
}

void TBarManager::Link(TBarItem& subItem, TBarItem& item, bool beginGroup) {
    if (!subItem.Menu) return;
    if (beginGroup) subItem.Menu->addSeparator();
    subItem.Menu->addAction(item.Action);
}

QToolBar* TBarManager::AddBar(const std::string& name, const std::string& caption, int row) {
    // A new line starts when the row differs from that of the bar added last. Rows 0, 0, 1 put two
    // bars side by side and the third below, so bars of one row are added one after another.
    if (!FRows.empty() && row != FRows.back()) FWindow.addToolBarBreak(Qt::TopToolBarArea);
    auto* bar = new QToolBar(Q(caption), &FWindow);
    bar->setObjectName(Q(name));
    bar->setIconSize(FLargeIcons ? QSize(24, 24) : QSize(16, 16));
    FWindow.addToolBar(Qt::TopToolBarArea, bar);
    FBars.push_back(bar);
    FRows.push_back(row);
    return bar;
}

void TBarManager::Link(QToolBar* bar, TBarItem& item, bool beginGroup) {
    if (!bar) return;
    if (beginGroup) bar->addSeparator();
    bar->addAction(item.Action);
}

void TBarManager::DeleteItem(TBarItem* item) {
    // Looks the pointer up before using it, so null or an item of another manager is ignored.
    const auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it == FItems.end()) return;
    Free(*item);
    FItems.erase(it);
}

void TBarManager::DeleteBar(QToolBar* bar) {
    const auto it = std::find(FBars.begin(), FBars.end(), bar);
    if (it == FBars.end()) return;
    // The row is erased first, while the iterator into FBars still gives the bar's position.
    FRows.erase(FRows.begin() + (it - FBars.begin()));
    FBars.erase(it);
    FWindow.removeToolBar(bar);
    delete bar;
}

TBarItem* TBarManager::ItemByName(const std::string& name) const {
    for (const auto& i : FItems)
        if (i->Name == name) return i.get();
    return nullptr;
}

TBarItem* TBarManager::ItemByCaption(const std::string& caption) const {
    for (const auto& i : FItems)
        if (i->Caption == caption) return i.get();
    return nullptr;
}

TBarItem* TBarManager::ItemOf(const QAction* action) const {
    for (const auto& i : FItems)
        if (i->Action == action) return i.get();
    return nullptr;
}

QToolBar* TBarManager::BarByName(const std::string& name) const {
    for (QToolBar* b : FBars)
        if (b->objectName().toStdString() == name) return b;
    return nullptr;
}

// With "Bar1" and "Bar3" taken, the base "Bar" gives "Bar2". Only item names are checked, not
// those of tool bars.
std::string TBarManager::UniqueName(const std::string& base) const {
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n);
        if (!ItemByName(name)) return name;
    }
}

void TBarManager::ApplyIcon(TBarItem& item) {
    if (!item.Action) return;
    // An item without a large glyph falls back to its small one, even when large icons are on.
    const QIcon& icon = FLargeIcons && !item.LargeGlyph.isNull() ? item.LargeGlyph : item.Glyph;
    item.Action->setIcon(icon);
}

void TBarManager::SetGlyphs(TBarItem& item, QIcon glyph, QIcon largeGlyph) {
    item.Glyph = std::move(glyph);
    item.LargeGlyph = std::move(largeGlyph);
    ApplyIcon(item);
}

void TBarManager::SetLargeIcons(bool value) {
    FLargeIcons = value;
    for (QToolBar* b : FBars) b->setIconSize(value ? QSize(24, 24) : QSize(16, 16));
    // The bars' icon size alone would not swap the images, so each item picks its glyph again
    // after FLargeIcons has changed.
    for (auto& i : FItems) ApplyIcon(*i);
}

}  // namespace cvp
