// Desktops of the main window: the window's place and state, the dock panels with the tool
// windows shown, and every view window with its place and settings, stored by name in the
// settings store under "<app key>\Desktops"; the bar "Рабочий стол" chooses, saves and deletes
// them, and the key-ins "Save Desktop" and "Delete Desktop" do the same with a name.
#include "engine/forms/main/Desktops.h"
#include "engine/forms/main/FormMain.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/main/BarManager.h"
#include "engine/views/FormViewPort.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cvp {

namespace {

// Keeps each desktop as a subtree of the settings store, one subkey per name, and moves the
// window's state between that subtree and the live widgets. BuildDesktopPanel has to run first,
// since the other methods use the combo box and buttons it makes; InitDesktops then fills the list
// and loads a desktop or creates default views. Buttons send command text through OnItemClick,
// while a pick from the list calls LoadDesktop directly. Loading goes window, then docks, then
// views, because view places depend on the size the panel has after the first two. A successful
// delete of a listed desktop ends by loading the first one left.
constexpr const char* EmptyDesktopText = "Введите имя";

}  // namespace

// --- the window's side ------------------------------------------------------------------------------------

std::string TMainform::DesktopsKey() const { return FApp ? SettingsPath(FApp->AppRegistryKey(), "Desktops") : ""; }

// Subkey names are an encoded form of the desktop names: DesktopNameOfKey turns them back for
// display, and DesktopKeyName must be applied whenever a name becomes part of a path.
std::vector<std::string> TMainform::DesktopNames() const {
    std::vector<std::string> out;
    if (!FApp) return out;
    for (const std::string& k : FApp->Store().SubKeyNames(DesktopsKey())) out.push_back(DesktopNameOfKey(k));
    return out;
}

void TMainform::BuildDesktopPanel() {
    auto* panel = new QWidget();
    panel->setObjectName("PanelDesktop");
    auto* lay = new QHBoxLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    cbDesktop = new QComboBox(panel);
    cbDesktop->setObjectName("cbDesktop");
    cbDesktop->setEditable(true);
    // Pressing Enter must not add the typed text to the list: its items stand for stored desktops,
    // and DesktopTextChanged enables Delete by looking the text up among them.
    cbDesktop->setInsertPolicy(QComboBox::NoInsert);
    cbDesktop->setMinimumWidth(140);
    cbDesktop->setToolTip(QString::fromUtf8("Название рабочего стола"));
    cbDesktop->lineEdit()->setPlaceholderText(QString::fromUtf8(EmptyDesktopText));
    lay->addWidget(cbDesktop);
    const auto button = [&](const char* name, const char* hint, const char* command, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(panel);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setToolTip(QString::fromUtf8(hint));
        b->setWhatsThis(command);
        b->setIcon(style()->standardIcon(icon));
        b->setEnabled(false);
        // The command pointer is captured by value and outlives this method, so callers have to
        // pass string literals, as both calls below do.
        connect(b, &QToolButton::clicked, this, [this, command] {
            // The name is read at the moment of the click and trimmed: "  Plan " on the save
            // button sends "Save Desktop Plan".
            const std::string text = utf8::Trim(cbDesktop->currentText().toStdString());
            if (!text.empty() && text != EmptyDesktopText) OnItemClick(std::string(command) + " " + text);
        });
        lay->addWidget(b);
        return b;
    };
    btnSaveDesktop = button("btnSaveDesktop", "Сохранить рабочий стол", "Save Desktop", QStyle::SP_DialogSaveButton);
    btnDeleteDesktop =
        button("btnDeleteDesktop", "Удалить рабочий стол", "Delete Desktop", QStyle::SP_DialogDiscardButton);
    // This signal also fires when code changes the text, so the buttons follow setEditText and
    // setCurrentIndex too. The activated signal connected next comes only from the user's choice,
    // so LoadDesktop can select an item without calling itself again.
    connect(cbDesktop, &QComboBox::editTextChanged, this, [this] { DesktopTextChanged(); });
    // Choosing a stored desktop from the list loads it.
    connect(cbDesktop, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const std::string name = cbDesktop->itemText(index).toStdString();
        if (name != ADesktop) LoadDesktop(name);
    });
    TBarManager& bm = *FBarManager;
    QToolBar* bar = bm.BarByName("barDesktop");
    bm.Link(bar, bm.AddContainer("bcciDesktop", "Рабочий стол", panel));
    // Shown by the engine's preparation: a main form that replaces it has no desktops.
    bar->hide();
}

