#include "engine/forms/main/FormMain.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/main/ActiveAttributes.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/CommandPicker.h"
#include "engine/forms/main/Desktops.h"
#include "engine/forms/main/FormInterfaces.h"
#include "engine/forms/main/InterfaceLayout.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/forms/VirtualKeys.h"
#include "engine/app/seams/SettingsStore.h"
#include "infrastructure/uloc.h"
#include "platform/FormatFloat.h"
#include "infrastructure/QtText.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace cvp {

namespace {

// The pixels a status bar keeps free at each end of its fields.
constexpr int StatusBarEdge = 4;

TMainform* GMainForm = nullptr;

// An edit control keeps the focus that a click gives it.
bool IsEditControl(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

// The view window a widget belongs to, or null.
IView* ViewOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* v = dynamic_cast<IView*>(w)) return v;
    return nullptr;
}

}  // namespace

TMainform* MainForm() { return GMainForm; }

// --- focus sink -----------------------------------------------------------------------------------

TFocusSink::TFocusSink(QWidget* parent) : QCheckBox(parent) { setFocusPolicy(Qt::ClickFocus); }

void TFocusSink::keyPressEvent(QKeyEvent* e) {
    std::uint16_t key = VirtualKeyFromQt(e->key(), e->modifiers() & Qt::KeypadModifier);
    if (!key || !OnKeyDown) {
        QCheckBox::keyPressEvent(e);
        return;
    }
    OnKeyDown(key, ShiftStateFromQt(e->modifiers()));
    e->accept();
}

// --- view scaling ---------------------------------------------------------------------------------

TPixelRect ScaleViewBounds(const TPixelRect& b, double fx, double fy, const TViewScaleLimits& lim, std::int32_t border,
                           std::int32_t panelWidth, std::int32_t panelHeight) {
    const TViewBoundsF exact{b.Left * fx, b.Top * fy, (b.Right - b.Left) * fx, (b.Bottom - b.Top) * fy};
    return LimitViewBounds(exact, lim, border, panelWidth, panelHeight);
}

TPixelRect LimitViewBounds(const TViewBoundsF& e, const TViewScaleLimits& lim, std::int32_t border,
                           std::int32_t panelWidth, std::int32_t panelHeight) {
    std::int32_t w = std::min(static_cast<std::int32_t>(std::lround(e.Width)), lim.MonitorWidth);
    std::int32_t h = std::min(static_cast<std::int32_t>(std::lround(e.Height)), lim.MonitorHeight);
    w = std::max(w, lim.MinWidth);
    h = std::max(h, lim.MinHeight);
    const std::int32_t l = std::max(static_cast<std::int32_t>(std::floor(e.Left)), -border);
    const std::int32_t t = std::max(static_cast<std::int32_t>(std::floor(e.Top)), -border);
    const std::int32_t overX = l + w - panelWidth, overY = t + h - panelHeight;
    if (overX > 0 && overX < border) w = panelWidth - l;
    if (overY > 0 && overY < border) h = panelHeight - t;
    return {l, t, l + w, t + h};
}

// --- creation and end ------------------------------------------------------------------------------

TMainform::TMainform(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Mainform");
    GMainForm = this;
    FAppEvent = std::make_unique<TAppFormEvents>();
    setFont(QFont(font().family(), 8));
    resize(1241, 731);
    BuildViewPanel();
    BuildStatusBar();
    BuildBars();
    BuildDesktopPanel();
    BuildViewItems();
    GetViewSettings = EngineViewSettings;
    SetViewSettings = ApplyEngineViewSettings;
    // The key-in line, the active attributes and the aspects in their bars.
    TBarManager& bm = *FBarManager;
    FKeyIn = new TKeyInPanel();
    FKeyIn->OnExecute = [this](const std::string& line) { OnItemClick(line); };
    FKeyIn->OnBrowse = [this] { ToggleBrowser(); };
    bm.Link(bm.BarByName("barCommands"), bm.AddContainer("bcciCommands", "Команды", FKeyIn));
    FAttributes = new TActiveAttributesBar();
    FAttributes->OnFocusSink = [this] { FocusToSink(); };
    bm.Link(bm.BarByName("barActiveSettings"), bm.AddContainer("bcciActiveSettings", "Активные атрибуты", FAttributes));
    bm.Link(bm.BarByName("barAspects"), bm.AddContainer("bcciAspects", "Аспекты", FAttributes->AspectsPanel()));
    OnCommandLinesChanged = [this] { FKeyIn->SetCommandLines(FCommandLines); };
    qApp->installEventFilter(this);
}

