#pragma once
// `TMainform`, the CAD engine's main window: the view panel `MPanel` that parents every view
// window of the application object, the docking sites around it (the window's own dock areas),
// the status bar of twelve panels, the focus sink that passes typed keys to the running commands,
// the application-wide event routing, and the hooks it installs on the application object, the
// command manager, the listener and the shortcut manager. `MainForm()` is the process-wide
// reference to the one main window.
//
// How a host uses it:
//   1. make the window (the constructor does what the form's creation does), then the application
//      object with the window's `ViewsParent()` as the parent of the views, and hand the object to
//      the window with `SetApplication` (the window owns it and frees it when it closes);
//   2. call `PrepareForm()`: the engine's own preparation registers the window's actions, the
//      command buttons and the key-in completion, installs every hook (`InstallHooks`) and creates
//      the default views;
//   3. show the window.
// A derived main form (the planner's) overrides `PrepareForm` and does not call the base: then no
// action is registered, no hook installed and no view made, and the derived form does what it
// needs itself. It keeps the controls (`MPanel`, the status bar, the focus sink, the dock sites),
// the close sequence (`FormCloseQuery`, `FormClose`, virtual), `DockingLayoutChanged` and the bar
// items' click handler `OnItemClick`. It may call `InstallHooks()` or single handlers as it likes.
#include "engine/forms/main/BarManager.h"
#include "engine/foundation/Types3D.h"

#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace cvp {

class TCADApplication;
class IView;
class TActiveAttributesBar;
class TBarItem;
class TBarManager;
class TKeyInPanel;
class TCommandPicker;
class TInterfacesForm;
class TUserForm;

// The status bar panels by index.
enum TStatusPanel : std::uint8_t {
    spCommandInfo = 0,
    spInfoMessage = 1,
    spGridMode = 2,
    spXLabel = 3,
    spX = 4,
    spYLabel = 5,
    spY = 6,
    spZLabel = 7,
    spZ = 8,
    spSel = 9,
    spSelInfo = 10,
    spLog = 11,
    StatusPanelCount = 12
};

// Which status fields show in a bar of the width, the fields side by side with gap pixels between
// them at their widths: every wanted field while they fit; else fields are left out, the log
// field first, then the selection, Z, Y and X pairs, the grid button and the command's name. The
// message field always shows and takes what is left.
std::array<bool, StatusPanelCount> StatusFieldsShown(int barWidth, const std::array<int, StatusPanelCount>& widths,
                                                     const std::array<bool, StatusPanelCount>& wanted, int gap);

// The focus sink: a check box out of sight whose key presses go to the running commands.
class TFocusSink final : public QCheckBox {
public:
    explicit TFocusSink(QWidget* parent);
    std::function<void(std::uint16_t& key, TShiftState shift)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// New bounds of a view when its panel is scaled by (fx, fy): the size scaled and held between the
// view's minimum and its monitor, the position scaled down to whole pixels and not left of or
// above -border, and an edge that overshoots the panel's far edge by less than border pulled back
// onto it.
struct TViewScaleLimits {
    std::int32_t MinWidth = 0, MinHeight = 0;
    std::int32_t MonitorWidth = 1 << 20, MonitorHeight = 1 << 20;
};
TPixelRect ScaleViewBounds(const TPixelRect& bounds, double fx, double fy, const TViewScaleLimits& limits,
                           std::int32_t border, std::int32_t panelWidth, std::int32_t panelHeight);
// A view's bounds as scaled without rounding or limits: what the next scaling starts from while the
// view keeps the bounds it was given, so that a view held at its minimum in a small panel comes back
// to its share of the panel when the panel grows again.
struct TViewBoundsF {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};
// The exact bounds scaled by (fx, fy), then rounded and held as ScaleViewBounds holds them.
TPixelRect LimitViewBounds(const TViewBoundsF& exact, const TViewScaleLimits& limits, std::int32_t border,
                           std::int32_t panelWidth, std::int32_t panelHeight);

// Where a new floating panel of the size goes on the screen: in the middle when it covers none of
// the floating panels shown (their frames); else the place nearest the middle beside one of them
// (right, left, below or above, at least gap pixels off every one) that lies on the screen; without
// such a place, step pixels right of and below the last one that leaves room for it on the screen,
// so that its caption stays in sight (else at the screen's top left).
QRect FloatingPanelPlace(const QRect& screen, const QSize& size, const std::vector<QRect>& shown, int gap, int step);

class TMainform : public QMainWindow {
public:
    explicit TMainform(QWidget* parent = nullptr);
    ~TMainform() override;
    TMainform(const TMainform&) = delete;
    TMainform& operator=(const TMainform&) = delete;

