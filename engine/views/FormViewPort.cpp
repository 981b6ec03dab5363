/*
 * Puts one view of the drawing on screen: a GL area framed by a button bar and optional scroll
 * bars. Mouse and wheel events go from the area to FCamera, which calls back through the hooks set
 * in the constructor and in SetHandlers; requests to draw come back through Paint and
 * DynamicPaint. These set a pending flag and repaint, and PaintGL decides from the flags what
 * FRenderer draws. GL work outside a frame must make the area's context current first, while
 * inside one, marked by FInPaint, it is current already. The file also checks the machine's OpenGL
 * and spreads the first frames of several views over event-loop turns.
 */
#include "engine/views/FormViewPort.h"
#include "engine/views/ViewSnapPick.h"
#include "engine/foundation/RangeUtils.h"

#include "engine/views/FormVPSettings.h"

#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"
#include "platform/AtomicFile.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <cstring>
#include <filesystem>
#include <future>
#include <system_error>

namespace cvp {
namespace {

constexpr int ButtonSize = 18;
// Buttons follow one another at this pitch, the first this far from the bar's start.
constexpr int ButtonPitch = 20, ButtonMargin = 2;
// Wheel silence before the full repaint and the replay of the mouse move.
constexpr int WheelRedrawMs = 300;

struct TButtonDef {
    TViewPortButtons Id;
    const char* Hint;
    int Image;  // index into the view images
};
// The order matters twice: it is the order on the bar, and the popup menu takes its first six
// entries from here by index. The images given for the three drop-downs are just the starting
// ones, replaced by UpdateButtons.
constexpr TButtonDef ButtonDefs[10] = {
    {vpSettings, "Настройки вида", 13},
    {vpZoomWindow, "Увеличить область", 14},
    {vpFitAll, "Вписать всё", 15},
    {vpFitSel, "Вписать выделенное", 16},
    {vpUndo, "Предыдущий вид", 17},
    {vpRedo, "Следующий вид", 18},
    {vpProjection, "Параллельная проекция", 3},
    {vpRenderMode, "Затенение", 0},
    {vpSavedViews, "Сохранённые виды", 19},
    {vpOrientation, "Вид сверху", 6},
};
// The first image of each drop-down menu's items (one image an item, in order).
constexpr int ProjectionImage = 3, RenderImage = 0, OrientationImage = 6;
// Captions, images and menu tags run in parallel: caption i belongs to image OrientationImage + i
// and to tag i + 1, which is cast to TViewOrientation.
const char* const OrientationCaptions[7] = {"Сверху", "Снизу", "Спереди", "Сзади", "Слева", "Справа", "Изометрия"};
const char* const RenderCaptions[3] = {"Затенение", "Каркас", "Скрытые линии"};
const char* const ProjectionCaptions[2] = {"Параллельная проекция", "Перспективная проекция"};

// Merges Qt's separate modifier and button flags into the one set the camera takes; the Meta key
// and extra mouse buttons have no member and are dropped.
TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    TShiftState s;
    if (m & Qt::ShiftModifier) s.Include(ssShift);
    if (m & Qt::AltModifier) s.Include(ssAlt);
    if (m & Qt::ControlModifier) s.Include(ssCtrl);
    if (b & Qt::LeftButton) s.Include(ssLeft);
    if (b & Qt::RightButton) s.Include(ssRight);
    if (b & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

// For a button other than these three the result is false and out stays unset, so callers must
// return before using it.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
        case Qt::LeftButton: out = mbLeft; return true;
        case Qt::RightButton: out = mbRight; return true;
        case Qt::MiddleButton: out = mbMiddle; return true;
        default: return false;
    }
}

Qt::CursorShape CursorShapeOf(std::int32_t id) {
    switch (id) {
        case 1: return Qt::ClosedHandCursor;    // ROTCURSOR
        case 2: return Qt::SizeVerCursor;       // ELEVCURSOR
        case 3: return Qt::SizeVerCursor;       // ZOOMCURSOR
        case 4: return Qt::SizeHorCursor;       // SLIDECURSOR
        case 5: return Qt::CrossCursor;         // FENCECURSOR
        case 6: return Qt::PointingHandCursor;  // SELECTCURSOR
        case 7: return Qt::CrossCursor;         // DRAWCURSOR
        case 8: return Qt::PointingHandCursor;  // SELECTCURSOR2
        case 9: return Qt::CrossCursor;         // DRAWCURSOR2
        case 10: return Qt::SizeAllCursor;      // MOVECURSOR
        case 11: return Qt::SizeVerCursor;      // VERTRESIZECURSOR
        case 12: return Qt::SizeHorCursor;      // HORRESIZECURSOR
        case 13: return Qt::IBeamCursor;        // EDITCURSOR
        case 14: return Qt::OpenHandCursor;     // DRAGCURSOR
        case 15: return Qt::ClosedHandCursor;   // ROTATECURSOR
        case 16: return Qt::ForbiddenCursor;    // SELECTDISABLEDCURSOR
        default: return Qt::ArrowCursor;
    }
}

// The wheel over a scroll bar does not scroll the view.
class TNoWheel final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true ends the event here, so the scroll bar does not see it.
    bool eventFilter(QObject* o, QEvent* e) override {
        return e->type() == QEvent::Wheel || QObject::eventFilter(o, e);
    }
};

// A drop-down button: its image and a small triangle in the corner instead of the style's arrow.
class TDropDownButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // The menu features are cleared from the option before drawing, so the style paints a plain
    // button and adds no arrow of its own; the triangle follows by hand unless the plainDropDown
    // property, set by SetButtonLayout, turns it off.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        if (property("plainDropDown").toBool()) return;
        p.setPen(Qt::NoPen);
        p.setBrush(palette().buttonText());
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF corner[3] = {{13, 15}, {15, 17}, {17, 15}};
        p.drawPolygon(corner, 3);
    }
};

// Translates a slider action into the scroll code the camera understands. The end of a drag is not
// an action in Qt, so scEndScroll comes from sliderReleased instead.
bool ScrollCodeOf(int action, TScrollCode& code) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = scLineUp; return true;
        case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; return true;
        case QAbstractSlider::SliderPageStepSub: code = scPageUp; return true;
        case QAbstractSlider::SliderPageStepAdd: code = scPageDown; return true;
        case QAbstractSlider::SliderToMinimum: code = scTop; return true;
        case QAbstractSlider::SliderToMaximum: code = scBottom; return true;
        case QAbstractSlider::SliderMove: code = scTrack; return true;
        default: return false;
    }
}

// An image of a bar read from its two files when first asked for: a view makes its bar's and
// menus' images at once, most of them not shown before the user opens a menu.
class TImageFilesEngine final : public QIconEngine {
public:
    TImageFilesEngine(QString base, int size) : FBase(std::move(base)), FSize(size) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Files().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Files().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Files().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Files().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Files().availableSizes(mode, state);
    }
    bool isNull() override { return Files().isNull(); }
    QString key() const override { return QStringLiteral("TImageFilesEngine"); }
    // A copy takes FRead and FIcon along, so a clone of an icon already read does not add the
    // files again.
    QIconEngine* clone() const override { return new TImageFilesEngine(*this); }

