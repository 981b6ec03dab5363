// The main window's view-window items (the windows menu, the bar "Видовые окна", the buttons that
// follow the application's view list) and its dock panels: the tool windows of running commands
// and the dockable tool windows, floating first, docked on the left or right of the views, tabbed
// when dropped onto each other.
#include "engine/forms/main/FormMain.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PCommand.h"
#include "engine/forms/main/BarManager.h"
#include "engine/views/AppChildForm.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace cvp {

namespace {

// The caption of a dock panel: its title, and the buttons to pin it to automatic hiding (docked
// only), to float or dock it, and to close it (when it may be closed). Presses it does not handle
// go to the panel, which drags and docks as usual.
class TDockTitle final : public QWidget {
public:
    explicit TDockTitle(QDockWidget& dock) : QWidget(&dock) {
        setObjectName("DockTitle");
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(4, 1, 1, 1);
        lay->setSpacing(1);
        Caption = new QLabel(dock.windowTitle(), this);
        Caption->setObjectName("DockCaption");
        lay->addWidget(Caption, 1);
        const auto button = [&](const char* name, const char* hint, const char* text) {
            auto* b = new QToolButton(this);
            b->setObjectName(name);
            b->setToolTip(QString::fromUtf8(hint));
            b->setText(QString::fromUtf8(text));
            b->setAutoRaise(true);
            b->setFixedSize(16, 16);
            lay->addWidget(b);
            return b;
        };
        Pin = button("btnAutoHide", "Автоматически скрывать", "⊣");
        Pin->setCheckable(true);
        Float = button("btnFloat", "Открепить", "❐");
        Close = button("btnClose", "Закрыть", "✕");
        connect(&dock, &QDockWidget::windowTitleChanged, Caption, &QLabel::setText);
        connect(Float, &QToolButton::clicked, &dock, [&dock] { dock.setFloating(!dock.isFloating()); });
        connect(Close, &QToolButton::clicked, &dock, [&dock] { dock.close(); });
        const auto follow = [this, &dock] {
            Pin->setVisible(!dock.isFloating());
            Close->setVisible(dock.features() & QDockWidget::DockWidgetClosable);
        };
        connect(&dock, &QDockWidget::topLevelChanged, this, follow);
        connect(&dock, &QDockWidget::featuresChanged, this, follow);
        follow();
    }
    QLabel* Caption;
    QToolButton *Pin, *Float, *Close;
};

// A dock panel whose close hides the application's dockable tool window of the panel's name.
class TDockPanel final : public QDockWidget {
public:
    TDockPanel(const std::string& name, QWidget* parent) : QDockWidget(parent) {
        setObjectName(Q(name));
        Title = new TDockTitle(*this);
        setTitleBarWidget(Title);
    }
    std::function<void(TDockPanel&)> OnClose;
    TDockTitle* Title;

protected:
    void closeEvent(QCloseEvent* e) override {
        QDockWidget::closeEvent(e);
        if (e->isAccepted() && OnClose) OnClose(*this);
    }
};

// The text of an auto-hide tab, written upwards.
QIcon VerticalText(const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text) + 8, h = fm.height() + 2;
    QPixmap pm(h, w);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(font);
    p.translate(0, w);
    p.rotate(-90);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    return QIcon(pm);
}

constexpr int AutoHideDelay = 50;

constexpr const char* UserPanelName = "dockuserpanel";

// Marks a panel made floating that has not been shown yet: it is placed when first shown.
constexpr const char* UnplacedPanel = "cvpUnplaced";

// Pixels between a new floating panel and the one it is put beside.
constexpr int FloatingPanelGap = 4;

}  // namespace