// Save needs any name that is not blank; Delete needs one that is already in the list.
void TMainform::DesktopTextChanged() {
    const std::string text = utf8::Trim(cbDesktop->currentText().toStdString());
    btnSaveDesktop->setEnabled(!text.empty() && text != EmptyDesktopText);
    btnDeleteDesktop->setEnabled(cbDesktop->findText(cbDesktop->currentText(), Qt::MatchExactly) >= 0);
}

void TMainform::InitDesktops() {
    if (!FApp) return;
    UpdateBorderMetrics();
    ISettingsStore& store = FApp->Store();
    const std::string key = DesktopsKey();
    const std::vector<std::string> names = DesktopNames();
    cbDesktop->clear();
    for (const std::string& n : names) cbDesktop->addItem(Q(n));
    // Adding the first item to an empty combo box selects it, so the selection and text are
    // cleared until a desktop is really loaded.
    cbDesktop->setCurrentIndex(-1);
    cbDesktop->setEditText(QString());
    // The stored default counts only while a desktop of that name exists; otherwise the first name
    // is taken. That one goes through LocStrings, so the key is checked again below, and if it is
    // not found the default views are created.
    std::string name = store.ReadString(key, "DefaultDesktop");
    if (!names.empty() && (name.empty() || std::find(names.begin(), names.end(), name) == names.end()))
        name = LocStrings().L(names.front());
    if (!names.empty() && FApp->Store().KeyExists(SettingsPath(key, DesktopKeyName(name)))) {
        LoadDesktop(name);
        return;
    }
    CreateDefaultViews();
    FApp->CommandManager().SetCursor(FApp->CommandManager().GetCursor());
    UpdateViewButtons();
}