    // --- the application object --------------------------------------------------------------
    void SetApplication(std::unique_ptr<TCADApplication> app);
    TCADApplication* App() const { return FApp.get(); }
    // Takes a part of the window that uses the application object on its own (a timer, an event
    // filter): it is deleted before the application object is, when the window closes.
    void AdoptApplicationPart(QObject* part);
    // The parent of the view windows (`MPanel`).
    QWidget* ViewsParent() const { return MPanel; }

    // --- preparation ------------------------------------------------------------------------
    // What registers the host's command units; preparation calls it right after the window's own
    // actions, before the command buttons are made from the registered commands.
    void SetCommandRegistration(std::function<void(TCADApplication&)> registration) {
        FCommandRegistration = std::move(registration);
    }
    // The engine's preparation; a derived main form may replace it without calling it.
    virtual void PrepareForm();
    // The first set of views: eight 3D views in two rows over the view panel and one 2D view
    // over the whole panel; the first four (the first one in the 2D-only mode) shown.
    virtual void CreateDefaultViews();
    // The four actions of the window: help, interface customizing, save and delete desktop.
    void RegisterMainFormActions();
    // The hooks on the application object, its command manager, listener and shortcut manager.
    void InstallHooks();
    // Frame border and caption height of the window, the frame sizes of the views.
    void UpdateBorderMetrics();

    // --- handlers of the hooks ---------------------------------------------------------------
    void AppSettingsChanged();
    void ShowCommandInfo(const std::string& text);
    void ShowInfoMessage(const std::string& text);
    void ShowCursorCoordinates(double x, double y, double z);
    void ShowSelectionInfo(const std::string& text);

    // --- view panel and docking --------------------------------------------------------------
    // Keeps the views proportional to the view panel.
    void MPanelResize();
    // The views' drawing contexts restored after the docking layout changed.
    void DockingLayoutChanged();
    // The focus goes to the focus sink.
    void FocusToSink();

    // --- event routing -------------------------------------------------------------------------
    // Every event of the application passes here first (installed as the application's event
    // filter while the window lives); true when it was handled.
    bool ApplicationEventsMessage(QObject* target, QEvent* event);

    // --- bars, menus and command buttons ------------------------------------------------------------
    // Runs a command line through the command manager (the click of a bar item).
    void OnItemClick(const std::string& commandLine);
    // A snap button's click: its line, followed by " ON" while Ctrl is held.
    void OnSnapButtonClick(TBarItem& item, bool ctrl);
    TBarManager& BarManager() const { return *FBarManager; }
    // Categories from the command manager, and a button for every command line that has an image
    // and is no item's caption yet; fills the key-in line's completion list.
    void CreateCommandButtons();
    void ApplyShortCutsToBar();
    // Enables or disables every button whose command line contains the text (case-blind).
    void SetBarItemStatus(const std::string& text, bool enabled);
    // Every button enabled as its command's definition says; buttons of unknown lines disabled.
    void UpdateBarItemsStatus();
    void SnapModesChanged();
    void UpdateRecentFiles();
    // The application's active file changed.
    void ChangeActiveFile();
    // The window's caption: the active drawing's file name and the program's title.
    void UpdateCaption();
    // Where command images come from (CommandResourceImage unless replaced).
    std::function<QIcon(const std::string& name)> CommandImage = CommandResourceImage;
    // Every command line of the registered commands, as made by CreateCommandButtons.
    const std::vector<std::string>& CommandLines() const { return FCommandLines; }
    std::function<void()> OnCommandLinesChanged;

    // --- key-in line and active attributes ------------------------------------------------------------
    TKeyInPanel& KeyIn() const { return *FKeyIn; }
    // Opens the command browser under the key-in line on its text, or closes it.
    void ToggleBrowser();
    TCommandPicker* Browser() const { return FBrowser; }
    TActiveAttributesBar& ActiveAttributes() const { return *FAttributes; }
    void UpdateActiveAttributes();
    void LineStylesListChanged();
    void FillLevelsList();