QRect FloatingPanelPlace(const QRect& scr, const QSize& size, const std::vector<QRect>& shown, int gap, int step) {
    const QRect centred(QPoint(scr.x() + static_cast<int>(std::lround((scr.width() - size.width()) / 2.0)),
                               scr.y() + static_cast<int>(std::lround((scr.height() - size.height()) / 2.0))),
                        size);
    // Covers none of them, each grown by the margin.
    const auto coversNone = [&](const QRect& r, int margin) {
        return std::none_of(shown.begin(), shown.end(),
                            [&](const QRect& o) { return o.adjusted(-margin, -margin, margin, margin).intersects(r); });
    };
    if (coversNone(centred, 0)) return centred;
    // Moved onto the screen where it reaches beyond an edge (the left and top edges win).
    const auto ontoScreen = [&](QRect r) {
        if (r.right() > scr.right()) r.moveRight(scr.right());
        if (r.bottom() > scr.bottom()) r.moveBottom(scr.bottom());
        if (r.left() < scr.left()) r.moveLeft(scr.left());
        if (r.top() < scr.top()) r.moveTop(scr.top());
        return r;
    };
    const auto distance = [&](const QRect& r) {
        const QPoint d = r.center() - centred.center();
        return static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
    };
    std::optional<QRect> best;
    for (const QRect& o : shown) {
        const std::array<QPoint, 4> beside{
            QPoint(o.right() + 1 + gap, o.top()), QPoint(o.left() - gap - size.width(), o.top()),
            QPoint(o.left(), o.bottom() + 1 + gap), QPoint(o.left(), o.top() - gap - size.height())};
        for (const QPoint& at : beside) {
            const QRect r = ontoScreen(QRect(at, size));
            if (!scr.contains(r) || !coversNone(r, gap)) continue;
            if (!best || distance(r) < distance(*best)) best = r;
        }
    }
    if (best) return *best;
    // Cascaded on the last one that leaves room for it, else over the screen's top left.
    for (auto o = shown.rbegin(); o != shown.rend(); ++o)
        if (const QRect r(o->topLeft() + QPoint(step, step), size); scr.contains(r)) return r;
    return ontoScreen(QRect(scr.topLeft(), size));
}

void TMainform::BuildViewItems() {
    TBarManager& bm = *FBarManager;
    TBarItem& windows = *bm.ItemByName("mnWindows");
    TBarItem& vis = bm.AddSubItem("bsiViewsVisibility", "Вкл. / Выкл.", 2);
    bm.Link(windows, vis);
    QToolBar* bar = bm.BarByName("barViewWindows");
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
    bm.ItemByName("bbtnViewsToolbarBottom")->SetDown(true);
    tb.Action->setMenu(FViewsToolbarLocation);
    tb.OnClick = [this](TBarItem&) { ViewsToolbarClick(); };
    bm.Link(windows, tb, true);
    TBarItem& sb =
        bm.AddCheckButton("bbtnViewsScrollbars", "Вкл./Выкл. полосы прокрутки окон", "ViewWindow Scrollbar", "Окна", 0);
    sb.OnClick = [this](TBarItem& item) { OnItemClick(item.Description + (item.Down() ? " On" : " Off")); };
    bm.Link(windows, sb);
    TBarItem& list = bm.AddSubItem("bliViewWindows", "Список окон", 2);
    bm.Link(windows, list, true);
    connect(list.Menu, &QMenu::aboutToShow, this, [this] { FillViewWindowsList(); });
    // A view is active from when it gets the focus until another view gets it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QWidget* w = now; w; w = w->parentWidget())
            if (auto* v = dynamic_cast<IView*>(w)) {
                FActiveViewId = v->ViewId();
                return;
            }
    });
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
    f.setPixelSize(text.size() > 1 ? 12 : 16);
    p.setFont(f);
    p.drawText(QRect(0, 4, 32, 24), Qt::AlignCenter, text);
    return QIcon(pm);
}

