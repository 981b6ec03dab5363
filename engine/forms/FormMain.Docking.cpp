// The main window's view-window items (the windows menu, the bar "Видовые окна", the buttons that
// follow the application's view list) and its dock panels: the tool windows of running commands
// and the dockable tool windows, floating first, docked on the left or right of the views, tabbed
// when dropped onto each other.
#include "engine/forms/FormMain.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PCommand.h"
#include "engine/forms/BarManager.h"
#include "engine/views/AppChildForm.h"
#include "infrastructure/uloc.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <array>
#include <cmath>

namespace cvp {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A dock panel whose close hides the application's dockable tool window of the panel's name.
class TDockPanel final : public QDockWidget {
public:
    // The object name is the panel's key: DockPanel() finds the panel by it, and the OnClose
    // handler reads it back to tell the application which form to hide.
    TDockPanel(const std::string& name, QWidget* parent) : QDockWidget(parent) { setObjectName(Q(name)); }
    std::function<void(TDockPanel&)> OnClose;

protected:
    void closeEvent(QCloseEvent* e) override {
        QDockWidget::closeEvent(e);
        // Only an accepted close reaches OnClose. Hiding the panel from code sends no close event,
        // so RemoveUserPanel() does not come through here.
        if (e->isAccepted() && OnClose) OnClose(*this);
    }
};

constexpr const char* UserPanelName = "dockuserpanel";

}  // namespace

// The menu item "mnWindows" must exist before this runs. The names given here are keys:
// UpdateViewButtons(), ViewsToolbarClick() and FillViewWindowsList() look the items up by the same
// strings, so a name has to change in both places.
void TMainform::BuildViewItems() {
    TBarManager& bm = *FBarManager;
    TBarItem& windows = *bm.ItemByName("mnWindows");
    TBarItem& vis = bm.AddSubItem("bsiViewsVisibility", "Вкл. / Выкл.", 2);
    bm.Link(windows, vis);
    QToolBar* bar = bm.BarByName("barViewWindows");
    // These eight buttons are permanent and numbered from 1, while the application's views count
    // from 0: view index 0 belongs to bbtnView1. Views from index 8 on get their items in
    // UpdateViewButtons().
    for (int i = 1; i <= 8; ++i) {
        TBarItem& b =
            bm.AddCheckButton("bbtnView" + std::to_string(i), "Вкл./Выкл. видимость окна " + std::to_string(i),
                              "ViewWindow Visibility " + std::to_string(i), "Окна", 0);
        bm.SetGlyphs(b, ViewButtonIcon(QString::number(i)), QIcon());
        bm.Link(vis, b);
        bm.Link(bar, b);
    }
    TBarItem& del = bm.AddSubItem("bsiViewsDelete", "Удалить вид", 2);
    bm.Link(windows, del);
    bm.Link(windows, bm.AddButton("bbtnCreate2D", "Создать 2D-вид", "ViewWindow Create 2D", "Окна"), true);
    bm.Link(windows, bm.AddButton("bbtnCreate3D", "Создать 3D-вид", "ViewWindow Create 3D", "Окна"));
    bool first = true;
    for (const auto& [name, caption, cmd, letter] : std::initializer_list<std::array<const char*, 4>>{
             {"bbtnArrangeVertical", "Выстроить окна по вертикали", "ViewWindow Arrange Vertical", "="},
             {"bbtnArrangeHorizontal", "Выстроить окна по горизонтали", "ViewWindow Arrange Horizontal", "||"},
             {"bbtnArrangeCascade", "Выстроить окна каскадом", "ViewWindow Arrange Cascade", "//"},
             {"bbtnArrangeTile", "Замостить окнами рабочую область", "ViewWindow Arrange Tile", "#"}}) {
        TBarItem& b = bm.AddButton(name, caption, cmd, "Окна");
        bm.SetGlyphs(b, ViewButtonIcon(QString::fromUtf8(letter)), QIcon());
        bm.Link(windows, b, first);
        bm.Link(bar, b, first);
        first = false;
    }
    // The views' button bars: on or off, and on which side.
    TBarItem& tb =
        bm.AddCheckButton("bbtnViewsToolbar", "Вкл./Выкл. панели кнопок видовых окон", "ViewWindow Toolbar", "Окна", 0);
    tb.SetDown(true);
    FViewsToolbarLocation = new QMenu(this);
    FViewsToolbarLocation->setObjectName("pmnViewsToolbarsLocation");
    // An action group is exclusive by default, so pressing one side releases the other three.
    auto* sides = new QActionGroup(this);
    for (const auto& [name, caption, cmd] : std::initializer_list<std::array<const char*, 3>>{
             {"bbtnViewsToolbarTop", "Вверху", "ViewWindow Toolbar Top"},
             {"bbtnViewsToolbarBottom", "Внизу", "ViewWindow Toolbar Bottom"},
             {"bbtnViewsToolbarLeft", "Слева", "ViewWindow Toolbar Left"},
             {"bbtnViewsToolbarRight", "Справа", "ViewWindow Toolbar Right"}}) {
        TBarItem& b = bm.AddCheckButton(name, caption, cmd, "Окна", 0);
        sides->addAction(b.Action);
        FViewsToolbarLocation->addAction(b.Action);
    }
    // One side starts pressed so that ViewsToolbarClick() finds a side to send when the bars are
    // switched on; with none pressed it would send nothing.
    bm.ItemByName("bbtnViewsToolbarBottom")->SetDown(true);
    tb.Action->setMenu(FViewsToolbarLocation);
    tb.OnClick = [this](TBarItem&) { ViewsToolbarClick(); };
    bm.Link(windows, tb, true);
    TBarItem& sb =
        bm.AddCheckButton("bbtnViewsScrollbars", "Вкл./Выкл. полосы прокрутки окон", "ViewWindow Scrollbar", "Окна", 0);
    // The button's new state becomes the end of the command text, " On" or " Off", so one item
    // gives two commands.
    sb.OnClick = [this](TBarItem& item) { OnItemClick(item.Description + (item.Down() ? " On" : " Off")); };
    bm.Link(windows, sb);
    TBarItem& list = bm.AddSubItem("bliViewWindows", "Список окон", 2);
    bm.Link(windows, list, true);
    // Filled at each opening, so captions, visibility and focus are current without anyone having
    // to keep the list up to date.
    connect(list.Menu, &QMenu::aboutToShow, this, [this] { FillViewWindowsList(); });
}