private:
    // The paint and size methods all come through here, so whichever is called first reads the
    // files. FRead is set whatever was found, so a missing file is not looked for again.
    const QIcon& Files() {
        if (!FRead) {
            // Both sizes, whatever the screen's pixel ratio at the time.
            FIcon.addFile(FBase + ".png", QSize(FSize, FSize));
            FIcon.addFile(FBase + "@2x.png", QSize(2 * FSize, 2 * FSize));
            FRead = true;
        }
        return FIcon;
    }
    QString FBase;
    int FSize;
    bool FRead = false;
    QIcon FIcon;
};

}  // namespace

// Index 14 with folder "view" and size 16 leads to ":/icons/view/zoom_window", read later as the
// .png at 16 pixels and the @2x.png at 32. An index outside the table gives an empty icon. The
// QIcon takes ownership of the engine.
QIcon ViewImageOf(const char* folder, int index, int size) {
    static const char* const Names[ViewImageCount] = {"shade",         "wireframe",     "hidden_lines", "parallel",
                                                      "perspective",   "orient_custom", "orient_top",   "orient_bottom",
                                                      "orient_front",  "orient_back",   "orient_left",  "orient_right",
                                                      "orient_iso",    "settings",      "zoom_window",  "fit_all",
                                                      "fit_selection", "view_previous", "view_next",    "saved_views"};
    if (index < 0 || index >= ViewImageCount) return {};
    return QIcon(new TImageFilesEngine(
        QStringLiteral(":/icons/%1/%2").arg(QLatin1String(folder), QLatin1String(Names[index])), size));
}

QIcon ViewImage(int index) { return ViewImageOf("view", index, 16); }

// The views and the startup check share this format, so what the check proves holds for the views.
// The compatibility profile is needed for immediate mode and the matrix stack; swap interval 0
// keeps a buffer swap from waiting for the screen's refresh.
QSurfaceFormat ViewSurfaceFormat(bool multisample) {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setDepthBufferSize(24);
    f.setStencilBufferSize(8);
    f.setSamples(multisample ? 2 : 0);
    f.setSwapInterval(0);
    return f;
}

namespace {

// The offscreen surface of the check; null with the error text when not.
std::unique_ptr<QOffscreenSurface> CheckSurface(std::string& ErrText) {
    // Without an application object Qt has no platform to make a surface on, so this is tested
    // before anything else.
    if (!QGuiApplication::instance()) {
        ErrText = "Ошибка инициализации OpenGL.";
        return nullptr;
    }
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(ViewSurfaceFormat(false));
    surface->create();
    if (!surface->isValid()) {
        ErrText = "Ошибка получения контекста устройства.";
        return nullptr;
    }
    return surface;
}

// A context of the views' format made current on surface and asked, on the calling thread.
bool CheckContext(QOffscreenSurface& surface, bool& MultiSamplePossible, std::string& ErrText) {
    QOpenGLContext ctx;
    ctx.setFormat(ViewSurfaceFormat(false));
    if (!ctx.create()) {
        ErrText = "Ошибка создания контекста рендеринга.";
        return false;
    }
    if (!ctx.makeCurrent(&surface)) {
        ErrText = "Ошибка активации контекста рендеринга.";
        return false;
    }
    // A context may be created with another format than the one asked for, so the answer is read
    // from the context itself. A core profile of 3.2 or later is refused; 3.1 or a 4.6
    // compatibility profile passes.
    const QSurfaceFormat got = ctx.format();
    // Immediate mode, the matrix stack and selection need a compatibility (or pre-3.2) context;
    // a software renderer is accepted.
    const bool legacy = got.profile() != QSurfaceFormat::CoreProfile || got.majorVersion() < 3 ||
                        (got.majorVersion() == 3 && got.minorVersion() < 2);
    // The query needs the current context, so it comes before doneCurrent, even when the profile
    // is about to be refused.
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    ctx.doneCurrent();
    if (!legacy) {
        ErrText = "Ошибка инициализации формата пикселей.";
        return false;
    }
    // Two samples is what ViewSurfaceFormat asks for when multisampling is on.
    MultiSamplePossible = samples >= 2;
    return true;
}

}  // namespace

// Both results are cleared first, so a failure leaves multisampling false and ErrText holding the
// reason. The surface stays alive until the context check has returned.
bool SetupGLPixelFormat(bool& MultiSamplePossible, std::string& ErrText) {
    MultiSamplePossible = false;
    ErrText.clear();
    const std::unique_ptr<QOffscreenSurface> surface = CheckSurface(ErrText);
    return surface && CheckContext(*surface, MultiSamplePossible, ErrText);
}

// Written by the checking thread and read by the owner. The future is the only synchronisation:
// the other members may be read once Ok has been waited for.
struct TGLFormatCheck::TState {
    bool MultiSample = false;
    bool SurfaceMade = false;
    std::string Error;
    std::future<bool> Ok;
};

// Starts the check early on a thread of its own where that is possible. The thread works on the
// heap-allocated state and not on this object; where no thread is started, Ok stays invalid and
// Finish sees that.
TGLFormatCheck::TGLFormatCheck() : F(std::make_unique<TState>()) {
    // On X11 the offscreen surface is a GLX buffer of the server's, which needs no GUI thread;
    // elsewhere the check waits for Finish.
    if (!QGuiApplication::instance() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    F->Ok = std::async(std::launch::async, [s = F.get()] {
        const std::unique_ptr<QOffscreenSurface> surface = CheckSurface(s->Error);
        // A null handle means Qt has put a hidden window in place of a real offscreen surface; the
        // thread then stops before making a context and leaves the work to Finish.
        s->SurfaceMade = surface && surface->handle();
        return s->SurfaceMade && CheckContext(*surface, s->MultiSample, s->Error);
    });
}

// The thread writes through a raw pointer into F, so F may not be freed before the thread has
// ended.
TGLFormatCheck::~TGLFormatCheck() {
    if (F->Ok.valid()) F->Ok.wait();
}

// Takes the thread's answer, waiting for it if need be, or runs the whole check on the calling
// thread. get() uses the future up, so a second call finds it invalid and checks anew.
bool TGLFormatCheck::Finish(bool& MultiSamplePossible, std::string& ErrText) {
    if (!F->Ok.valid()) return SetupGLPixelFormat(MultiSamplePossible, ErrText);
    const bool ok = F->Ok.get();
    // Where the surface was a hidden window, which needs the GUI thread, the check runs there.
    if (!F->SurfaceMade) return SetupGLPixelFormat(MultiSamplePossible, ErrText);
    MultiSamplePossible = F->MultiSample;
    ErrText = F->Error;
    return ok;
}

// Rows are copied one by one at four bytes a pixel, so the layouts of the two images need to agree
// only within a row. An empty bitmap writes no file and returns false.
bool SaveBitmapPng(const TViewBitmap& bmp, const std::string& filename) {
    if (bmp.Empty()) return false;
    QImage img(bmp.Width, bmp.Height, QImage::Format_RGBA8888);
    for (int y = 0; y < bmp.Height; ++y)
        std::memcpy(img.scanLine(y), bmp.Pixel(0, y), static_cast<std::size_t>(bmp.Width) * 4);
    // An opaque picture is saved without an alpha channel, so leftover alpha values cannot make it
    // see-through.
    if (!bmp.Transparent) img = img.convertToFormat(QImage::Format_RGB888);
    const std::filesystem::path target(filename);
    try {
        // The picture goes to a temporary file that takes the target's name only after save has
        // succeeded; a failed save leaves an existing target as it was.
        TOwnedTemporary part = ReserveMarkedTemporary(target);
        return img.save(QString::fromStdString(part.Path().string()), "PNG") && part.RenameTo(target) == 0;
    } catch (const EAtomicFileError&) {
        return false;
    }
}

// --- the GL area ------------------------------------------------------------------------------

TViewGLArea::TViewGLArea(TViewPortForm& form) : QOpenGLWidget(&form), FForm(form) {
    // Keeps the framebuffer's contents between frames. PaintGL relies on this: with nothing
    // pending it draws nothing and the last picture stays.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // Without tracking Qt reports moves only while a button is held, and the camera would miss the
    // plain hover moves.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
}

void TViewGLArea::initializeGL() { FForm.InitGL(); }
void TViewGLArea::resizeGL(int, int) { FForm.ResizeGL(); }
void TViewGLArea::paintGL() { FForm.PaintGL(); }

void TViewGLArea::mousePressEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    const QPoint p = e->position().toPoint();
    // The pressed button is added to the held ones, so the shift state contains it in any case. On
    // release buttons() no longer holds the released button, which reaches the camera as the first
    // argument only.
    FForm.FCamera.MouseDown(b, ShiftOf(e->modifiers(), e->buttons() | e->button()), p.x(), p.y());
}