TMainform::~TMainform() {
    qApp->removeEventFilter(this);
    // The editor works on the bar manager, which goes before the window's children.
    delete FInterfacesForm;
    FInterfacesForm = nullptr;
    // The views are children of the view panel but belong to the application object.
    if (FApp) {
        if (FAppEvent) FApp->DeleteFormEventsHanler(FAppEvent.get());
        ReleaseApplication();
    }
    if (GMainForm == this) GMainForm = nullptr;
}

void TMainform::AdoptApplicationPart(QObject* part) { FApplicationParts.emplace_back(part); }

void TMainform::ReleaseApplication() {
    // the window's parts that read the application go first: the window outlives it
    for (QPointer<QObject>& part : FApplicationParts) delete part.data();
    FApplicationParts.clear();
    FApp.reset();
}

void TMainform::BuildViewPanel() {
    auto* client = new QWidget(this);
    auto* lay = new QVBoxLayout(client);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    pnlInv = new QWidget(client);
    pnlInv->setObjectName("pnlInv");
    pnlInv->setFixedHeight(0);
    chbxFocus = new TFocusSink(pnlInv);
    chbxFocus->setObjectName("chbxFocus");
    chbxFocus->OnKeyDown = [this](std::uint16_t& key, TShiftState shift) { ToListener(key, shift); };
    lay->addWidget(pnlInv);
    viewdockpanel = new QFrame(client);
    viewdockpanel->setObjectName("viewdockpanel");
    auto* vl = new QVBoxLayout(viewdockpanel);
    vl->setContentsMargins(2, 2, 2, 2);
    MPanel = new QFrame(viewdockpanel);
    MPanel->setObjectName("MPanel");
    MPanel->setFrameShape(QFrame::Panel);
    MPanel->setFrameShadow(QFrame::Sunken);
    MPanel->installEventFilter(this);
    vl->addWidget(MPanel);
    lay->addWidget(viewdockpanel, 1);
    setCentralWidget(client);
    // The tool panels dock on the left and right of the views only.
    setDockNestingEnabled(true);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
}