void TMainform::ViewsToolbarClick() {
    TBarManager& bm = *FBarManager;
    TBarItem& tb = *bm.ItemByName("bbtnViewsToolbar");
    if (!tb.Down()) {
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
    list.Menu->clear();
    if (!FApp) return;
    for (IView* v : FApp->ViewsInUse()) {
        if (!v->IsVisible()) continue;
        QAction* a = list.Menu->addAction(Q(v->Caption()));
        a->setCheckable(true);
        a->setChecked(v->ViewId() == FActiveViewId);
        const std::int32_t id = v->ViewId();
        connect(a, &QAction::triggered, this, [this, id] {
            IView* view = FApp ? FApp->GetView(id) : nullptr;
            auto* w = dynamic_cast<QWidget*>(view);
            if (!w) return;
            w->show();
            w->raise();
            w->setFocus(Qt::OtherFocusReason);
            FActiveViewId = id;
        });
    }
}

void TMainform::UpdateViewButtons() {
    if (!FApp) return;
    TBarManager& bm = *FBarManager;
    const QIcon glyph = CommandImage ? CommandImage("VIEWWINDOW") : QIcon();
    const QIcon large = CommandImage ? CommandImage("VIEWWINDOW_B") : QIcon();
    for (TBarItem* b : FExtraViewButtons) bm.DeleteItem(b);
    FExtraViewButtons.clear();
    for (int i = 0; i < 8; ++i) {
        IView* v = FApp->GetViewByIndex(i);
        bm.ItemByName("bbtnView" + std::to_string(i + 1))->SetDown(v && v->IsVisible());
    }
    TBarItem& vis = *bm.ItemByName("bsiViewsVisibility");
    TBarItem& del = *bm.ItemByName("bsiViewsDelete");
    for (std::int32_t i = 8; i < FApp->ViewsCount(); ++i) {
        IView* v = FApp->GetViewByIndex(i);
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

void TMainform::AddUserPanel(const std::string& name, const std::string& caption, TUserForm* form, bool show) {
    QDockWidget* dock = DockPanel(name);
    const bool made = !dock;
    bool restored = false;
    if (made) {
        auto* d = new TDockPanel(name, this);
        d->OnClose = [this](TDockPanel& p) {
            SetAutoHideTabVisible(p.objectName().toStdString(), false);
            if (FApp) FApp->HideDockableForm(p.objectName().toStdString());
        };
        connect(d->Title->Pin, &QToolButton::clicked, this,
                [this, d](bool on) { SetDockAutoHide(d->objectName().toStdString(), on); });
        connect(d, &QDockWidget::dockLocationChanged, this, [this] { DockingEnded(); });
        connect(d, &QDockWidget::topLevelChanged, this, [this] { DockingEnded(); });
        d->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        d->hide();
        // A panel that a loaded desktop placed goes where the desktop had it.
        restored = restoreDockWidget(d);
        if (!restored) addDockWidget(Qt::RightDockWidgetArea, d);
        dock = d;
    }
    dock->setWindowTitle(Q(caption));
    QSize size(200, 5);
    QWidget* w = dynamic_cast<QWidget*>(form);
    // A panel kept as a model is shown through its registered view, made anew for a new model (known
    // by its serial: a later model can take a freed one's address).
    const qulonglong modelKey = form ? form->Serial() : 0;
    QWidget* current = dock->widget();
    const bool currentIsView = current && current->property(UserFormViewModel).isValid();
    if (currentIsView && (w || current->property(UserFormViewModel).toULongLong() != modelKey)) {
        DropUserFormView(*dock);
        current = nullptr;
    }
    if (!w && form) {
        if (current && current->property(UserFormViewModel).toULongLong() == modelKey) {
            w = current;
        } else if ((w = MakeUserFormView(*form, dock))) {
            w->setProperty(UserFormViewModel, modelKey);
        }
    }
    if (w) {
        if (dock->widget() != w) dock->setWidget(w);
        // At least what the form's layout asks for, so that it opens with its content whole.
        const QSize min = w->minimumSize();
        size = min.width() > 0 && min.height() > 0 ? min : w->size();
        if (w->sizeHint().isValid()) size = size.expandedTo(w->sizeHint());
    }
    // The command panel cannot be closed, only hidden with its command.
    if (name == UserPanelName)
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    else
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    if (made && !restored) {
        // A new panel floats; it is placed when first shown, among the panels floating then.
        dock->setFloating(true);
        // The form gets its size; the panel adds its caption around it.
        dock->resize(size.expandedTo(dock->sizeHint()).expandedTo(dock->minimumSizeHint()));
        dock->setProperty(UnplacedPanel, true);
    } else if (name == UserPanelName && w && dock->isFloating()) {
        // A command panel takes its own form's size, not that of the form it replaces.
        w->adjustSize();
        dock->resize(size.expandedTo(dock->sizeHint()).expandedTo(dock->minimumSizeHint()));
    }
    if (w) w->show();
    if (name == UserPanelName) {
        // The command panel shows while the command's form shows a control (without a form, what
        // the panel still holds is the form of the command it replaces).
        FUserPanelContent = show && form ? dock->widget() : nullptr;
        if (show && !ShowsControls(FUserPanelContent)) show = false;
    } else if (!dock->widget()) {
        show = false;
    }
    ShowDock(*dock, name, show);
}

bool TMainform::ShowsControls(const QWidget* content) {
    if (!content) return false;
    bool controls = false;
    for (const QObject* o : content->children())
        if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow()) {
            if (c->isVisibleTo(content)) return true;
            controls = true;
        }
    // A form without controls of its own shows itself.
    return !controls;
}

void TMainform::FollowUserPanelContent() {
    QDockWidget* dock = DockPanel(UserPanelName);
    if (!dock || !FUserPanelContent || dock->widget() != FUserPanelContent) return;
    const QToolButton* tab = DockAutoHidden(UserPanelName) ? AutoHideTab(UserPanelName) : nullptr;
    const bool shown = tab ? !tab->isHidden() : dock->isVisible();
    const bool wanted = ShowsControls(FUserPanelContent);
    if (shown != wanted) ShowDock(*dock, UserPanelName, wanted);
}

void TMainform::ShowDock(QDockWidget& dock, const std::string& name, bool show) {
    if (show) {
        if (dock.property(UnplacedPanel).toBool()) {
            dock.setProperty(UnplacedPanel, QVariant());
            if (dock.isFloating()) PlaceFloatingPanel(dock);
        }
        // An automatically hidden panel shows its tab.
        if (DockAutoHidden(name))
            SetAutoHideTabVisible(name, true);
        else
            dock.show();
        return;
    }
    // A panel that goes with the focus in it gives the focus back to the drawing.
    if (QWidget* f = QApplication::focusWidget(); f && (f == &dock || dock.isAncestorOf(f))) FocusToSink();
    dock.hide();
    SetAutoHideTabVisible(name, false);
}

void TMainform::PlaceFloatingPanel(QDockWidget& dock) {
    std::vector<QRect> shown;
    for (QDockWidget* d : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (d != &dock && d->isFloating() && d->isVisible()) shown.push_back(d->frameGeometry());
    const QRect scr = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    // A cascaded panel leaves the caption of the one under it in sight.
    const QWidget* title = dock.titleBarWidget();
    const int step = (title ? title->sizeHint().height() : 0) + FloatingPanelGap;
    dock.move(FloatingPanelPlace(scr, dock.size(), shown, FloatingPanelGap, step).topLeft());
}

bool TMainform::DockAutoHidden(const std::string& name) const {
    return std::any_of(FAutoHidden.begin(), FAutoHidden.end(), [&](const auto& a) { return a.first == name; });
}

QToolButton* TMainform::AutoHideTab(const std::string& name) const {
    for (QToolBar* strip : FAutoHideStrips)
        if (strip)
            if (auto* tab = strip->findChild<QToolButton*>(Q("autohide_" + name))) return tab;
    return nullptr;
}

void TMainform::DropAutoHideTab(const std::string& name) {
    for (QToolBar* strip : FAutoHideStrips) {
        if (!strip) continue;
        for (QAction* a : strip->actions())
            if (a->objectName() == Q("autohide_" + name)) {
                strip->removeAction(a);
                delete a;
            }
        if (strip->actions().isEmpty()) strip->hide();
    }
}

void TMainform::SetDockAutoHide(const std::string& name, bool value) {
    auto* dock = dynamic_cast<TDockPanel*>(DockPanel(name));
    if (!dock || value == DockAutoHidden(name)) return;
    if (!value) {
        // Every panel that was hidden with it.
        int group = -1;
        for (const auto& a : FAutoHidden)
            if (a.first == name) group = a.second;
        std::vector<std::string> names;
        for (const auto& a : FAutoHidden)
            if (a.second == group) names.push_back(a.first);
        for (const std::string& n : names) {
            QDockWidget* d = DockPanel(n);
            std::erase_if(FAutoHidden, [&](const auto& a) { return a.first == n; });
            DropAutoHideTab(n);
            if (!d) continue;
            if (auto* p = dynamic_cast<TDockPanel*>(d)) p->Title->Pin->setChecked(false);
            if (d == FAutoShown) FAutoShown = nullptr;
            d->show();
        }
        return;
    }
    if (dock->isFloating()) {
        dock->Title->Pin->setChecked(false);
        return;
    }
    // A panel docked on the left hides to the left, any other to the right.
    const int side = dockWidgetArea(dock) == Qt::LeftDockWidgetArea ? 0 : 1;
    QToolBar*& strip = FAutoHideStrips[side];
    if (!strip) {
        strip = new QToolBar(this);
        strip->setObjectName(side == 0 ? "AutoHideLeft" : "AutoHideRight");
        strip->setMovable(false);
        strip->setFloatable(false);
        strip->setIconSize(QSize(16, 120));
        addToolBar(side == 0 ? Qt::LeftToolBarArea : Qt::RightToolBarArea, strip);
    }
    if (!FAutoHideTimer) {
        FAutoHideTimer = new QTimer(this);
        FAutoHideTimer->setObjectName("tmAutoHide");  // runs while a tab's hover or a shown panel is watched
        FAutoHideTimer->setInterval(AutoHideDelay);
        connect(FAutoHideTimer, &QTimer::timeout, this, [this] { AutoHideTick(); });
    }
    // The panel with those tabbed with it.
    std::vector<QDockWidget*> group{dock};
    for (QDockWidget* d : tabifiedDockWidgets(dock)) group.push_back(d);
    int id = 0;
    for (const auto& a : FAutoHidden) id = std::max(id, a.second + 1);
    for (QDockWidget* d : group) {
        const std::string n = d->objectName().toStdString();
        if (DockAutoHidden(n)) continue;
        FAutoHidden.emplace_back(n, id);
        auto* tab = new QToolButton(strip);
        tab->setObjectName(Q("autohide_" + n));
        tab->setToolTip(d->windowTitle());
        tab->setIcon(VerticalText(d->windowTitle(), font()));
        tab->setIconSize(tab->icon().availableSizes().value(0, QSize(16, 60)));
        tab->setAutoRaise(true);
        connect(tab, &QToolButton::clicked, this, [this, d] { ShowAutoHidden(d); });
        QAction* a = strip->addWidget(tab);
        a->setObjectName(tab->objectName());
        a->setVisible(d->isVisible() || d == FAutoShown);
        if (auto* p = dynamic_cast<TDockPanel*>(d)) p->Title->Pin->setChecked(true);
        d->hide();
    }
    strip->show();
}

void TMainform::ShowAutoHidden(QDockWidget* dock) {
    if (FAutoShown && FAutoShown != dock) FAutoShown->hide();
    FAutoShown = dock;
    dock->show();
    dock->raise();
    if (FAutoHideTimer) FAutoHideTimer->start();
}

bool TMainform::AutoHideTabEntered(QObject* watched) {
    const QString name = watched->objectName();
    if (!name.startsWith("autohide_") || !FAutoHideTimer) return false;
    QDockWidget* d = DockPanel(name.mid(9).toStdString());
    if (!d || d == FAutoShown) return false;
    FAutoPending = d;
    FAutoHideTimer->start();
    return true;
}

void TMainform::SetAutoHideTabVisible(const std::string& name, bool visible) {
    for (QToolBar* strip : FAutoHideStrips)
        if (strip)
            for (QAction* a : strip->actions())
                if (a->objectName() == Q("autohide_" + name)) a->setVisible(visible);
}

// Every 50 ms while a tab is hovered or its panel shown: the pointer that rests on a tab shows
// its panel; the pointer off the shown panel and its tab hides it again.
void TMainform::AutoHideTick() {
    const QPoint at = QCursor::pos();
    const auto over = [&](const QWidget* w) { return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(at)); };
    if (FAutoPending) {
        QDockWidget* d = FAutoPending;
        FAutoPending = nullptr;
        if (over(AutoHideTab(d->objectName().toStdString()))) ShowAutoHidden(d);
    } else if (FAutoShown) {
        const std::string n = FAutoShown->objectName().toStdString();
        if (!DockAutoHidden(n)) {
            FAutoShown = nullptr;
        } else if (!over(FAutoShown) && !over(AutoHideTab(n)) && !QApplication::mouseButtons()) {
            FAutoShown->hide();
            FAutoShown = nullptr;
        }
    }
    if (!FAutoShown && !FAutoPending && FAutoHideTimer) FAutoHideTimer->stop();
}

void TMainform::RemoveUserPanel(const std::string& name) {
    if (name == UserPanelName) FUserPanelContent = nullptr;
    if (QDockWidget* d = DockPanel(name)) {
        ShowDock(*d, name, false);
        DropUserFormView(*d);
    }
}

void TMainform::DropUserFormView(QDockWidget& dock) {
    QWidget* view = dock.widget();
    if (!view || !view->property(UserFormViewModel).isValid()) return;
    dock.setWidget(nullptr);
    view->hide();
    view->deleteLater();
}

void TMainform::DockingEnded() {
    if (!FApp) return;
    if (tvi >= 0) {
        if (auto* w = dynamic_cast<QWidget*>(FApp->GetViewByIndex(tvi))) {
            w->showNormal();
            w->showMaximized();
        }
        tvi = -1;
    }
    DockingLayoutChanged();
}

}  // namespace cvp