void TMainform::LoadDesktop(const std::string& name) {
    if (!FApp || name.empty()) return;
    UpdateBorderMetrics();
    ISettingsStore& store = FApp->Store();
    const std::string key = SettingsPath(DesktopsKey(), DesktopKeyName(name));
    // An unknown name must leave here, before the present views are deleted.
    if (!store.KeyExists(key)) return;
    ADesktop = name;
    // Stays false while the window, docks and views are rebuilt. Both the normal path and the
    // catch block set it back to true; a new way out of this method has to do so as well.
    FResizeAttached = false;
    FApp->DeleteAllViews();
    cbDesktop->setCurrentIndex(cbDesktop->findText(Q(name), Qt::MatchExactly));
    try {
        // The window: the stored bounds unless less than 10 pixels of it would be on a screen.
        if (store.ValueExists(key, "mf_WindowState")) {
            // In 64 bits: stored bounds whose far edges 32 bits cannot hold are off every screen.
            const std::int64_t l = store.ReadIntegerDef(key, "mf_Left", 0), t = store.ReadIntegerDef(key, "mf_Top", 0);
            const std::int64_t w = store.ReadIntegerDef(key, "mf_Width", width());
            const std::int64_t h = store.ReadIntegerDef(key, "mf_Height", height());
            const auto fits = [](std::int64_t v) {
                return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
            };
            QRect desk;
            for (const QScreen* s : QGuiApplication::screens()) desk |= s->geometry();
            // QRect::right() is the last pixel inside, hence the + 1. On a desktop 1920 wide
            // starting at 0, a window at 1905 shows 15 pixels and is kept; one at 1915 shows 5 and
            // counts as off. The fits tests come first so that the later casts to int cannot lose
            // digits.
            const bool off = !fits(l + w) || !fits(t + h) || l + w - desk.left() < 10 ||
                             std::int64_t{desk.right()} + 1 - l < 10 || t + h - desk.top() < 10 ||
                             std::int64_t{desk.bottom()} + 1 - t < 10;
            const QRect r = off ? QRect() : QRect(int(l), int(t), int(w), int(h));
            if (off) {
                // The stored bounds serve here only to find the screen whose centre is nearest to
                // theirs; the window keeps its present size as far as that screen allows.
                const QPointF middle(static_cast<double>(l) + static_cast<double>(w) / 2,
                                     static_cast<double>(t) + static_cast<double>(h) / 2);
                const QScreen* nearest = QGuiApplication::primaryScreen();
                double best = 1e300;
                for (const QScreen* s : QGuiApplication::screens()) {
                    const QPointF d = QRectF(s->geometry()).center() - middle;
                    const double dist = d.x() * d.x() + d.y() * d.y();
                    if (dist < best) best = dist, nearest = s;
                }
                if (nearest) {
                    const QRect area = nearest->availableGeometry();
                    QRect g = geometry();
                    // Shrinking comes before the clamps: std::clamp requires its upper limit not
                    // to be below the lower one. A window 2500 wide on an area of 1920 becomes
                    // 1920, which leaves exactly one valid left position.
                    g.setSize(g.size().boundedTo(area.size()));
                    g.moveLeft(std::clamp(g.left(), area.left(), area.right() + 1 - g.width()));
                    g.moveTop(std::clamp(g.top(), area.top(), area.bottom() + 1 - g.height()));
                    setGeometry(g);
                }
            } else {
                const std::int32_t state = store.ReadIntegerDef(key, "mf_WindowState", 0);
                // Back to the normal state first, so that the bounds set next are the ones a
                // maximized window returns to when restored.
                setWindowState(Qt::WindowNoState);
                setGeometry(r);
                if (state == 2)
                    setWindowState(Qt::WindowMaximized);
                else if (state == 1)
                    setWindowState(Qt::WindowMinimized);
            }
        } else {
            // A desktop without a stored window state opens maximized.
            setWindowState(Qt::WindowMaximized);
        }

        // Docking: the layout of the dock panels, then the tool windows to show.
        while (!FAutoHidden.empty()) SetDockAutoHide(FAutoHidden.front().first, false);
        const std::vector<std::uint8_t> layout =
            store.ValueExists(key, "DockLayout") ? store.ReadBinary(key, "DockLayout") : std::vector<std::uint8_t>{};
        // Without a stored layout the panels stay where they are.
        if (!layout.empty())
            restoreState(
                QByteArray(reinterpret_cast<const char*>(layout.data()), static_cast<qsizetype>(layout.size())));
        // An empty list that is present means no tool windows, and differs from a missing one.
        // Only when it is missing do the panels' own "Visible" and "AutoHide" values decide.
        const bool listed = store.ValueExists(key, "VisibleDockForms");
        std::vector<std::string> shown = SplitVisibleDockForms(store.ReadString(key, "VisibleDockForms"));
        const std::string docks = SettingsPath(key, "Docks");
        for (QDockWidget* d : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const std::string n = d->objectName().toStdString();
            // restoreState can show a panel that has no content yet; such a panel is hidden.
            if (!d->widget()) {
                d->hide();
                continue;
            }
            // The command panel is left out because its visibility follows the running command,
            // not the desktop.
            if (n == "dockuserpanel" || listed) continue;
            const std::string dk = SettingsPath(docks, DesktopKeyName(n));
            if (store.ReadString(dk, "Visible") == "1" || store.ReadString(dk, "AutoHide") == "1") shown.push_back(n);
        }
        FApp->UpdateDockableForms(&shown);
        for (QDockWidget* d : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const std::string n = d->objectName().toStdString();
            // Has to follow UpdateDockableForms: SetDockAutoHide shows a tab only for a panel that
            // is visible at that moment. It also takes along the panels tabbed with this one, and
            // later calls for those return at once.
            if (store.ReadString(SettingsPath(docks, DesktopKeyName(n)), "AutoHide") == "1") SetDockAutoHide(n, true);
        }

        // The view panel at its present size.
        for (QWidget* w : {static_cast<QWidget*>(this), centralWidget(), static_cast<QWidget*>(viewdockpanel)})
            if (w->layout()) w->layout()->activate();
        // The layouts were activated just above so that these sizes already reflect the restored
        // docks instead of waiting for the event loop.
        const std::int32_t pw = MPanel->width(), ph = MPanel->height();
        const bool only2D = FApp->ViewWorkMode() == vwOnly2D;
        // Creates the stored views of one kind and returns the number of subkeys found, including
        // those skipped for a bad id.
        const auto restore = [&](const char* sub, bool is2D) {
            const std::string views = SettingsPath(key, sub);
            const std::vector<std::string> ids = store.SubKeyNames(views);
            for (const std::string& id : ids) {
                std::int32_t viewId = 0;
                try {
                    // std::stoi throws both for text that is no number and for one too large for
                    // int; either way only this entry is skipped.
                    viewId = std::stoi(id);
                } catch (const std::exception&) {
                    continue;
                }
                if (viewId <= 0) continue;
                const std::string vk = SettingsPath(views, id);
                const TPixelRect b = ReadViewBounds(store, vk, pw, ph);
                const std::int32_t w = b.Right - b.Left, h = b.Bottom - b.Top;
                IView* v = is2D ? FApp->CreateView2D(b.Left, b.Top, w, h, viewId, true)
                                : FApp->CreateView(b.Left, b.Top, w, h, viewId, true);
                if (!v) continue;
                v->SetBounds(b.Left, b.Top, w, h);
                const TViewSettings s = ReadViewSettings(store, vk, h > 0 ? double(w) / h : 1);
                if (SetViewSettings) SetViewSettings(*v, s);
                // Views of both kinds are created, but only those of the present work mode may
                // show.
                v->SetIsVisible(store.ReadBoolDef(vk, "Visible", true) && is2D == only2D);
            }
            return ids.size();
        };
        // The 3D views; views 1 to 8 are always there, the missing ones at their default places.
        if (restore("Views", false) < 8) {
            // Half the panel each way, filled column by column: with a panel of 1200 x 800, view 1
            // goes to (0, 0), view 2 to (0, 400), view 3 to (600, 0) and view 4 to (600, 400). Ids
            // already restored are left alone.
            const std::int32_t w = pw / 2, h = ph / 2;
            for (std::int32_t id = 1; id <= 8; ++id) {
                bool there = false;
                for (const auto& v : FApp->Views3D()) there = there || v->ViewId() == id;
                if (there) continue;
                if (IView* v = FApp->CreateView(w * ((id - 1) / 2), h * ((id - 1) % 2), w, h, id, true)) {
                    v->SetBounds(w * ((id - 1) / 2), h * ((id - 1) % 2), w, h);
                    v->SetIsVisible(false);
                }
            }
        }
        if (restore("Views2D", true) == 0) {
            if (IView* v = FApp->CreateView2D(0, 0, pw, ph, 1, true)) {
                v->SetBounds(0, 0, pw, ph);
                v->SetIsVisible(only2D);
            }
        }
        // Records the size the views were just laid out for, before resizing is attached again and
        // MPanelResize runs.
        vp_width = pw;
        vp_height = ph;
        FResizeAttached = true;
        MPanelResize();
        FApp->CommandManager().SetCursor(FApp->CommandManager().GetCursor());
        FApp->RestoreViewsContext();
        btnDeleteDesktop->setEnabled(true);
    } catch (const std::exception& e) {
        FResizeAttached = true;
        FApp->Ui().ShowMessage(TMessageKind::Error, "", e.what());
    }
    // A separate try, so that a failed write is reported and the view buttons are still refreshed.
    try {
        store.WriteString(DesktopsKey(), "DefaultDesktop", name);
    } catch (const std::exception& e) {
        FApp->Ui().ShowMessage(TMessageKind::Error, "", e.what());
    }
    UpdateViewButtons();
}