void TMainform::BuildStatusBar() {
    struct TPanelDef {
        const char* Text;
        int Width;
        bool Bold, Right;
    };
    static constexpr std::array<TPanelDef, StatusPanelCount> defs{{{"", 500, false, false},
                                                                   {"", 150, false, false},
                                                                   {"", 22, false, false},
                                                                   {"X:", 13, true, false},
                                                                   {"", 80, false, true},
                                                                   {"Y:", 13, true, false},
                                                                   {"", 80, false, true},
                                                                   {"Z:", 13, true, false},
                                                                   {"", 80, false, true},
                                                                   {"SEL", 25, true, false},
                                                                   {"", 40, false, false},
                                                                   {"", 50, false, true}}};
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        auto* l = new QLabel(QString::fromUtf8(defs[i].Text), bar);
        l->setObjectName(QString("StatusPanel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment((defs[i].Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        l->setMargin(1);
        if (defs[i].Bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        const int w = defs[i].Width + 6;
        // Panel 1 takes what is left; the others keep their width. No field sets a least width
        // for the window: the fields that do not fit are left out (FitStatusFields).
        FStatusWidths[i] = i == spCommandInfo || i == spInfoMessage ? w : std::max(w, l->sizeHint().width());
        FStatusWanted[i] = true;
        if (i == spInfoMessage)
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        else
            l->setFixedWidth(FStatusWidths[i]);
        FStatusPanels[i] = l;
        bar->addWidget(l, i == spInfoMessage ? 1 : 0);
    }
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    bar->installEventFilter(this);
    btnGridMode = new QToolButton(FStatusPanels[spGridMode]);
    btnGridMode->setObjectName("btnGridMode");
    btnGridMode->setCheckable(true);
    btnGridMode->setAutoRaise(true);
    btnGridMode->setText("#");
    btnGridMode->setToolTip(QString::fromUtf8("Использовать координатную сетку"));
    btnGridMode->setWhatsThis("GRIDLOCK");
    btnGridMode->setGeometry(0, 0, 22, 18);
    connect(btnGridMode, &QToolButton::clicked, this, [this] { OnItemClick("GRIDLOCK"); });
    FStatusPanels[spSel]->installEventFilter(this);
    FStatusPanels[spSel]->setAlignment(Qt::AlignCenter);
}

void TMainform::SetApplication(std::unique_ptr<TCADApplication> app) {
    FApp = std::move(app);
    if (!FApp) return;
    FApp->ViewsParentSize = [this] { return std::pair<std::int32_t, std::int32_t>{MPanel->width(), MPanel->height()}; };
    FAttributes->SetApplication(FApp.get());
}

// --- preparation ---------------------------------------------------------------------------------

void TMainform::RegisterMainFormActions() {
    if (!FApp) return;
    TCommandManager& cm = FApp->CommandManager();
    auto help = TCommandDef::CreateActionDef("Show Help", "Справка", LocStrings().L("Справка"), false);
    help->CP = [this](const TStringArray&, TCommandDef&) {
        if (!FApp) return;
        const std::string file = (std::filesystem::path(FApp->AppExeDirectory()) / "quorvel.chm").string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            FApp->Ui().ShowMessage(TMessageKind::Error, LocStrings().L("Справка"),
                                   "Файл справки \"" + file + "\" не найден: он не входит в эту установку.");
        else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Q(file))))
            FApp->Ui().ShowMessage(
                TMessageKind::Error, LocStrings().L("Справка"),
                "Файл справки \"" + file + "\" не удаётся показать: в системе нет программы для его открытия.");
    };
    help->DefaultShortCuts.push_back(TAppShortCut::Create(112, "Show Help", help->Description));
    cm.RegisterCommand(std::move(help), true);
    auto customize =
        TCommandDef::CreateActionDef("Dialog Customize", "Настройки", LocStrings().L("Настройки интерфейса"), false);
    customize->DFClass = "TInterfacesForm";
    customize->CP = [this](const TStringArray&, TCommandDef&) { LaunchInterfaceCustomizing(); };
    cm.RegisterCommand(std::move(customize), true);
    // The desktop's name: the key-in's words joined with single blanks.
    const auto joined = [](const TStringArray& pars) {
        std::string name;
        for (const std::string& p : pars)
            if (!p.empty()) name += (name.empty() ? "" : " ") + p;
        return name;
    };
    auto save =
        TCommandDef::CreateActionDef("Save Desktop", "Основные", LocStrings().L("Сохранить рабочий стол"), false);
    save->CP = [this, joined](const TStringArray& pars, TCommandDef&) { SaveDesktop(joined(pars)); };
    cm.RegisterCommand(std::move(save), true);
    auto del =
        TCommandDef::CreateActionDef("Delete Desktop", "Основные", LocStrings().L("Удалить рабочий стол"), false);
    del->CP = [this, joined](const TStringArray& pars, TCommandDef&) { DeleteDesktop(joined(pars)); };
    cm.RegisterCommand(std::move(del), true);
}