void TViewGLArea::mouseReleaseEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    const QPoint p = e->position().toPoint();
    FForm.FCamera.MouseUp(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TViewGLArea::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    FForm.FCamera.MouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TViewGLArea::wheelEvent(QWheelEvent* e) {
    const QPoint p = e->position().toPoint();
    // An event the camera does not use is ignored, so Qt offers it to the parent widget.
    if (FForm.FCamera.MouseWheel(e->angleDelta().y(), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y()))
        e->accept();
    else
        e->ignore();
}

void TViewGLArea::enterEvent(QEnterEvent* e) {
    if (FForm.FHandlers.MouseEnter) FForm.FHandlers.MouseEnter(&FForm);
    QOpenGLWidget::enterEvent(e);
}

void TViewGLArea::leaveEvent(QEvent* e) {
    if (FForm.FHandlers.MouseLeave) FForm.FHandlers.MouseLeave(&FForm);
    QOpenGLWidget::leaveEvent(e);
}

// --- the view window ---------------------------------------------------------------------------

TViewPortForm::TViewPortForm(TViewKind kind, std::int32_t viewId, bool multiSamplePossible, QWidget* parent)
    : QWidget(parent), FKind(kind), FIndex(viewId) {
    setObjectName("TViewPortForm");
    setMinimumSize(100, 100);
    resize(534, 377);
    FCamera.MultiSamplePossible = multiSamplePossible;
    // The option is cleared along with the capability, so the camera does not start with
    // multisampling on where there is none.
    if (!multiSamplePossible) FCamera.FViewOptions.Multisampling = false;
    FCamera.FViewOptions.ViewID = viewId;
    // The callbacks receive the sender as void*, which loses the type. With several base classes
    // the address of the IView part can differ from this, so the cast has to come before the
    // conversion.
    FCamera.EventSender = static_cast<IView*>(this);
    FArea = new TViewGLArea(*this);
    // The area's framebuffer has no samples: the renderer draws into a multisampled target of its
    // own and resolves each complete frame into it, so a frame's background alone, as the window
    // draws while its views wait for their first frames, needs no resolve.
    FArea->setFormat(ViewSurfaceFormat(false));
    FRenderer.Samples = ViewSurfaceFormat(multiSamplePossible).samples();
    BuildButtonBar();

    FCamera.OnPaint = [this] { Paint(); };
    FCamera.OnSelectRegion = [this](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                    std::int32_t maxCount, bool cm,
                                    bool nearest) { return SelectRegion(x, y, w, h, maxCount, cm, nearest); };
    // The camera calls this from mouse handling, outside a frame, so the context is made current
    // for the call and released after it. Before the GL set-up is done there is nothing to pick
    // from.
    FCamera.OnPickNaviCube = [this](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        if (!IsReady()) return;
        FArea->makeCurrent();
        FRenderer.PickNaviCube(x, y, w, h);
        FArea->doneCurrent();
    };
    FCamera.OnReadDepth = [this](std::int32_t x, std::int32_t y, float& depth) {
        if (!IsReady()) return false;
        FArea->makeCurrent();
        const bool ok = FRenderer.ReadDepth(x, y, depth);
        FArea->doneCurrent();
        return ok;
    };
    FCamera.OnStateChanged = [this] { UpdateButtons(); };
    FCamera.OnSetCursor = [this](std::int32_t id) { FArea->setCursor(CursorShapeOf(id)); };
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(WheelRedrawMs);
    // Runs once the wheel has been quiet for WheelRedrawMs. WheelZoom is cleared before Paint, so
    // the full frame is drawn with the zoom over; the last mouse position is then replayed with
    // coordinates worked out after that frame, and the dynamic part is drawn last.
    connect(timer, &QTimer::timeout, this, [this] {
        if (!FCamera.WheelZoom) return;
        FCamera.WheelZoom = false;
        Paint();
        if (FCamera.ViewMouseMove) {
            const TVector3D P = FCamera.ViewPointToDepthPoint(FCamera.last_x, FCamera.last_y);
            FCamera.ViewMouseMove(FCamera.EventSender, {}, FCamera.last_x, FCamera.last_y, P.x, P.y, P.z);
        }
        DynamicPaint();
    });
    // start() on a running timer begins the interval again, so a burst of wheel steps ends in one
    // redraw, 300 ms after the last step.
    FCamera.OnWheelZoom = [timer] { timer->start(); };
    // Asked for at each use and not stored, because QOpenGLWidget makes a new framebuffer when it
    // is resized.
    FRenderer.DefaultFramebuffer = [this] { return FArea->defaultFramebufferObject(); };

    if (kind == TViewKind::View2D) {
        // A 2D view gets no projection and orientation buttons; the other kinds get every button
        // of the table except the saved views.
        FCamera.FViewOptions.Mode2D = true;
        TVPButtonsSet b;
        for (TViewPortButtons x : {vpSettings, vpZoomWindow, vpFitAll, vpFitSel, vpUndo, vpRedo, vpRenderMode})
            b.Include(x);
        SetButtons(b);
    } else {
        TVPButtonsSet b;
        for (const TButtonDef& d : ButtonDefs)
            if (d.Id != vpSavedViews) b.Include(d.Id);
        SetButtons(b);
    }
    SetFileName({});
    UpdateButtons();
    LayoutFrame();
    LocStrings().LocalizeForm(this);
}

TViewPortForm::~TViewPortForm() {
    // The renderer's GL objects can be freed only with their context current, and the area that
    // owns the context is deleted later, by the QWidget base. A view that was never initialised
    // has nothing to release.
    if (IsReady() && FArea->context()) {
        FArea->makeCurrent();
        FRenderer.Release();
        FArea->doneCurrent();
    }
}

// Builds the bar's buttons, their three drop-down menus and the popup menu that repeats them. The
// menus come first because the buttons are given them below. Placing and showing the buttons is
// left to LayoutFrame, icons and check marks to UpdateButtons.
void TViewPortForm::BuildButtonBar() {
    FPanel = new QWidget(this);
    FPanel->setObjectName("pnlButtons");
    auto menu = [this](QMenu*& m, const char* const* captions, int n, int firstTag, int firstImage,
                       const std::function<void(int)>& onTag) {
        m = new QMenu(this);
        auto* group = new QActionGroup(m);
        group->setExclusive(true);
        for (int i = 0; i < n; ++i) {
            QAction* a = m->addAction(ViewImage(firstImage + i), Tr(this, captions[i]));
            a->setCheckable(true);
            a->setData(firstTag + i);
            group->addAction(a);
            // onTag is copied into the connection; a reference would dangle, since the function
            // object lives only for the call that builds the menu. It listens to triggered, which
            // a user's choice emits and setChecked does not.
            connect(a, &QAction::triggered, this, [onTag, tag = firstTag + i] { onTag(tag); });
        }
        m->actions().front()->setChecked(true);
    };
    menu(FProjectionMenu, ProjectionCaptions, 2, 1, ProjectionImage,
         [this](int tag) { FCamera.ChooseProjection(tag); });
    menu(FRenderMenu, RenderCaptions, 3, 1, RenderImage, [this](int tag) { FCamera.ChooseRenderMode(tag); });
    menu(FOrientationMenu, OrientationCaptions, 7, 1, OrientationImage,
         [this](int tag) { FCamera.RotateToOrientation(static_cast<TViewOrientation>(tag), 0, 0); });
    for (const TButtonDef& d : ButtonDefs) {
        const bool dropDown = d.Id == vpProjection || d.Id == vpRenderMode || d.Id == vpOrientation;
        QToolButton* b = dropDown ? new TDropDownButton(FPanel) : new QToolButton(FPanel);
        b->setAutoRaise(true);
        b->setFixedSize(ButtonSize, ButtonSize);
        b->setIcon(ViewImage(d.Image));
        b->setIconSize(QSize(ButtonSize - 2, ButtonSize - 2));
        b->setToolTip(Tr(this, d.Hint));
        // A click on the bar leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        FButtons[d.Id] = b;
    }
    FButtons[vpProjection]->setMenu(FProjectionMenu);
    FButtons[vpRenderMode]->setMenu(FRenderMenu);
    FButtons[vpOrientation]->setMenu(FOrientationMenu);
    for (TViewPortButtons b : {vpProjection, vpRenderMode, vpOrientation})
        FButtons[b]->setPopupMode(QToolButton::InstantPopup);
    auto* self = static_cast<IView*>(this);
    connect(FButtons[vpSettings], &QToolButton::clicked, this, [this, self] {
        if (FHandlers.ShowSettings) FHandlers.ShowSettings(self);
    });
    connect(FButtons[vpZoomWindow], &QToolButton::clicked, this, [this] {
        if (FHandlers.ZoomWindow) FHandlers.ZoomWindow(FIndex);
    });
    connect(FButtons[vpFitAll], &QToolButton::clicked, this, [this] {
        if (FHandlers.FitView) FHandlers.FitView(FIndex);
        // Follows the handler, so that the camera sees the fitted view and not the one before it.
        // The handler is optional, the call is not.
        FCamera.AddChanges();
    });
    connect(FButtons[vpFitSel], &QToolButton::clicked, this, [this] {
        if (FHandlers.FitSelView) FHandlers.FitSelView(FIndex);
        FCamera.AddChanges();
    });
    connect(FButtons[vpUndo], &QToolButton::clicked, this, [this] { FCamera.UndoChanges(); });
    connect(FButtons[vpRedo], &QToolButton::clicked, this, [this] { FCamera.RedoChanges(); });

    FPopup = new QMenu(this);
    for (int i = 0; i < 6; ++i) {
        QAction* a = FPopup->addAction(ViewImage(ButtonDefs[i].Image), Tr(this, ButtonDefs[i].Hint));
        // The entry presses the bar's button, so both share one action. click() works on a hidden
        // button too, but does nothing on a disabled one.
        connect(a, &QAction::triggered, FButtons[ButtonDefs[i].Id], &QToolButton::click);
    }
    auto sub = [this](const char* title, const char* const* captions, int n, int firstImage,
                      const std::function<void(int)>& onTag) {
        QMenu* m = FPopup->addMenu(Tr(this, title));
        for (int i = 0; i < n; ++i) {
            QAction* a = m->addAction(ViewImage(firstImage + i), Tr(this, captions[i]));
            // Numbers the entries from 1, like the tags of the drop-down menus, so both menus
            // reach the same camera calls with the same numbers.
            connect(a, &QAction::triggered, this, [onTag, tag = i + 1] { onTag(tag); });
        }
    };
    static const char* const projShort[2] = {"Параллельная", "Перспективная"};
    sub("Проекция", projShort, 2, ProjectionImage, [this](int t) { FCamera.ChooseProjection(t); });
    sub("Режим отрисовки", RenderCaptions, 3, RenderImage, [this](int t) { FCamera.ChooseRenderMode(t); });
    sub("Ориентация", OrientationCaptions, 7, OrientationImage,
        [this](int t) { FCamera.RotateToOrientation(static_cast<TViewOrientation>(t), 0, 0); });
}

// Brings icons, hints and check marks in line with the camera; it runs whenever the camera reports
// a changed state. It sets check marks with setChecked, which does not emit triggered, so the
// camera is not called back.
void TViewPortForm::UpdateButtons() {
    const std::int32_t rm = FCamera.RenderModeIndex();
    // With ModeHint set the button tells just shaded from wireframe, by the Mode option; the
    // menu's check mark still follows the render mode index.
    if (FCamera.ModeHint) {
        const bool shaded = FCamera.FViewOptions.Mode;
        FButtons[vpRenderMode]->setToolTip(Tr(this, shaded ? "Режим затенения" : "Каркасный режим"));
        FButtons[vpRenderMode]->setIcon(Image(RenderImage + (shaded ? 0 : 1)));
    } else {
        FButtons[vpRenderMode]->setToolTip(Tr(this, RenderCaptions[rm]));
        FButtons[vpRenderMode]->setIcon(Image(RenderImage + rm));
    }
    FRenderMenu->actions()[rm]->setChecked(true);
    const int proj = FCamera.FViewOptions.Perspective ? 1 : 0;
    FButtons[vpProjection]->setToolTip(Tr(this, ProjectionCaptions[proj]));
    FButtons[vpProjection]->setIcon(Image(ProjectionImage + proj));
    FProjectionMenu->actions()[proj]->setChecked(true);
    const TViewOrientation o = FCamera.FViewOrientation;
    // Orientation 1 gives image 6, orient_top; the - 1 lets 0 land on image 5, orient_custom,
    // which no menu entry uses.
    FButtons[vpOrientation]->setIcon(Image(OrientationImage - 1 + o));
    if (o == voCustom) {
        FButtons[vpOrientation]->setToolTip(Tr(this, "Произвольный"));
        for (QAction* a : FOrientationMenu->actions()) {
            // An exclusive group does not let its checked action be unchecked, so exclusivity is
            // lifted for the moment and put back.
            a->actionGroup()->setExclusive(false);
            a->setChecked(false);
            a->actionGroup()->setExclusive(true);
        }
    } else {
        // The menu starts at orientation 1, so entry o - 1 belongs to orientation o.
        QAction* a = FOrientationMenu->actions()[o - 1];
        FButtons[vpOrientation]->setToolTip(a->text());
        a->setChecked(true);
    }
}

void TViewPortForm::SetButtons(TVPButtonsSet bts) {
    FVPButtons = bts;
    LayoutFrame();
}

// Replaces the default look of the bar with the caller's sizes, offsets and images. The layout is
// stored first because Image and LayoutFrame, called below, both read it.
void TViewPortForm::SetButtonLayout(const TViewButtonLayout& layout) {
    FButtonLayout = layout;
    FFrame.BarSize = layout.BarSize;
    for (QToolButton* b : FButtons) {
        b->setFixedSize(layout.ButtonSize, layout.ButtonSize);
        b->setIconSize(QSize(layout.ButtonSize - 2, layout.ButtonSize - 2));
    }
    for (TViewPortButtons b : {vpProjection, vpRenderMode, vpOrientation})
        FButtons[b]->setProperty("plainDropDown", layout.PlainDropDowns);
    ApplyImages();
    LayoutFrame();
}

// Uses the layout's own image source if it has one, else the built-in images; an index means the
// same in both.
QIcon TViewPortForm::Image(int index) const {
    return FButtonLayout && FButtonLayout->Images ? FButtonLayout->Images(index) : ViewImage(index);
}

void TViewPortForm::ApplyImages() {
    for (const TButtonDef& d : ButtonDefs) FButtons[d.Id]->setIcon(Image(d.Image));
    const auto menu = [this](QMenu* m, int firstImage) {
        const QList<QAction*> actions = m->actions();
        for (int i = 0; i < actions.size(); ++i) actions[i]->setIcon(Image(firstImage + i));
    };
    menu(FProjectionMenu, ProjectionImage);
    menu(FRenderMenu, RenderImage);
    menu(FOrientationMenu, OrientationImage);
    // The popup: the first six buttons' entries, then the three sub-menus in the same order.
    const QList<QAction*> popup = FPopup->actions();
    // Entries 0..5 repeat the buttons; 6, 7 and 8 are the projection, render mode and orientation
    // sub-menus. The numbers follow the order in which BuildButtonBar adds them and must change
    // with it.
    for (int i = 0; i < popup.size(); ++i) {
        if (i < 6) {
            popup[i]->setIcon(Image(ButtonDefs[i].Image));
        } else if (QMenu* sub = popup[i]->menu(); sub && i < 9) {
            const int first = i == 6 ? ProjectionImage : i == 7 ? RenderImage : OrientationImage;
            menu(sub, first);
        }
    }
    // Comes last: the loop above gave the drop-down buttons their table images, and this puts back
    // those of the current modes.
    UpdateButtons();
}

void TViewPortForm::SetToolBar(bool value, TBarSide side) {
    FFrame.ToolBar = value;
    // Hiding the bar keeps the side it was on; the side argument counts only when the bar is
    // shown.
    if (value) FFrame.Side = side;
    LayoutFrame();
}

void TViewPortForm::SetScrollBars(bool value) {
    // The bars are made at the first request and kept afterwards, hidden when switched off, so a
    // view without them does not pay for them. LayoutFrame takes a null FHScrollBar as "not made
    // yet".
    if (value && !FHScrollBar) {
        FScrollPanel = new QWidget(this);
        FScrollPanel->setObjectName("pnlScroll");
        auto* noWheel = new TNoWheel(this);
        for (const bool horizontal : {true, false}) {
            auto* bar = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, this);
            bar->setRange(0, ScrollRange);
            bar->setSingleStep(1);
            bar->setPageStep(10);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->installEventFilter(noWheel);
            // actionTriggered reports user actions before the new value is taken over, so
            // ScrollBarAction can still correct the position. setValue does not emit it, which
            // lets the code below reset the bars without scrolling the view.
            connect(bar, &QScrollBar::actionTriggered, this, [this, horizontal](int action) {
                TScrollCode code;
                if (ScrollCodeOf(action, code)) ScrollBarAction(horizontal, code);
            });
            connect(bar, &QScrollBar::sliderReleased, this,
                    [this, horizontal] { ScrollBarAction(horizontal, scEndScroll); });
            (horizontal ? FHScrollBar : FVScrollBar) = bar;
        }
    }
    if (value && !FFrame.ScrollBars) {
        // The bars go back to their start position, and the tags with them, when they change from
        // off to on; a repeated call with true leaves a scrolled bar alone.
        FHScrollTag = FVScrollTag = ScrollStart;
        FHScrollBar->setValue(ScrollStart);
        FVScrollBar->setValue(ScrollStart);
    }
    FFrame.ScrollBars = value;
    LayoutFrame();
}

