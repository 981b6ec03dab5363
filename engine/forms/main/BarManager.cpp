/*
 * Keeps a main window's command items and tool bars: an item wraps one QAction, which menus and
 * bars link to, so a change of caption, icon or state shows wherever it is linked. A click goes to
 * the item's own handler or else to the manager's common one. Bars are docked in rows, floated,
 * and laid out again from a list of places. In customizing mode an application-wide event filter
 * swallows clicks on bar buttons and turns a press and a move into a drag, whose drop relinks the
 * item and sets Modified.
 */
#include "engine/forms/main/BarManager.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <map>
#include <set>

namespace cvp {

// A missing picture gives a null icon, which ApplyIcon can test for; a QIcon built from a path
// that does not exist would not report itself as null.
QIcon CommandResourceImage(const std::string& name) {
    const QString path = ":/commands/" + Q(name) + ".png";
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

namespace {

// A caption shown as it is: "&" marks no mnemonic in a code-made button's caption such as a file
// path; the menus' own captions keep theirs.
QString Shown(const std::string& caption, const TBarItem& item) {
    QString s = Q(caption);
    if (item.Tag == 2 && item.Kind != TBarItemKind::SubItem) s.replace("&", "&&");
    return s;
}

}  // namespace

// The raw text is stored, so ItemByCaption compares without the doubled "&"; only the action gets
// the escaped form.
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

// Does not run the click handlers: setChecked emits toggled, while Add connects to triggered.
void TBarItem::SetDown(bool value) {
    if (Action && Action->isCheckable()) Action->setChecked(value);
}

bool TBarItem::Down() const { return Action && Action->isCheckable() && Action->isChecked(); }

// Passes the events of the whole application to CustomizeEvent. It holds a plain reference, so it
// must not outlive the manager.
class TBarManager::TCustomizeFilter final : public QObject {
public:
    explicit TCustomizeFilter(TBarManager& bm) : FBars(bm) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return FBars.CustomizeEvent(watched, event); }

private:
    TBarManager& FBars;
};

// The tag lives in a dynamic property of the bar and reads as 0 until set. Customizing picks up
// and drops buttons only on bars with tag 1.
int BarTag(const QToolBar* bar) {
    const QVariant v = bar->property("cvpTag");
    return v.isValid() ? v.toInt() : 0;
}

void SetBarTag(QToolBar* bar, int tag) { bar->setProperty("cvpTag", tag); }

// The window is held by reference and must outlive the manager, whose destructor still deletes
// actions and menus parented to it.
TBarManager::TBarManager(QMainWindow& window) : FWindow(window) {}

namespace {

// A sub-item's Action is its menu's own menuAction, so deleting both would free it twice.
void Free(TBarItem& item) {
    if (item.Menu)
        delete item.Menu;  // takes its action along
    else
        delete item.Action;
    item.Menu = nullptr;
    item.Action = nullptr;
}

}  // namespace

// The bars are not deleted here; they are children of the window and go with it.
TBarManager::~TBarManager() {
    if (FFilter) qApp->removeEventFilter(FFilter.get());
    for (auto& i : FItems) Free(*i);
}

// Takes ownership and finishes the set-up common to all kinds. The returned reference and the
// pointer caught by the click handler stay valid while FItems grows, because the vector moves only
// the owning pointers; they end with DeleteItem.
TBarItem& TBarManager::Add(std::unique_ptr<TBarItem> item) {
    TBarItem* it = item.get();
    // Sub-items and containers arrive with their action already made; replacing it would cut them
    // off from their menu or control.
    if (!it->Action) it->Action = new QAction(&FWindow);
    it->Action->setObjectName(Q(it->Name));
    it->Action->setText(Shown(it->Caption, *it));
    if (!it->Hint.empty()) it->Action->setToolTip(Q(it->Hint));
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
    // The first caption also becomes the tool tip; an empty one leaves the action's tool tip
    // unset.
    i->Hint = caption;
    i->Description = description;
    i->Category = category;
    i->Tag = tag;
    return Add(std::move(i));
}

TBarItem& TBarManager::AddCheckButton(const std::string& name, const std::string& caption,
                                      const std::string& description, const std::string& category, int tag) {
    TBarItem& i = AddButton(name, caption, description, category, tag);
    // The kind may change after Add has set the text, since Shown only tells sub-items from the
    // rest.
    i.Kind = TBarItemKind::CheckButton;
    i.Action->setCheckable(true);
    return i;
}

TBarItem& TBarManager::AddSubItem(const std::string& name, const std::string& caption, int tag) {
    auto i = std::make_unique<TBarItem>();
    i->Name = name;
    i->Caption = caption;
    i->Tag = tag;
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
    // The action takes ownership of the control, so deleting the item deletes the control as well.
    wa->setDefaultWidget(control);
    i->Action = wa;
    return Add(std::move(i));
}

void TBarManager::Link(TBarItem& subItem, TBarItem& item, bool beginGroup) {
    if (!subItem.Menu) return;
    if (beginGroup) subItem.Menu->addSeparator();
    subItem.Menu->addAction(item.Action);
}

// Bars fill the top area in the order of the calls, with a break wherever the row differs from
// that of the bar added before: rows 0, 0, 1 give two lines.
QToolBar* TBarManager::AddBar(const std::string& name, const std::string& caption, int row) {
    if (!FRows.empty() && row != FRows.back()) FWindow.addToolBarBreak(Qt::TopToolBarArea);
    auto* bar = new QToolBar(Q(caption), &FWindow);
    bar->setObjectName(Q(name));
    bar->setIconSize(FLargeIcons ? QSize(24, 24) : QSize(16, 16));
    FWindow.addToolBar(Qt::TopToolBarArea, bar);
    bar->setAcceptDrops(FCustomizing);
    // FBars and FRows run in parallel: the same index means the same bar, and DeleteBar has to
    // erase from both.
    FBars.push_back(bar);
    FRows.push_back(row);
    return bar;
}

void TBarManager::Link(QToolBar* bar, TBarItem& item, bool beginGroup) {
    if (!bar) return;
    if (beginGroup) bar->addSeparator();
    bar->addAction(item.Action);
}

// Counts the distinct positions before this bar among the shown, docked bars of its area. With
// bars at y 0, 0 and 26, the third gets row 1, since the set keeps 0 once.
int TBarManager::BarRow(QToolBar* bar) const {
    const Qt::ToolBarArea area = FWindow.toolBarArea(bar);
    const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
    std::set<int> before;
    const int own = vertical ? bar->x() : bar->y();
    for (QToolBar* b : FBars)
        if (FWindow.toolBarArea(b) == area && !b->isHidden() && !b->isFloating()) {
            const int at = vertical ? b->x() : b->y();
            if (at < own) before.insert(at);
        }
    return static_cast<int>(before.size());
}

// Rebuilds the docked areas from scratch. Bars without a place keep their present area, row and
// offset, and are sorted in among the placed ones.
void TBarManager::PlaceBars(const std::vector<TBarPlace>& places) {
    struct TSpot {
        QToolBar* Bar;
        int Row, Along;
        bool Visible;
    };
    std::map<Qt::ToolBarArea, std::vector<TSpot>> areas;
    std::vector<const TBarPlace*> floating;
    for (QToolBar* b : FBars) {
        const auto p = std::find_if(places.begin(), places.end(), [b](const TBarPlace& q) { return q.Bar == b; });
        const bool placed = p != places.end();
        if (placed && p->Floating) {
            floating.push_back(&*p);
            continue;
        }
        // A floating bar that has no place stays where it is.
        if (!placed && b->isFloating()) continue;
        const Qt::ToolBarArea area = placed ? p->Area : FWindow.toolBarArea(b);
        const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
        // Position and visibility are read here, before any bar is removed, because removeToolBar
        // takes the bar out of the layout and hides it.
        areas[area].push_back(
            {b, placed ? p->Row : BarRow(b), placed ? p->Along : (vertical ? b->y() : b->x()), !b->isHidden()});
    }
    for (auto& [area, spots] : areas) {
        // Row first, then offset along it; bars equal in both keep their order in FBars. Row 1 at
        // 0, row 0 at 200 and row 0 at 10 come out as the third, the second, the first.
        std::stable_sort(spots.begin(), spots.end(), [](const TSpot& a, const TSpot& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Along < b.Along;
        });
        // All bars of the area leave before the first returns, so that the new order depends only
        // on the sorted list and no old break remains.
        for (const TSpot& s : spots) {
            FWindow.removeToolBarBreak(s.Bar);
            FWindow.removeToolBar(s.Bar);
        }
        for (std::size_t k = 0; k < spots.size(); ++k) {
            QToolBar* b = spots[k].Bar;
            // A bar that was floating is still a top-level window and must become a plain child
            // widget again before it is docked.
            if (b->isWindow()) b->setWindowFlags(Qt::Widget);
            // Only a change of row counts, not its size: rows 0 and 3 become neighbouring lines.
            if (k > 0 && spots[k].Row != spots[k - 1].Row) FWindow.addToolBarBreak(area);
            FWindow.addToolBar(area, b);
            b->setVisible(spots[k].Visible);
        }
    }
    for (const TBarPlace* p : floating) FloatBar(p->Bar, p->TopLeft);
}

void TBarManager::FloatBar(QToolBar* bar, const QPoint& topLeft) {
    if (!bar) return;
    // Read first, because setWindowFlags hides the widget. isHidden also gives the right answer
    // while the main window itself is not yet shown.
    const bool visible = !bar->isHidden();
    // As Qt floats a bar the user drags off: a frameless tool window that the window's layout
    // still lists (and skips while it floats).
    if (FWindow.toolBarArea(bar) == Qt::NoToolBarArea) FWindow.addToolBar(Qt::TopToolBarArea, bar);
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->adjustSize();
    bar->move(topLeft);
    bar->setVisible(visible);
}

// A pointer that is not in FItems is ignored. Deleting the action also removes it from the menus
// and bars that link it.
void TBarManager::DeleteItem(TBarItem* item) {
    const auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it == FItems.end()) return;
    Free(*item);
    FItems.erase(it);
}