void TMainform::PrepareForm() {
    if (!FApp) return;
    RegisterMainFormActions();
    if (FCommandRegistration) FCommandRegistration(*FApp);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    chbxFocus->move(6000, 0);
    UpdateBorderMetrics();
    FAttributes->FillAspects();
    // The line styles, the first one active.
    FAttributes->LineStylesListChanged();
    if (!FApp->AppStyles.LineStyles.empty()) FApp->GAttributes.LineStyle = 0;
    CreateCommandButtons();
    if (QToolBar* desktops = FBarManager->BarByName("barDesktop")) desktops->show();
    LoadActiveInterface(*FBarManager, *FApp);
    FKeyIn->SetRecent(&FApp->RCommands);
    const std::string settings = FApp->AppSettingsRegistryKey();
    try {
        if (FApp->Store().ValueExists(settings, "InterfaceLargeIcons"))
            FBarManager->SetLargeIcons(FApp->Store().ReadBool(settings, "InterfaceLargeIcons"));
    } catch (const std::exception&) {
        // A value of another kind keeps the small images.
    }
    InstallHooks();
    InitDesktops();
    FApp->AddFormEventsHanler(FAppEvent.get());
    LocStrings().LocalizeForm(this);
}

void TMainform::InstallHooks() {
    if (!FApp) return;
    FApp->OnChangeAppSettings = [this](TCADApplication&) { AppSettingsChanged(); };
    TCommandManager& cm = FApp->CommandManager();
    cm.OnChangeActiveCommandInfo = [this](const std::string& t) { ShowCommandInfo(t); };
    cm.OnChangeInfoMessage = [this](const std::string& t) { ShowInfoMessage(t); };
    cm.InfoSelectionProcedure = [this](const std::string& t) { ShowSelectionInfo(t); };
    FApp->Listener().CC = [this](double x, double y, double z) { ShowCursorCoordinates(x, y, z); };
    FApp->OnChangeViews = [this](TCADApplication&) { UpdateViewButtons(); };
    FApp->OnChangeLevels = [this](TCADApplication&) { FillLevelsList(); };
    FApp->ShortCutsManager().OnChangeShortCut = [this] { ApplyShortCutsToBar(); };
    cm.AddUserPanelProcedure = [this](const std::string& name, const std::string& caption, TUserForm* form, bool show,
                                      bool) { AddUserPanel(name, caption, form, show); };
    cm.CloseUserPanelProcedure = [this](const std::string& name) { RemoveUserPanel(name); };
    FAppEvent->OnChangeGraphicAttributes = [this] { UpdateActiveAttributes(); };
    FAppEvent->OnChangeLineStylesList = [this] { LineStylesListChanged(); };
    FAppEvent->OnChangeSnapModes = [this] { SnapModesChanged(); };
    FApp->FSetBarItemStatus = [this](const std::string& text, bool enabled) { SetBarItemStatus(text, enabled); };
    FApp->FUpdateBarItemsStatus = [this] { UpdateBarItemsStatus(); };
    FApp->FChangeActiveFile = [this] { ChangeActiveFile(); };
    // A drawing saved under another name keeps the caption true.
    FAppEvent->OnChangeFilesList = [this](void*) { UpdateCaption(); };
}

void TMainform::ChangeActiveFile() {
    if (!FApp) return;
    UpdateRecentFiles();
    FAttributes->ChangeActiveFile();
    const bool file = FApp->ActiveFile() != nullptr;
    if (file) UpdateViewButtons();
    const bool only2D = file && FApp->ViewWorkMode() == vwOnly2D;
    FStatusWanted[spZLabel] = FStatusWanted[spZ] = !only2D;
    FitStatusFields();
    UpdateCaption();
}

void TMainform::UpdateCaption() {
    // The active drawing's file name before the program's title; the title alone without one.
    const QString title = QGuiApplication::applicationDisplayName();
    const TPLFile* file = FApp ? FApp->ActiveFile() : nullptr;
    if (!file || file->FileName().empty()) {
        setWindowTitle(title);
        return;
    }
    const QString name = QString::fromStdString(std::filesystem::path(file->FileName()).filename().string());
    setWindowTitle(title.isEmpty() ? name : name + " - " + title);
}

void TMainform::LaunchInterfaceCustomizing() {
    if (!FApp) return;
    if (!FInterfacesForm) FInterfacesForm = new TInterfacesForm(*this);
    FBarManager->SetCustomizing(true);
    FInterfacesForm->show();
    FInterfacesForm->raise();
    FInterfacesForm->activateWindow();
}