QIcon TMainform::ViewButtonIcon(const QString& text) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(220, 232, 245));
    p.drawRect(QRectF(3, 5, 26, 22));
    QFont f = p.font();
    f.setBold(true);
    // A single character is drawn at 16 pixels; a longer text such as "||" gets 12 to fit the
    // frame.
    f.setPixelSize(text.size() > 1 ? 12 : 16);
    p.setFont(f);
    p.drawText(QRect(0, 4, 32, 24), Qt::AlignCenter, text);
    return QIcon(pm);
}

// Switching the bars on has no command of its own: the description of the pressed side is sent
// instead. Switching them off sends the button's description with " Off".
void TMainform::ViewsToolbarClick() {
    TBarManager& bm = *FBarManager;
    TBarItem& tb = *bm.ItemByName("bbtnViewsToolbar");
    if (!tb.Down()) {
        // The action does not own the menu, whose parent is the window, so it survives being taken
        // off and can be set again below.
        tb.Action->setMenu(nullptr);
        OnItemClick(tb.Description + " Off");
        return;
    }
    tb.Action->setMenu(FViewsToolbarLocation);
    for (const char* n :
         {"bbtnViewsToolbarTop", "bbtnViewsToolbarBottom", "bbtnViewsToolbarLeft", "bbtnViewsToolbarRight"})
        if (TBarItem* b = bm.ItemByName(n); b && b->Down()) {
            OnItemClick(b->Description);
            return;
        }
}