void TBarManager::DeleteBar(QToolBar* bar) {
    const auto it = std::find(FBars.begin(), FBars.end(), bar);
    if (it == FBars.end()) return;
    // The index comes from the iterator into FBars, so the row goes first, before the erase below
    // makes that iterator invalid.
    FRows.erase(FRows.begin() + (it - FBars.begin()));
    FBars.erase(it);
    FWindow.removeToolBar(bar);
    delete bar;
}

// With duplicate names the earliest in FItems wins.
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

// A null action, as actionAt gives beside the buttons, matches nothing because Add gives each item
// an action; separators match nothing either.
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

// Takes the first free number from 1: with "Btn1" and "Btn3" in use, "Btn" gives "Btn2". Bar names
// are not looked at.
std::string TBarManager::UniqueName(const std::string& base) const {
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n);
        if (!ItemByName(name)) return name;
    }
}

void TBarManager::ApplyIcon(TBarItem& item) {
    if (!item.Action) return;
    // An item without a large picture falls back to its small one.
    const QIcon& icon = FLargeIcons && !item.LargeGlyph.isNull() ? item.LargeGlyph : item.Glyph;
    item.Action->setIcon(icon);
}

void TBarManager::SetGlyphs(TBarItem& item, QIcon glyph, QIcon largeGlyph) {
    item.Glyph = std::move(glyph);
    item.LargeGlyph = std::move(largeGlyph);
    ApplyIcon(item);
}