void TMainform::ToggleBrowser() {
    if (!FApp) return;
    if (FBrowser && FBrowser->isVisible()) {
        FBrowser->hide();
        return;
    }
    if (!FBrowser) {
        FBrowser = new TCommandPicker(FApp->CommandManager(), true, true, this);
        FBrowser->setWindowFlags(Qt::Popup);
        FBrowser->setFont(QFont("Tahoma", font().pointSize()));
        FBrowser->resize(420, 260);
        FBrowser->OnText = [this](const std::string& text) { FKeyIn->SetText(text); };
        FBrowser->OnClose = [this] { FBrowser->hide(); };
    }
    // The bar manager's categories without the menu's.
    const auto& cats = FBarManager->Categories;
    FBrowser->SetCategories(cats.size() > 1 ? std::vector<std::string>(cats.begin() + 1, cats.end())
                                            : std::vector<std::string>{});
    FBrowser->Open(FKeyIn->Text());
    FBrowser->move(FKeyIn->mapToGlobal(QPoint(0, FKeyIn->height())));
    FBrowser->show();
}

void TMainform::UpdateActiveAttributes() { FAttributes->UpdateActiveAttributes(); }

void TMainform::LineStylesListChanged() { FAttributes->LineStylesListChanged(); }

void TMainform::FillLevelsList() { FAttributes->FillLevelsList(); }

void TMainform::UpdateBorderMetrics() {
    const QRect frame = frameGeometry(), client = geometry();
    brd_size = (frame.width() - client.width()) / 2;
    cap_height = frame.height() - client.height() - brd_size;
}

void TMainform::CreateDefaultViews() {
    if (!FApp) return;
    // The panel's size before the window is first shown: its layouts placed now, after the
    // requests waiting (the status bar's, say, for a panel that got an image) so that none moves
    // the panel once shown, which would give every shown view a new framebuffer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w : {static_cast<QWidget*>(this), centralWidget(), static_cast<QWidget*>(viewdockpanel)})
        if (w->layout()) w->layout()->activate();
    const QSize site = viewdockpanel->size();
    MPanel->setGeometry(0, 0, site.width() - 4, site.height() - 4);
    const std::int32_t a = static_cast<std::int32_t>(std::lround(MPanel->width() * 0.5));
    const std::int32_t b = static_cast<std::int32_t>(std::lround(MPanel->height() * 0.5));
    for (std::int32_t id = 1; id <= 8; ++id)
        FApp->CreateView((a + 2) * ((id - 1) / 2), (b + 2) * ((id - 1) % 2), a + 2, b + 2, id, true);
    FApp->CreateView2D(0, 0, MPanel->width(), MPanel->height(), 1, true);
    const std::int32_t shown = FApp->ViewWorkMode() == vwOnly2D ? 1 : 4;
    // A view made inside a shown panel would show with it; views show only by their flags.
    for (const auto* list : {&FApp->Views3D(), &FApp->Views2D()})
        for (const auto& v : *list) v->SetShown(false);
    for (std::int32_t i = 0; i < FApp->ViewsCount(); ++i) FApp->GetViewByIndex(i)->SetIsVisible(i < shown);
    vp_width = MPanel->width();
    vp_height = MPanel->height();
}

// --- hook handlers -----------------------------------------------------------------------------------

void TMainform::AppSettingsChanged() {
    if (FApp) btnGridMode->setChecked(FApp->AppSettings.GridLock);
}

void TMainform::ShowCommandInfo(const std::string& text) { FStatusPanels[spCommandInfo]->setText(Q(text)); }

void TMainform::ShowInfoMessage(const std::string& text) { FStatusPanels[spInfoMessage]->setText(Q(text)); }

void TMainform::ShowSelectionInfo(const std::string& text) { FStatusPanels[spSelInfo]->setText(Q(text)); }

void TMainform::ShowCursorCoordinates(double x, double y, double z) {
    FStatusPanels[spX]->setText(Q(FormatFloat("0.0000", x)));
    FStatusPanels[spY]->setText(Q(FormatFloat("0.0000", y)));
    FStatusPanels[spZ]->setText(Q(FormatFloat("0.0000", z)));
}