void TMainform::FillViewWindowsList() {
    TBarItem& list = *FBarManager->ItemByName("bliViewWindows");
    // Cleared before the application is checked, so without an application the list is empty
    // rather than stale.
    list.Menu->clear();
    if (!FApp) return;
    for (IView* v : FApp->ViewsInUse()) {
        if (!v->IsVisible()) continue;
        QAction* a = list.Menu->addAction(Q(v->Caption()));
        auto* w = dynamic_cast<QWidget*>(v);
        a->setCheckable(true);
        // The view that holds the keyboard focus is checked. A view that is not a widget gives
        // null here: its entry stays unchecked and does nothing when chosen.
        a->setChecked(w && w->isAncestorOf(QApplication::focusWidget()));
        connect(a, &QAction::triggered, this, [w] {
            if (!w) return;
            w->show();
            w->raise();
        });
    }
}

// Brings the view items in line with the application's list: the items added by the previous call
// go, the eight fixed buttons take the state of their views, and later views get new items.
void TMainform::UpdateViewButtons() {
    if (!FApp) return;
    TBarManager& bm = *FBarManager;
    const QIcon glyph = CommandImage ? CommandImage("VIEWWINDOW") : QIcon();
    const QIcon large = CommandImage ? CommandImage("VIEWWINDOW_B") : QIcon();
    // The items are handed back before the list is cleared; otherwise each call would add the
    // later views to the menus once more.
    for (TBarItem* b : FExtraViewButtons) bm.DeleteItem(b);
    FExtraViewButtons.clear();
    for (int i = 0; i < 8; ++i) {
        IView* v = FApp->GetViewByIndex(i);
        // An index without a view leaves its button up, as a hidden view does.
        bm.ItemByName("bbtnView" + std::to_string(i + 1))->SetDown(v && v->IsVisible());
    }
    TBarItem& vis = *bm.ItemByName("bsiViewsVisibility");
    TBarItem& del = *bm.ItemByName("bsiViewsDelete");
    // With ten views, indexes 8 and 9 each get a visibility button and a delete button, so
    // FExtraViewButtons ends with four entries.
    for (std::int32_t i = 8; i < FApp->ViewsCount(); ++i) {
        IView* v = FApp->GetViewByIndex(i);
        // The commands carry the view's id, not its index in the list.
        const std::string id = std::to_string(v->ViewId());
        std::string caption = LocStrings().L("Вид") + " " + id;
        if (v->Kind() == TViewKind::View2D) caption += " (2D)";
        TBarItem& b =
            bm.AddCheckButton(bm.UniqueName("bbtnViewItem"), caption, "ViewWindow Visibility " + id, "Видовые окна", 2);
        bm.SetGlyphs(b, glyph, large);
        b.SetDown(v->IsVisible());
        bm.Link(vis, b);
        TBarItem& d =
            bm.AddButton(bm.UniqueName("bbtnViewDelete"), caption, "ViewWindow Delete " + id, "Видовые окна", 2);
        bm.SetGlyphs(d, glyph, large);
        bm.Link(del, d);
        FExtraViewButtons.push_back(&b);
        FExtraViewButtons.push_back(&d);
    }
}