void TBarManager::SetLargeIcons(bool value) {
    // Set before the loops, since ApplyIcon reads it.
    FLargeIcons = value;
    for (QToolBar* b : FBars) b->setIconSize(value ? QSize(24, 24) : QSize(16, 16));
    for (auto& i : FItems) ApplyIcon(*i);
}

// Swaps only the places in FItems, which the lookups search in order; references to both items
// stay valid and their links in bars and menus do not move.
void TBarManager::ExchangeItems(TBarItem& a, TBarItem& b) {
    const auto ia = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == &a; });
    const auto ib = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == &b; });
    if (ia != FItems.end() && ib != FItems.end()) std::iter_swap(ia, ib);
}

void TBarManager::ReplaceLinks(TBarItem& old, TBarItem& with) {
    if (!old.Action || !with.Action || old.Action == with.Action) return;
    const auto replace = [&](QWidget* w) {
        if (!w->actions().contains(old.Action)) return;
        // The new action goes in before the old one is removed, so it takes over exactly that
        // place.
        w->insertAction(old.Action, with.Action);
        w->removeAction(old.Action);
    };
    for (QToolBar* b : FBars) replace(b);
    // The menu of the new item is skipped, so that it never comes to contain itself.
    for (const auto& i : FItems)
        if (i->Menu && i.get() != &with) replace(i->Menu);
}