// Offers the camera the position the slider is about to take, along with that direction's tag, and
// gets back the position it should have. If the two differ the slider is moved, so the camera has
// the last word.
void TViewPortForm::ScrollBarAction(bool horizontal, TScrollCode code) {
    QScrollBar* bar = horizontal ? FHScrollBar : FVScrollBar;
    const std::int32_t pos = bar->sliderPosition();
    const std::int32_t now = horizontal ? FCamera.HScrollBarScroll(code, pos, FHScrollTag)
                                        : FCamera.VScrollBarScroll(code, pos, FVScrollTag);
    if (now != pos) bar->setSliderPosition(now);
}

// Places everything inside the window from FFrame, the button set and the optional button layout.
// It depends on nothing but the present state, so it may be called after any change and at each
// resize.
void TViewPortForm::LayoutFrame() {
    const TViewportInsets in = ViewportInsets(FFrame);
    const int cw = width(), ch = height();
    // Width and height stay at least 1, so a window smaller than its insets does not give the area
    // an empty or negative size.
    FArea->setGeometry(in.Left, in.Top, std::max(1, cw - in.Left - in.Right), std::max(1, ch - in.Top - in.Bottom));
    const bool across = FFrame.Side == TBarSide::Bottom || FFrame.Side == TBarSide::Top;
    // Buttons one after another from the bar's start; `next` is where the bar's free part starts.
    int next = ButtonMargin;
    for (const TButtonDef& d : ButtonDefs) {
        QToolButton* b = FButtons[d.Id];
        // A button needs both the bar and its own place in the set. Hidden ones are skipped, so in
        // the default layout the rest close up.
        const bool shown = FFrame.ToolBar && FVPButtons.Contains(d.Id);
        b->setVisible(shown);
        if (!shown) continue;
        if (FButtonLayout) {
            // A given layout has fixed offsets, so a hidden button leaves a gap. next still
            // follows the farthest button shown: an offset of 40 with size 24 puts it at 40 + 24 +
            // 2 = 66.
            const int at = FButtonLayout->Offsets[d.Id];
            b->move(across ? QPoint(at, 0) : QPoint(0, at));
            next = std::max(next, at + FButtonLayout->ButtonSize + ButtonMargin);
            continue;
        }
        b->move(across ? QPoint(next, 0) : QPoint(0, next));
        // With the default pitch the buttons start at 2, 22, 42 and so on; after seven of them
        // next is 142.
        next += ButtonPitch;
    }
    const int P = FFrame.BarSize, S = FFrame.ScrollSize;
    FPanel->setVisible(FFrame.BarShown());
    switch (FFrame.Side) {
        case TBarSide::Bottom: FPanel->setGeometry(0, ch - P, cw, P); break;
        case TBarSide::Top: FPanel->setGeometry(0, 0, cw, P); break;
        case TBarSide::Left: FPanel->setGeometry(0, 0, P, ch - in.Bottom); break;
        case TBarSide::Right: FPanel->setGeometry(cw - P, 0, P, ch - in.Bottom); break;
    }
    if (!FHScrollBar) return;
    const bool on = FFrame.ScrollBars;
    // A scroll bar shares the button bar's strip when that lies on the same edge, the bottom for
    // the horizontal bar and the right for the vertical one.
    const bool hInBar = FFrame.BarShown() && FFrame.Side == TBarSide::Bottom;
    const bool vInBar = FFrame.BarShown() && FFrame.Side == TBarSide::Right;
    FHScrollBar->setVisible(on);
    FVScrollBar->setVisible(on);
    FScrollPanel->setVisible(on && !hInBar);
    if (!on) return;
    if (hInBar) {
        // The scroll bar takes what the buttons leave: with next at 142 it starts there and ends S
        // short of the right edge, where the corner is.
        const int x0 = FFrame.ToolBar ? next : 0;
        FHScrollBar->setGeometry(x0, ch - P, std::max(1, cw - S - x0), P);
    } else {
        // Here the horizontal bar has a strip of its own at the bottom, with the panel as
        // background across the full width.
        FScrollPanel->setGeometry(0, ch - S, cw, S);
        const int x0 = FFrame.ToolBar && FFrame.Side == TBarSide::Left ? P + ButtonMargin : ButtonMargin;
        FHScrollBar->setGeometry(x0, ch - S, std::max(1, cw - S - x0), S);
    }
    if (vInBar) {
        const int y0 = FFrame.ToolBar ? next : 0;
        FVScrollBar->setGeometry(cw - P, y0, P, std::max(1, ch - in.Bottom - y0));
    } else {
        FVScrollBar->setGeometry(cw - S, in.Top, S, std::max(1, ch - in.Top - in.Bottom));
    }
    // The scroll bars are siblings of the panels they lie on, not children, so they must be raised
    // to be visible and to get the mouse.
    FHScrollBar->raise();
    FVScrollBar->raise();
}

void TViewPortForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayoutFrame();
}

// Opens at the camera's last mouse position, which is in the area's coordinates. popup() returns
// at once, and the entries act through their connections.
void TViewPortForm::ShowPopupMenu() { FPopup->popup(FArea->mapToGlobal(QPoint(FCamera.last_x, FCamera.last_y))); }

std::unique_ptr<IView> TViewPortFactory::CreateView(TViewKind kind, std::int32_t viewId) {
    // The view is a Qt child of FParent and is owned by the returned pointer as well, so it has to
    // be destroyed before FParent is.
    auto v = std::make_unique<TViewPortForm>(kind, viewId, FMultiSample, FParent);
    // The share view stays hidden: it does not show with its parent, nor make a GL context.
    if (kind == TViewKind::Share)
        v->setVisible(false);
    else
        v->FWarmUp = FWarmUp;
    return v;
}

// Stores the handlers and wires the camera and renderer to them. The lambdas look FHandlers up
// when called and test it, so a handler left out is simply skipped. They pass on self in place of
// the camera's untyped sender.
void TViewPortForm::SetHandlers(TViewHandlers h) {
    FHandlers = std::move(h);
    auto* self = static_cast<IView*>(this);
    FCamera.ViewMouseDown = [this, self](void*, TMouseButton b, TShiftState s, std::int32_t x, std::int32_t y, double X,
                                         double Y, double Z) {
        if (FHandlers.MouseDown) FHandlers.MouseDown(self, b, s, x, y, X, Y, Z);
    };
    FCamera.ViewMouseUp = [this, self](void*, TMouseButton b, TShiftState s, std::int32_t x, std::int32_t y, double X,
                                       double Y, double Z) {
        if (FHandlers.MouseUp) FHandlers.MouseUp(self, b, s, x, y, X, Y, Z);
    };
    FCamera.ViewMouseMove = [this, self](void*, TShiftState s, std::int32_t x, std::int32_t y, double X, double Y,
                                         double Z) {
        if (FHandlers.MouseMove) FHandlers.MouseMove(self, s, x, y, X, Y, Z);
    };
    FCamera.OnRotate = [this, self] {
        if (FHandlers.Rotate) FHandlers.Rotate(self);
    };
    FCamera.OnGetZoomKoeff = [this] {
        // The factor is asked for anew each time the camera wants it; without a handler it is 1.2.
        FCamera.wheel_koeff = FHandlers.ZoomWheelFactor ? FHandlers.ZoomWheelFactor() : 1.2;
    };
    FRenderer.ViewDynamicPaint = [this, self] {
        if (FHandlers.DynamicPaint) FHandlers.DynamicPaint(self);
    };
    // The renderer's draw procedure is set only if there is something to call, because it has to
    // return a result.
    if (FHandlers.DrawContents)
        FRenderer.ViewDrawProcedure = [this, self](TViewOptions&) { return FHandlers.DrawContents(self); };
}