void TMainform::OnItemClick(const std::string& commandLine) {
    if (FApp && !commandLine.empty()) FApp->CommandManager().Execute(commandLine);
}

// --- view panel -----------------------------------------------------------------------------------------

void TMainform::MPanelResize() {
    if (!FApp || !FResizeAttached) return;
    const std::int32_t w = MPanel->width(), h = MPanel->height();
    if (w == vp_width && h == vp_height) return;
    // A panel without room scales nothing: the views wait for it at the last size it had.
    if (w <= 0 || h <= 0) return;
    tvi = -1;
    if (vp_width > 0 && vp_height > 0) {
        const double fy = double(h) / vp_height, fx = double(w) / vp_width;
        try {
            for (std::int32_t i = FApp->ViewsCount() - 1; i >= 0; --i) {
                IView* v = FApp->GetViewByIndex(i);
                if (!v) continue;
                TViewScaleLimits lim;
                if (auto* wv = dynamic_cast<QWidget*>(v)) {
                    if (wv->isMaximized()) tvi = i;
                    lim.MinWidth = wv->minimumWidth();
                    lim.MinHeight = wv->minimumHeight();
                    if (const QScreen* s = wv->screen()) {
                        lim.MonitorWidth = s->geometry().width();
                        lim.MonitorHeight = s->geometry().height();
                    }
                }
                // From the exact bounds of the last scaling while the view kept what it was given.
                const TPixelRect b = v->Bounds();
                TViewBoundsF e{double(b.Left), double(b.Top), double(b.Right - b.Left), double(b.Bottom - b.Top)};
                if (auto it = FViewScales.find(v); it != FViewScales.end()) {
                    const TPixelRect& g = it->second.Given;
                    if (g.Left == b.Left && g.Top == b.Top && g.Right == b.Right && g.Bottom == b.Bottom)
                        e = it->second.Exact;
                }
                e = {e.Left * fx, e.Top * fy, e.Width * fx, e.Height * fy};
                const TPixelRect r = LimitViewBounds(e, lim, brd_size, w, h);
                v->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
                FViewScales[v] = {v->Bounds(), e};
            }
        } catch (const std::exception&) {
            // The pass ends; the new size is kept all the same.
        }
    }
    vp_width = w;
    vp_height = h;
}

void TMainform::DockingLayoutChanged() {
    if (FApp) FApp->RestoreViewsContext();
}

void TMainform::FocusToSink() { chbxFocus->setFocus(Qt::OtherFocusReason); }

// --- event routing -----------------------------------------------------------------------------------------

bool TMainform::ToListener(std::uint16_t key, TShiftState shift) {
    if (!FApp || !FApp->ListenerAlive()) return false;
    FApp->Listener().KeyDownEvent(key, shift);
    return true;
}

bool TMainform::ApplicationEventsMessage(QObject* target, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* w = qobject_cast<QWidget*>(target);
            if (!w) return false;
            // The control under the press: an edit keeps its focus; a view window or the main
            // window's own surface sends the focus to the sink; a tool window keeps it.
            for (QWidget* p = w; p; p = p->parentWidget()) {
                if (IsEditControl(p)) return false;
                if (dynamic_cast<IView*>(p)) {
                    FocusToSink();
                    return false;
                }
                if (qobject_cast<QDockWidget*>(p)) return false;
                if (p->isWindow()) {
                    if (p == this) FocusToSink();
                    return false;
                }
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            const int key = k->key();
            // F2 to F12 and Ctrl+Z (with its real shift state, so Ctrl+Shift+Z stays redo) go to
            // the running commands whatever has the focus; F1 is the help action's.
            const bool fkey = key >= Qt::Key_F2 && key <= Qt::Key_F12;
            const bool undo = key == Qt::Key_Z && (k->modifiers() & Qt::ControlModifier);
            // Delete acts on the drawing only while the pointer is over a view's drawing area.
            bool del = false;
            if (key == Qt::Key_Delete) {
                QWidget* under = QApplication::widgetAt(QCursor::pos());
                del = under && qobject_cast<QOpenGLWidget*>(under) && ViewOf(under);
            }
            if (!fkey && !undo && !del) return false;
            // Only the window's own keys: a modal dialog keeps its keys.
            if (QApplication::activeModalWidget()) return false;
            TShiftState shift;
            if (k->modifiers() & Qt::ShiftModifier) shift.Include(ssShift);
            if (k->modifiers() & Qt::ControlModifier) shift.Include(ssCtrl);
            std::uint16_t vk = VirtualKeyFromQt(key);
            return ToListener(vk, shift);
        }
        default: return false;
    }
}