// Saving does not make the desktop the default; LoadDesktop does that.
void TMainform::SaveDesktop(const std::string& name) {
    if (!FApp || name.empty()) return;
    UpdateBorderMetrics();
    ISettingsStore& store = FApp->Store();
    const std::string key = SettingsPath(DesktopsKey(), DesktopKeyName(name));
    try {
        // The whole desktop reaches the disk in one write.
        TSettingsUpdate update(store);
        const bool maximized = isMaximized(), minimized = isMinimized();
        // For a maximized or minimized window the bounds it returns to are stored, not those it
        // has now.
        const QRect r = maximized || minimized ? normalGeometry() : geometry();
        store.WriteInteger(key, "mf_WindowState", maximized ? 2 : minimized ? 1 : 0);
        store.WriteInteger(key, "mf_Left", r.left());
        store.WriteInteger(key, "mf_Top", r.top());
        store.WriteInteger(key, "mf_Width", r.width());
        store.WriteInteger(key, "mf_Height", r.height());
        const std::int32_t pw = MPanel->width(), ph = MPanel->height();
        store.WriteInteger(key, "vp_Width", pw);
        store.WriteInteger(key, "vp_Height", ph);

        std::string shown;
        TCommandManager& cm = FApp->CommandManager();
        for (std::size_t i = 0; i < cm.CommandsCount(); ++i) {
            const TCommandDef* cd = cm.CommandDefAt(i);
            if (cd && cd->IsDockable && !cd->DFClass.empty() && !cd->DPName.empty() && cd->DPVisible)
                shown += (shown.empty() ? "" : "|") + cd->DPName;
        }
        // Written even when empty, since LoadDesktop tells an empty list from a missing one.
        store.WriteString(key, "VisibleDockForms", shown);

        const QByteArray state = saveState();
        store.WriteBinary(key, "DockLayout", std::vector<std::uint8_t>(state.begin(), state.end()));
        const std::string docks = SettingsPath(key, "Docks");
        // Cleared first, so that panels which no longer exist leave no entries behind.
        store.DeleteKey(docks);
        for (QDockWidget* d : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const std::string n = d->objectName().toStdString();
            if (n.empty()) continue;
            const std::string dk = SettingsPath(docks, DesktopKeyName(n));
            store.WriteString(dk, "Name", n);
            // An automatically hidden panel is usually not visible itself, yet it belongs to the
            // desktop and is stored as shown.
            store.WriteString(dk, "Visible", d->isVisible() || DockAutoHidden(n) ? "1" : "0");
            store.WriteString(dk, "AutoHide", DockAutoHidden(n) ? "1" : "0");
        }

        const std::string views = SettingsPath(key, FApp->ViewWorkMode() == vwOnly2D ? "Views2D" : "Views");
        // Only the views of the present work mode are replaced; those stored for the other mode
        // stay as they were.
        store.DeleteKey(views);
        for (IView* v : FApp->ViewsInUse()) {
            const std::string vk = SettingsPath(views, std::to_string(v->ViewId()));
            const TPixelRect b = v->Bounds();
            store.WriteBool(vk, "Visible", v->VisibleFlag());
            // Places are stored as fractions of the panel, so they carry over to another panel
            // size: a left edge of 480 in a panel 1920 wide becomes 0.25. A panel without width or
            // height gets fixed values instead of a division by zero.
            store.WriteFloat(vk, "Left", pw > 0 ? double(b.Left) / pw : 0);
            store.WriteFloat(vk, "Top", ph > 0 ? double(b.Top) / ph : 0);
            store.WriteFloat(vk, "Width", pw > 0 ? double(b.Right - b.Left) / pw : 0.5);
            store.WriteFloat(vk, "Height", ph > 0 ? double(b.Bottom - b.Top) / ph : 0.5);
            TViewSettings s;
            if (!GetViewSettings || !GetViewSettings(*v, s)) s = ReadViewSettings(store, vk, 1);
            WriteViewSettings(store, vk, s);
        }
        // An exception anywhere above skips the commit, and the return in the handler keeps the
        // name out of the list.
        update.Commit();
    } catch (const std::exception& e) {
        FApp->Ui().ShowMessage(TMessageKind::Error, "", e.what());
        return;
    }
    if (cbDesktop->findText(Q(name), Qt::MatchExactly) < 0) cbDesktop->addItem(Q(name));
    cbDesktop->setCurrentIndex(cbDesktop->findText(Q(name), Qt::MatchExactly));
    btnDeleteDesktop->setEnabled(true);
}