    // --- view-window items and dock panels --------------------------------------------------------------
    void UpdateViewButtons();
    // The dock panel of the name with the caption and the form in it, shown or hidden. A panel made
    // here floats, first shown where `FloatingPanelPlace` puts it (in the middle of the screen,
    // unless that covers another floating panel); a panel shown again keeps its own place.
    // "dockuserpanel" has no close button. A panel with nothing in it is not shown.
    void AddUserPanel(const std::string& name, const std::string& caption, TUserForm* form, bool show);
    // Hides the dock panel of the name; nothing when there is none.
    void RemoveUserPanel(const std::string& name);
    // The object property that marks a dock's widget as the view of a panel model (the model's
    // serial); such a view is freed when its panel is replaced or closed.
    static constexpr const char* UserFormViewModel = "cvpUserFormModel";
    QDockWidget* DockPanel(const std::string& name) const;
    void ViewsToolbarClick();
    // After a docking operation: a view that was maximised is maximised again.
    void DockingEnded();

    // --- desktops (FormMain.Desktops.cpp) -------------------------------------------------------------
    // A desktop is the window's place and state, its dock panels with the tool windows shown, and
    // every view window with its place and settings, stored by name under "<app key>\Desktops".
    // At preparation: the desktop last loaded, or the default views when none is stored.
    void InitDesktops();
    // Restores the named desktop; nothing when it is not stored.
    void LoadDesktop(const std::string& name);
    // Stores the present arrangement under the name (a name the store cannot take is refused).
    void SaveDesktop(const std::string& name);
    // Deletes the stored desktop and loads the one the box then shows.
    void DeleteDesktop(const std::string& name);
    // The names of the stored desktops.
    std::vector<std::string> DesktopNames() const;
    // The name of the desktop last loaded.
    const std::string& ActiveDesktop() const { return ADesktop; }
    QComboBox* DesktopBox() const { return cbDesktop; }
    QToolButton* SaveDesktopButton() const { return btnSaveDesktop; }
    QToolButton* DeleteDesktopButton() const { return btnDeleteDesktop; }
    // A view's settings, and applying them; by default through the engine's view window (a view
    // of another kind has none to give and takes none).
    std::function<bool(IView& view, TViewSettings& settings)> GetViewSettings;
    std::function<void(IView& view, const TViewSettings& settings)> SetViewSettings;
    // Automatic hiding of a docked panel and the panels tabbed with it: each hides behind a tab
    // at the window's edge on its side (left or right); the pointer resting on a tab shows its
    // panel, the pointer off the panel and its tab hides it again (50 ms each way). The pin
    // button of a panel's caption switches it.
    void SetDockAutoHide(const std::string& name, bool value);
    bool DockAutoHidden(const std::string& name) const;
    // The tab of an automatically hidden panel; null when it has none.
    QToolButton* AutoHideTab(const std::string& name) const;

    // --- interface-layout editor -------------------------------------------------------------------
    // "Dialog Customize": the bar manager in customizing mode and the layout editor shown (made once).
    void LaunchInterfaceCustomizing();
    TInterfacesForm* InterfacesForm() const { return FInterfacesForm; }