// --- customizing mode -------------------------------------------------------------------------------

void TBarManager::SetCustomizing(bool value) {
    if (value == FCustomizing) return;
    FCustomizing = value;
    if (value) {
        if (!FFilter) FFilter = std::make_unique<TCustomizeFilter>(*this);
        qApp->installEventFilter(FFilter.get());
    } else if (FFilter) {
        qApp->removeEventFilter(FFilter.get());
    }
    // Forgets a press whose drag has not begun, so that it cannot start one after the mode
    // changes.
    FPressItem = nullptr;
    FPressBar = nullptr;
    for (QToolBar* b : FBars) b->setAcceptDrops(value);
}

// Modified is set only when the bar really held the item.
void TBarManager::Unlink(QToolBar* bar, TBarItem& item) {
    if (!bar || !item.Action || !bar->actions().contains(item.Action)) return;
    bar->removeAction(item.Action);
    Modified = true;
}

// Puts the item at the drop point. Returns false only when the target cannot take it; a drop that
// changes nothing still counts as done. A null source means there is no bar to take it from.
bool TBarManager::DropItem(TBarItem& item, QToolBar* from, QToolBar* to, const QPoint& pos) {
    if (!to || !item.Action || BarTag(to) != 1 || std::find(FBars.begin(), FBars.end(), to) == FBars.end())
        return false;
    // Null when the point is on no button, which makes insertAction append at the end.
    QAction* before = to->actionAt(pos);
    if (before == item.Action) return true;
    if (before) {
        const QList<QAction*> acts = to->actions();
        const QWidget* w = to->widgetForAction(before);
        const bool vertical = to->orientation() == Qt::Vertical;
        // The half of the button decides: for one covering x 0 to 23 the centre is 11, so a drop
        // at 15 goes after it and one at 8 before it.
        const bool past = w && (vertical ? pos.y() > w->geometry().center().y() : pos.x() > w->geometry().center().x());
        if (past) {
            const qsizetype at = acts.indexOf(before);
            before = at + 1 < acts.size() ? acts[at + 1] : nullptr;
        }
    }
    if (from && from != to) from->removeAction(item.Action);
    // In a bar A, B, C, dragging B onto the far half of A makes B its own successor: it is already
    // in place.
    if (before == item.Action) return true;
    to->insertAction(before, item.Action);
    Modified = true;
    return true;
}