std::array<bool, StatusPanelCount> StatusFieldsShown(int barWidth, const std::array<int, StatusPanelCount>& widths,
                                                     const std::array<bool, StatusPanelCount>& wanted, int gap) {
    std::array<bool, StatusPanelCount> shown = wanted;
    shown[spInfoMessage] = true;
    const auto need = [&] {
        int sum = 0, n = 0;
        for (int i = 0; i < StatusPanelCount; ++i)
            if (shown[static_cast<std::size_t>(i)]) {
                sum += widths[static_cast<std::size_t>(i)];
                ++n;
            }
        return sum + gap * std::max(0, n - 1);
    };
    static constexpr std::array<std::array<TStatusPanel, 2>, 7> leftOut{{{spLog, spLog},
                                                                         {spSel, spSelInfo},
                                                                         {spZLabel, spZ},
                                                                         {spYLabel, spY},
                                                                         {spXLabel, spX},
                                                                         {spGridMode, spGridMode},
                                                                         {spCommandInfo, spCommandInfo}}};
    for (const auto& group : leftOut) {
        if (need() <= barWidth) break;
        for (TStatusPanel p : group) shown[p] = false;
    }
    return shown;
}

void TMainform::FitStatusFields() {
    QStatusBar* bar = statusBar();
    if (!bar || !FStatusPanels[spInfoMessage]) return;
    const int gap = bar->layout() ? std::max(0, bar->layout()->spacing()) : 0;
    const QMargins m = bar->contentsMargins();
    // The bar's own margins and the edges its layout keeps free at both ends.
    const int room = bar->width() - m.left() - m.right() - 2 * StatusBarEdge;
    const std::array<bool, StatusPanelCount> shown = StatusFieldsShown(room, FStatusWidths, FStatusWanted, gap);
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (FStatusPanels[i]->isVisibleTo(bar) != shown[i]) FStatusPanels[i]->setVisible(shown[i]);
}

bool TMainform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MPanel && event->type() == QEvent::Resize) {
        MPanelResize();
        return false;
    }
    if (watched == statusBar() && event->type() == QEvent::Resize) {
        FitStatusFields();
        return false;
    }
    if (event->type() == QEvent::Enter && AutoHideTabEntered(watched)) return false;
    if (event->type() == QEvent::LayoutRequest && FUserPanelContent && watched == FUserPanelContent) {
        FollowUserPanelContent();
        return false;
    }
    if (watched == FStatusPanels[spSel] && event->type() == QEvent::MouseButtonDblClick) {
        if (FApp) FApp->SelectAllContent();
        return true;
    }
    // Only events sent to widgets are routed: a key press or a click reaches the application's
    // filter once for every object it is offered to; the first, the widget, decides.
    if (!watched->isWidgetType()) return QMainWindow::eventFilter(watched, event);
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) &&
        ApplicationEventsMessage(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// --- show and close ---------------------------------------------------------------------------------------

void TMainform::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (FShown) return;
    FShown = true;
    FormShow();
}

void TMainform::FormShow() {
    if (FApp) FApp->LoadDefaultCommands();
}

bool TMainform::FormCloseQuery() {
    QApplication::processEvents();
    return !FApp || FApp->CanFinishApplication();
}

void TMainform::FormClose() {
    if (!FApp) return;
    FApp->DeleteFormEventsHanler(FAppEvent.get());
    FApp->FinishApplication();
    ReleaseApplication();
}

void TMainform::closeEvent(QCloseEvent* e) {
    if (FClosed) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FClosed = true;
    FormClose();
    e->accept();
}

}  // namespace cvp