void TMainform::DeleteDesktop(const std::string& name) {
    if (!FApp || name.empty()) return;
    // Only the desktop's own key: the name cannot reach beside it.
    try {
        FApp->Store().DeleteKey(SettingsPath(DesktopsKey(), DesktopKeyName(name)));
    } catch (const std::exception& e) {
        FApp->Ui().ShowMessage(TMessageKind::Error, "", e.what());
        return;
    }
    // The key-in can name a desktop that is not in the list; then nothing on screen changes.
    const int index = cbDesktop->findText(Q(name), Qt::MatchExactly);
    if (index < 0) return;
    cbDesktop->removeItem(index);
    cbDesktop->setCurrentIndex(cbDesktop->count() > 0 ? 0 : -1);
    // With no desktop left the name is empty, so LoadDesktop returns at once and the present views
    // stay.
    if (cbDesktop->count() == 0) cbDesktop->setEditText(QString());
    LoadDesktop(cbDesktop->currentText().toStdString());
    DesktopTextChanged();
}

// The engine's view window gives and takes its settings through its camera.
bool EngineViewSettings(IView& view, TViewSettings& settings) {
    // False for any other kind of view tells the caller that the settings were not filled in.
    auto* v = dynamic_cast<TViewPortForm*>(&view);
    if (!v) return false;
    settings = v->Camera().GetSettings();
    return true;
}

void ApplyEngineViewSettings(IView& view, const TViewSettings& settings) {
    if (auto* v = dynamic_cast<TViewPortForm*>(&view)) {
        v->Camera().SetVPSettings(settings, false);
        v->Repaint();
    }
}

}  // namespace cvp