void TViewPortForm::SetViewId(std::int32_t id) {
    FIndex = id;
    FCamera.FViewOptions.ViewID = id;
    // Called with the unchanged name to rebuild the caption, which contains the view's number.
    SetFileName(FFileName);
}

void TViewPortForm::SetFile(std::int32_t fileId, const std::string& fileName) {
    FFileId = fileId;
    SetFileName(fileName);
}

TPixelRect TViewPortForm::Bounds() const {
    const QRect g = geometry();
    // Right and bottom are one past the last pixel: left 10 and width 100 give 110, where
    // QRect::right() would give 109.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void TViewPortForm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    setGeometry(left, top, width, height);
}

void TViewPortForm::SetIsVisible(bool value) {
    // Compares with the view's own flag and not with isVisible(), which is also false while a
    // parent is hidden.
    if (value == FIsVisible) return;
    FIsVisible = value;
    setVisible(value);
}

void TViewPortForm::SetMode2D(bool value) {
    FCamera.FViewOptions.Mode2D = value;
    SetFileName(FFileName);
}

void TViewPortForm::SetOrientationButtonEnabled(bool value) { FButtons[vpOrientation]->setEnabled(value); }

void TViewPortForm::SetGrid(const TViewGrid& grid) {
    FCamera.grid_size = grid.Size;
    FCamera.dyn_grid = grid.Dynamic;
    FCamera.grid_type = grid.Orientation;
    FCamera.GridColor = grid.Color;
}

// The caption for number 2 in 2D mode with the name "plan" reads "Вид 2 (2D) - plan"; without a
// name the last part is left out.
void TViewPortForm::SetFileName(const std::string& name) {
    FFileName = name;
    QString caption = Tr(this, "Вид") + " " + QString::number(FIndex);
    if (FCamera.FViewOptions.Mode2D) caption += " (2D)";
    if (!name.empty()) caption += " - " + QString::fromStdString(name);
    setWindowTitle(caption);
}

// Called by Qt with the context current, before the first frame. The pixel ratio is set ahead of
// Init, and the camera is marked ready last, when the renderer can serve it.
void TViewPortForm::InitGL() {
    FRenderer.PixelRatio = FArea->devicePixelRatioF();
    FRenderer.Init();
    FCamera.IsReady = true;
}