QDockWidget* TMainform::DockPanel(const std::string& name) const {
    for (QDockWidget* d : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (d->objectName().toStdString() == name) return d;
    return nullptr;
}

// Makes the named panel or reuses it. A form that is itself a widget goes straight into the panel;
// any other form is a model shown through MakeUserFormView(). With a null form a view left from an
// earlier model is dropped, as its key cannot match 0.
void TMainform::AddUserPanel(const std::string& name, const std::string& caption, TUserForm* form, bool show) {
    QDockWidget* dock = DockPanel(name);
    const bool made = !dock;
    if (made) {
        auto* d = new TDockPanel(name, this);
        d->OnClose = [this](TDockPanel& p) {
            if (FApp) FApp->HideDockableForm(p.objectName().toStdString());
        };
        // Connected before the panel is placed, so the setFloating(true) that floats a new panel
        // below already runs DockingEnded().
        connect(d, &QDockWidget::dockLocationChanged, this, [this] { DockingEnded(); });
        connect(d, &QDockWidget::topLevelChanged, this, [this] { DockingEnded(); });
        d->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        // Hidden first, so the panel does not show up docked on the right before it is floated and
        // centred.
        d->hide();
        addDockWidget(Qt::RightDockWidgetArea, d);
        dock = d;
    }
    dock->setWindowTitle(Q(caption));
    // Used when there is no widget to measure; the panel's minimum size hint then raises the
    // height of 5.
    QSize size(200, 5);
    QWidget* w = dynamic_cast<QWidget*>(form);
    // A panel kept as a model is shown through its registered view, made anew for a new model.
    const auto modelKey = static_cast<qulonglong>(reinterpret_cast<quintptr>(form));
    QWidget* current = dock->widget();
    const bool currentIsView = current && current->property(UserFormViewModel).isValid();
    // A view goes when a real widget takes its place or the model is another one. The same model
    // shown again keeps its view, along with whatever state that view holds.
    if (currentIsView && (w || current->property(UserFormViewModel).toULongLong() != modelKey)) {
        DropUserFormView(*dock);
        current = nullptr;
    }
    if (!w && form) {
        if (current && current->property(UserFormViewModel).toULongLong() == modelKey) {
            w = current;
        } else if ((w = MakeUserFormView(*form, dock))) {
            // The property both names the model and marks the widget as a view. DropUserFormView()
            // deletes only marked widgets, so a form placed directly is left alone.
            w->setProperty(UserFormViewModel, modelKey);
        }
    }
    if (w) {
        if (dock->widget() != w) dock->setWidget(w);
        const QSize min = w->minimumSize();
        // The minimum size counts only when both sides are set: a minimum of 300 by 0 falls back
        // to the widget's present size.
        size = min.width() > 0 && min.height() > 0 ? min : w->size();
    }
    // The command panel cannot be closed, only hidden with its command.
    if (name == UserPanelName)
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    else
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    // A reused panel skips this and stays where the user put it.
    if (made) {
        // A new panel floats in the middle of the screen.
        dock->setFloating(true);
        // The form gets its size; the panel adds its caption around it.
        dock->resize(size.expandedTo(dock->minimumSizeHint()));
        // The screen's own offset is added so that the panel lands on the window's screen. On a
        // screen 1920 wide starting at 0, a panel 300 wide goes to x = 810.
        const QRect scr = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
        dock->move(scr.x() + static_cast<int>(std::lround((scr.width() - dock->width()) / 2.0)),
                   scr.y() + static_cast<int>(std::lround((scr.height() - dock->height()) / 2.0)));
    }
    if (show) {
        // A form that was hidden explicitly would stay hidden when only its panel is shown.
        if (w) w->show();
        dock->show();
    } else {
        dock->hide();
    }
}

// The panel itself stays as a hidden child, so the next AddUserPanel() with this name finds it
// again in its old place.
void TMainform::RemoveUserPanel(const std::string& name) {
    if (QDockWidget* d = DockPanel(name)) {
        d->hide();
        DropUserFormView(*d);
    }
}

void TMainform::DropUserFormView(QDockWidget& dock) {
    QWidget* view = dock.widget();
    if (!view || !view->property(UserFormViewModel).isValid()) return;
    dock.setWidget(nullptr);
    view->hide();
    // Deleted later, because the call may come from one of the view's own handlers, which must be
    // able to return first.
    view->deleteLater();
}

// Runs when a panel changes its side or starts or stops floating. A tvi of 0 or more is the index
// of a view to maximize again; -1 means there is none.
void TMainform::DockingEnded() {
    if (!FApp) return;
    if (tvi >= 0) {
        if (auto* w = dynamic_cast<QWidget*>(FApp->GetViewByIndex(tvi))) {
            // Asking for a state the window already has changes nothing, so it leaves the
            // maximized state before entering it again.
            w->showNormal();
            w->showMaximized();
        }
        // Reset even when the view was not found, so that a further signal from the same move does
        // not repeat the step.
        tvi = -1;
    }
    DockingLayoutChanged();
}

}  // namespace cvp