    // --- controls ------------------------------------------------------------------------------------
    QWidget* ViewDockPanel() const { return viewdockpanel; }
    QLabel* StatusPanel(TStatusPanel index) const { return FStatusPanels[index]; }
    QToolButton* GridModeButton() const { return btnGridMode; }
    TFocusSink* FocusSink() const { return chbxFocus; }
    std::int32_t MaximizedViewIndex() const { return tvi; }
    std::int32_t BorderSize() const { return brd_size; }
    std::int32_t CaptionHeight() const { return cap_height; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Starts the application's default commands (once, when first shown).
    virtual void FormShow();
    // Whether the window may close: pending events processed, then the application asked.
    virtual bool FormCloseQuery();
    // Ends and frees the application object.
    virtual void FormClose();

    QFrame* viewdockpanel = nullptr;
    QFrame* MPanel = nullptr;
    QWidget* pnlInv = nullptr;
    TFocusSink* chbxFocus = nullptr;
    QToolButton* btnGridMode = nullptr;
    std::array<QLabel*, StatusPanelCount> FStatusPanels{};
    // The width each status field asks for, and whether the window wants it (Z not for 2D work).
    std::array<int, StatusPanelCount> FStatusWidths{};
    std::array<bool, StatusPanelCount> FStatusWanted{};
    // Shows the status fields that fit the bar's width.
    void FitStatusFields();

    std::int32_t vp_width = 0, vp_height = 0;
    // Per view: the bounds last given by scaling, and the exact bounds they were rounded from.
    struct TViewScale {
        TPixelRect Given;
        TViewBoundsF Exact;
    };
    std::map<const IView*, TViewScale> FViewScales;
    std::int32_t tvi = -1;
    std::int32_t brd_size = 0, cap_height = 0;
    std::unique_ptr<TAppFormEvents> FAppEvent;

    QMenuBar* barMainMenu = nullptr;

private:
    void BuildBars();
    void BuildViewItems();
    void BuildDesktopPanel();
    void DesktopTextChanged();
    std::string DesktopsKey() const;
    // The window list holds the shown views, the one last given the focus (the active one) checked.
    void FillViewWindowsList();
    static QIcon ViewButtonIcon(const QString& text);
    void BuildStatusBar();
    void BuildViewPanel();
    // Moves a new floating panel to its place (`FloatingPanelPlace`) among the floating panels shown.
    void PlaceFloatingPanel(QDockWidget& dock);
    // Frees the dock's widget when it is the view of a panel model.
    static void DropUserFormView(QDockWidget& dock);
    // Passes a key to the listener; false without a running application.
    bool ToListener(std::uint16_t key, TShiftState shift);

    std::unique_ptr<TCADApplication> FApp;
    std::vector<QPointer<QObject>> FApplicationParts;
    void ReleaseApplication();
    std::function<void(TCADApplication&)> FCommandRegistration;
    std::unique_ptr<TBarManager> FBarManager;
    TKeyInPanel* FKeyIn = nullptr;
    TCommandPicker* FBrowser = nullptr;
    TActiveAttributesBar* FAttributes = nullptr;
    QMenu* FViewsToolbarLocation = nullptr;
    std::vector<TBarItem*> FExtraViewButtons;
    std::int32_t FActiveViewId = -1;  // of the view that last had the focus
    std::vector<std::string> FCommandLines;
    QComboBox* cbDesktop = nullptr;
    QToolButton* btnSaveDesktop = nullptr;
    QToolButton* btnDeleteDesktop = nullptr;
    std::string ADesktop;
    // The auto-hidden panels by name, with the number of the group they were hidden with.
    std::vector<std::pair<std::string, int>> FAutoHidden;
    // The strips of the tabs of auto-hidden panels, left and right, made when first needed.
    std::array<QToolBar*, 2> FAutoHideStrips{};
    QTimer* FAutoHideTimer = nullptr;
    QDockWidget* FAutoShown = nullptr;
    QDockWidget* FAutoPending = nullptr;
    void AutoHideTick();
    void DropAutoHideTab(const std::string& name);
    void ShowAutoHidden(QDockWidget* dock);
    void SetAutoHideTabVisible(const std::string& name, bool visible);
    // Shows the dock panel (its tab when hidden automatically) or hides it; placed when first shown.
    void ShowDock(QDockWidget& dock, const std::string& name, bool show);
    // Whether a control inside the form's widget is shown (or would be with it); a widget without
    // controls shows itself.
    static bool ShowsControls(const QWidget* content);
    // The command panel shown or hidden as its form's controls come and go.
    void FollowUserPanelContent();
    QPointer<QWidget> FUserPanelContent;  // the form the command panel shows, while it is to be shown
    // The pointer entered an auto-hide tab: its panel shows when it rests there.
    bool AutoHideTabEntered(QObject* watched);
    TInterfacesForm* FInterfacesForm = nullptr;
    // The view panel's resize scales the views only while attached (not while a desktop loads).
    bool FResizeAttached = true;
    bool FShown = false;
    bool FClosed = false;
};

// The process-wide main window; null while none exists.
TMainform* MainForm();

}  // namespace cvp