void TViewPortForm::ResizeGL() {
    const QPoint tl = FArea->mapToGlobal(QPoint(0, 0));
    const TPixelRect bounds{tl.x(), tl.y(), tl.x() + FArea->width(), tl.y() + FArea->height()};
    // The camera's paint hook is taken away during Resize, so the camera cannot ask for a repaint
    // from inside Qt's resize call. The frame is marked pending below instead, and Qt calls
    // paintGL after resizeGL.
    const auto paint = std::move(FCamera.OnPaint);
    FCamera.OnPaint = nullptr;
    FCamera.Resize(bounds, FArea->width(), FArea->height());
    FCamera.OnPaint = paint;
    // Read again because a resize may come from a move to a screen with another pixel ratio.
    FRenderer.PixelRatio = FArea->devicePixelRatioF();
    FRenderer.Resize();
    FFullPending = true;
    // While the view's updates are held (the window waits for its content), the programs of its
    // first frame are compiled meanwhile.
    if (FWarmUp && !updatesEnabled())
        FWarmUp->Start(FCamera, FRenderer.PixelRatio, ViewSurfaceFormat(FCamera.MultiSamplePossible));
}

// Draws the most that is pending: the background alone while the contents are held, a full frame
// with the dynamic part on top, or the dynamic part by itself. With nothing pending the kept
// framebuffer is shown again.
void TViewPortForm::PaintGL() {
    // While this is set, Paint and DynamicPaint return at once and the context is neither made
    // current nor released, so handlers called from the drawing cannot start a second frame.
    FInPaint = true;
    if (FContentsHeld) {
        // What is pending stays so for the view's turn.
        FRenderer.PaintBackground();
    } else if (FFullPending || !FRenderer.FrameStoreReady()) {
        // Its programs are compiled by then, or being compiled there.
        if (FWarmUp) FWarmUp->Wait();
        FRenderer.Paint();
        // The dynamic part goes over the finished frame, so one pass settles both flags.
        if (FDynamicPending) FRenderer.DynamicPaint();
        FFullPending = FDynamicPending = false;
        ++FFullFrames;
    } else if (FDynamicPending) {
        FRenderer.DynamicPaint();
        FDynamicPending = false;
    }
    FInPaint = false;
}

void TViewPortForm::DrawHeldContents() {
    // Must be cleared before Paint, which repaints at once; PaintGL would otherwise draw the
    // background again.
    FContentsHeld = false;
    Paint();
}

void TViewPortForm::PrepareHeldContents() {
    if (!IsReady() || !FArea->context()) return;
    FArea->makeCurrent();
    FRenderer.PrepareResolve();
    FArea->doneCurrent();
}

bool TViewPortForm::FramePending() const {
    const QWindow* w = window()->windowHandle();
    // True only while the frame can still arrive. A hidden or unexposed window gets no paint
    // events, so waiting for it would hold up the views after it.
    return FFullPending && IsReady() && isVisible() && updatesEnabled() && w && w->isExposed();
}

namespace {

// The views' first frames, one an event-loop turn: each turn a low-priority event posted by the
// turn before. A released view's frame may come a turn later (Qt composes the window at most once
// a screen refresh); the next view is released in the turn after it, and the first turn is left to
// the window's own drawing. Each view's resolve is prepared in the turn before its release.
class TFirstFrameTurns final : public QObject {
public:
    // Posts the first turn itself, and each later one is posted by the turn before. The views are
    // held by QPointer, so one that is destroyed in the meantime reads as null and is passed over.
    TFirstFrameTurns(QWidget* parent, std::vector<QPointer<TViewPortForm>> views)
        : QObject(parent), FViews(std::move(views)) {
        PostTurn();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != TurnEvent) return QObject::event(e);
        // Waits for the released view's frame, for at most MaxWait turns, so a frame that does not
        // come cannot stop the others.
        if (FDrawing && FDrawing->FramePending() && ++FWaited < MaxWait) {
            PostTurn();
            return true;
        }
        // Two views A and B run like this: prepare A, release A, prepare B, release B, then a rest
        // turn with nothing to prepare, then the end. Turns spent waiting for a frame come in
        // between.
        if (FRest) {
            // The turn before a view's frame makes what its resolve needs.
            FRest = false;
            for (std::size_t i = FNext; i < FViews.size(); ++i)
                if (FViews[i]) {
                    FViews[i]->PrepareHeldContents();
                    break;
                }
            PostTurn();
            return true;
        }
        while (FNext < FViews.size() && !FViews[FNext]) ++FNext;
        if (FNext == FViews.size()) {
            // The object is inside its own event handler, so it is deleted later by the event
            // loop. No further turn is posted.
            deleteLater();
            return true;
        }
        // The state for the next turn is set before the view is released, because the release
        // repaints at once and may run other code.
        FDrawing = FViews[FNext++];
        FWaited = 0;
        FRest = true;
        FDrawing->DrawHeldContents();
        PostTurn();
        return true;
    }

private:
    static constexpr QEvent::Type TurnEvent = QEvent::User;
    // The turns a released view's frame is waited for at most.
    static constexpr int MaxWait = 100;
    // Low priority lets other posted events, such as those for updates and layout, go ahead of the
    // next turn.
    void PostTurn() { QCoreApplication::postEvent(this, new QEvent(TurnEvent), Qt::LowEventPriority); }
    std::vector<QPointer<TViewPortForm>> FViews;
    std::size_t FNext = 0;
    QPointer<TViewPortForm> FDrawing;
    int FWaited = 0;
    bool FRest = true;
};

}  // namespace

void DrawFirstFramesInTurns(QWidget* viewsParent, const std::vector<IView*>& views) {
    std::vector<QPointer<TViewPortForm>> held;
    for (IView* v : views)
        if (auto* f = dynamic_cast<TViewPortForm*>(v); f && f->isVisible()) {
            // The flag must be set before updates are switched on below, so that the first paint
            // of the window shows just backgrounds. Views that are not visible are not held and
            // draw in full when shown.
            f->FContentsHeld = true;
            held.emplace_back(f);
        }
    viewsParent->setUpdatesEnabled(true);
    // The object belongs to viewsParent and deletes itself after the last turn, so nobody keeps
    // the pointer.
    if (!held.empty()) new TFirstFrameTurns(viewsParent, std::move(held));
}

void TViewPortForm::MakeCurrent() {
    // Calls do not nest: a second one changes nothing, and the first DoneCurrent ends them all.
    if (!FArea || FMadeCurrent) return;
    // Inside a frame the context is current already and stays so.
    if (!FInPaint) FArea->makeCurrent();
    // The previous GL table is remembered, so when one view's work interrupts another's,
    // DoneCurrent gives the outer one its table back.
    FOuterGL = SetCurrentGL(&FGL);
    FMadeCurrent = true;
}

void TViewPortForm::DoneCurrent() {
    if (!FMadeCurrent) return;
    SetCurrentGL(FOuterGL);
    FOuterGL = nullptr;
    FMadeCurrent = false;
    // A frame in progress still needs the context, and Qt shows its result by itself.
    if (FInPaint) return;
    FArea->doneCurrent();
    // The area keeps its framebuffer between frames: an update with nothing pending shows it.
    FArea->update();
}

// Returns false and leaves state alone before the GL set-up; otherwise the context is made current
// only if no frame is being drawn.
bool TViewPortForm::ContentsFrameState(TGLFrameState& state) {
    if (!IsReady() || !FArea || !FArea->context()) return false;
    if (!FInPaint) FArea->makeCurrent();
    state = FRenderer.ContentsFrameState();
    if (!FInPaint) FArea->doneCurrent();
    return true;
}