void TBarManager::StartDrag(TBarItem& item, QToolBar* from) {
    auto* mime = new QMimeData();
    // The payload is the item's name, a line break and the source bar's name, which is empty
    // without a source; the Drop case splits it again.
    mime->setData(DragMimeType,
                  (QString::fromStdString(item.Name) + "\n" + (from ? from->objectName() : QString())).toUtf8());
    auto* drag = new QDrag(from ? static_cast<QObject*>(from) : &FWindow);
    drag->setMimeData(mime);
    if (!item.Action->icon().isNull()) drag->setPixmap(item.Action->icon().pixmap(16, 16));
    // Dropped on no bar: a button taken from a bar leaves it.
    if (drag->exec(Qt::MoveAction | Qt::CopyAction) == Qt::IgnoreAction && from) Unlink(from, item);
}

// Returning true swallows the event, false lets it go on to the widget.
bool TBarManager::CustomizeEvent(QObject* watched, QEvent* event) {
    if (!FCustomizing || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* bar = qobject_cast<QToolBar*>(w->parentWidget());
            // Only tool buttons lying directly in one of this manager's bars are caught; other
            // controls hosted in a bar keep working.
            if (!qobject_cast<QToolButton*>(w) || !bar || std::find(FBars.begin(), FBars.end(), bar) == FBars.end())
                return false;
            auto* me = static_cast<QMouseEvent*>(event);
            FPressItem = nullptr;
            FPressBar = nullptr;
            if (me->button() == Qt::LeftButton && BarTag(bar) == 1) {
                // The event is in the button's coordinates, while actionAt expects the bar's.
                const QPoint at = w->mapTo(bar, me->position().toPoint());
                if (TBarItem* item = ItemOf(bar->actionAt(at))) {
                    FPressItem = item;
                    FPressBar = bar;
                    FPressX = me->globalPosition().toPoint().x();
                    FPressY = me->globalPosition().toPoint().y();
                }
            }
            return true;  // no click while customizing
        }
        case QEvent::MouseMove: {
            if (!FPressItem) return false;
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint d = me->globalPosition().toPoint() - QPoint(FPressX, FPressY);
            // Small movements are swallowed until the platform's drag distance is reached, so a
            // shaky press does not start a drag.
            if (!(me->buttons() & Qt::LeftButton) || d.manhattanLength() < QApplication::startDragDistance())
                return true;
            TBarItem* item = FPressItem;
            QToolBar* bar = FPressBar;
            // Cleared before StartDrag, because exec runs its own event loop and events arriving
            // meanwhile pass through this filter.
            FPressItem = nullptr;
            FPressBar = nullptr;
            StartDrag(*item, bar);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* bar = qobject_cast<QToolBar*>(w->parentWidget());
            const bool ours =
                qobject_cast<QToolButton*>(w) && bar && std::find(FBars.begin(), FBars.end(), bar) != FBars.end();
            FPressItem = nullptr;
            FPressBar = nullptr;
            return ours;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* bar = qobject_cast<QToolBar*>(w);
            // The cast holds for both cases, since QDragEnterEvent derives from QDragMoveEvent.
            auto* de = static_cast<QDragMoveEvent*>(event);
            if (!bar || !de->mimeData()->hasFormat(DragMimeType)) return false;
            if (BarTag(bar) == 1) {
                de->setDropAction(Qt::MoveAction);
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* bar = qobject_cast<QToolBar*>(w);
            auto* de = static_cast<QDropEvent*>(event);
            if (!bar || !de->mimeData()->hasFormat(DragMimeType)) return false;
            // value() gives an empty string for a missing part, so a payload without a line break
            // means no source bar.
            const QStringList parts = QString::fromUtf8(de->mimeData()->data(DragMimeType)).split('\n');
            TBarItem* item = ItemByName(parts.value(0).toStdString());
            QToolBar* from = parts.value(1).isEmpty() ? nullptr : BarByName(parts.value(1).toStdString());
            if (item && DropItem(*item, from, bar, de->position().toPoint())) {
                // Accepting as a move makes exec in StartDrag return something other than
                // IgnoreAction, so the button just placed is not unlinked there.
                de->setDropAction(Qt::MoveAction);
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace cvp