void TViewPortForm::ShowSettingsDialog() {
    TGLForm_sets dialog(this);
    dialog.VIndex = FIndex;
    dialog.CheckBoxMults->setEnabled(FCamera.MultiSamplePossible);
    dialog.VS = FCamera.GetSettings();
    // The dialog works on a copy of the settings, so the camera changes only on acceptance.
    // CheckBoxMults is disabled above where multisampling is impossible.
    if (dialog.exec() == QDialog::Accepted) FCamera.SetVPSettings(dialog.VS, true);
}

std::int32_t TViewPortForm::QueryGPUFreeMemory(std::int32_t& total) {
    total = 0;
    // Without a context the result is -1 with total 0. The two extensions are looked up first, so
    // that the query knows which one it may use.
    if (!FArea || !FArea->context()) return -1;
    MakeCurrent();
    const QOpenGLContext* c = FArea->context();
    const std::int32_t free = cvp::QueryGPUFreeMemory(FGL, c->hasExtension("GL_ATI_meminfo"),
                                                      c->hasExtension("GL_NVX_gpu_memory_info"), total);
    DoneCurrent();
    return free;
}

void TViewPortForm::Paint() {
    if (FInPaint) return;
    // Set even when the view cannot draw yet, so the request is not lost: the next PaintGL finds
    // it. repaint() draws before it returns, unlike update().
    FFullPending = true;
    if (IsReady() && isVisible()) FArea->repaint();
}

void TViewPortForm::DynamicPaint() {
    if (FInPaint) return;
    // Leaves FFullPending alone, so if a full frame is waiting PaintGL draws both.
    FDynamicPending = true;
    if (IsReady() && isVisible()) FArea->repaint();
}

std::vector<TSnapCandidate> TViewPortForm::SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                                    std::int32_t maxCount) {
    // Asks in construction mode and for all hits up to maxCount, not just the nearest, since the
    // candidates are made from the hits.
    return SnapCandidatesOfHits(SelectRegion(x, y, w, h, maxCount, true, false));
}

bool TViewPortForm::PointInFrustum(const TVector3D& pt, double& depth) const {
    // The qualified name reaches the free function; unqualified, the member would find itself.
    return ::cvp::PointInFrustum(pt, depth, FCamera.FViewOptions.Frustum);
}

TSelectionBuffer TViewPortForm::SelectRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                             std::int32_t maxCount, bool constructionMode, bool nearest) {
    // Not ready gives an empty buffer, which reads the same as nothing hit.
    if (!IsReady()) return {};
    // Inside a frame the context is current already and stays so.
    const bool inPaint = FInPaint;
    if (!inPaint) FArea->makeCurrent();
    TSelectionBuffer r = FRenderer.SelectRegion(x, y, w, h, maxCount, constructionMode, nearest);
    if (!inPaint) FArea->doneCurrent();
    return r;
}

TSelectionBuffer TViewPortForm::SimpleSelect(std::int32_t x, std::int32_t y, bool constructionMode) {
    // A click's pick: an 8 by 8 region, at most 1000 hits, nearest wanted.
    return SelectRegion(x, y, 8, 8, 1000, constructionMode, true);
}

// Works on the current GL table, so it belongs inside a frame or between MakeCurrent and
// DoneCurrent.
void TViewPortForm::SetDepthTest(bool on) {
    if (on)
        CurrentGL().Enable(GL_DEPTH_TEST);
    else
        CurrentGL().Disable(GL_DEPTH_TEST);
}

void TViewPortForm::SetPivotPoint(std::int32_t vp_x, std::int32_t vp_y) { FCamera.SetPivotPoint(vp_x, vp_y); }

TVector2D TViewPortForm::GlobalPointToViewPoint(const TVector3D& pt) const {
    const TVector3D p = FCamera.GlobalPointToViewPoint(pt.x, pt.y, pt.z);
    return {p.x, p.y};
}

void TViewPortForm::SetCursor(std::int32_t cursorId) {
    // The camera keeps the number, as the Qt shape cannot be turned back into it: several numbers
    // share a shape.
    FCamera.CursorId = cursorId;
    FArea->setCursor(CursorShapeOf(cursorId));
}

TViewBitmap TViewPortForm::MakeBitmapImage(std::int32_t Xsize, bool UseFence, bool UseBackground,
                                           const TFence& view_fence, const TRange3D& rng, bool Transparent,
                                           bool fitrng) {
    // An empty bitmap stands for "not ready"; SaveBitmapPng turns it down in its turn.
    if (!IsReady()) return {};
    FArea->makeCurrent();
    TViewBitmap b = FExporter.MakeBitmapImage(Xsize, UseFence, UseBackground, view_fence, rng, Transparent, fitrng);
    FArea->doneCurrent();
    return b;
}

bool TViewPortForm::CreateGriphicsFile(const std::string& title, const std::string& producer,
                                       const std::string& filename, std::uint16_t file_format, const TFence& fence,
                                       const TPixelRect& drect, const TPixelRect& vrect, double pscale, bool UseFence,
                                       bool UseBackGround, bool DrawBoundary) {
    if (!IsReady()) return false;
    // The exporter draws with the view's own context, so the context stays current for the whole
    // export.
    FArea->makeCurrent();
    const bool ok = FExporter.CreateGriphicsFile(title, producer, filename, file_format, fence, drect, vrect, pscale,
                                                 UseFence, UseBackGround, DrawBoundary);
    FArea->doneCurrent();
    return ok;
}

std::array<int, 3> TViewPortForm::ReadPixel(std::int32_t x, std::int32_t y) {
    const QImage img = FArea->grabFramebuffer();
    // The grabbed image is in device pixels, so the view coordinates are converted before the
    // bounds test. A point outside gives -1 in all three channels, which no real pixel has.
    const int px = FRenderer.Device(x), py = FRenderer.Device(y);
    if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) return {-1, -1, -1};
    const QRgb c = img.pixel(px, py);
    return {qRed(c), qGreen(c), qBlue(c)};
}

std::int32_t TViewPortForm::FramebufferSamples() {
    if (!IsReady()) return 0;
    FArea->makeCurrent();
    const std::int32_t n = FRenderer.FramebufferSamples();
    FArea->doneCurrent();
    return n;
}

// The handler may change the action, which is caFree if it does not. caNone keeps the window,
// caHide hides it and refuses the close so that the view lives on, and other actions let the close
// go ahead.
void TViewPortForm::closeEvent(QCloseEvent* e) {
    TCloseAction action = caFree;
    if (FHandlers.Close) FHandlers.Close(FIndex, action);
    if (action == caNone) {
        e->ignore();
    } else if (action == caHide) {
        hide();
        e->ignore();
    } else {
        e->accept();
    }
}

void TViewPortForm::moveEvent(QMoveEvent* e) {
    // The camera keeps the area's bounds in screen coordinates, as in ResizeGL; after a plain move
    // just these are renewed.
    const QPoint tl = FArea->mapToGlobal(QPoint(0, 0));
    FCamera.MovedWithoutResize({tl.x(), tl.y(), tl.x() + FArea->width(), tl.y() + FArea->height()});
    QWidget::moveEvent(e);
}

}  // namespace cvp
