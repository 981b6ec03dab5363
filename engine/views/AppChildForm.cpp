/*
 * Keeps two process-wide registries, tool window makers by class name and user form view makers by
 * form type, and gives tool windows their common behaviour. A class or view has to be registered
 * before it is asked for; until then the lookups answer null or false. Makers and tests are copied
 * under the registry's lock and called after it is released. On its first show a window is given
 * its owner, grown to what its layout needs and then placed; later shows renew only the owner.
 */
#include "engine/views/AppChildForm.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <map>
#include <mutex>
#include <typeindex>

namespace cvp {

namespace {

struct TToolWindowClass {
    TToolWindowMaker Make;
    TToolWindowTest IsKind;
};

struct TToolWindowClasses {
    std::mutex Lock;
    std::map<std::string, TToolWindowClass> ByName;
};

TToolWindowClasses& Classes() {
    // Built on the first call, so registrations made by static initialisers in other source files
    // find the map ready, whatever their order.
    static TToolWindowClasses c;
    return c;
}

const char* const BaseClassName = "TAppChildForm";

}  // namespace

void RegisterToolWindowClass(const std::string& className, TToolWindowMaker make, TToolWindowTest isKind) {
    TToolWindowClasses& c = Classes();
    std::lock_guard lock(c.Lock);
    // Registering a name again replaces the earlier entry.
    c.ByName[className] = TToolWindowClass{std::move(make), std::move(isKind)};
}

namespace {
struct TUserFormViews {
    std::mutex Lock;
    std::map<std::type_index, TUserFormViewMaker> ByType;
};
TUserFormViews& UserFormViews() {
    static TUserFormViews views;
    return views;
}
}  // namespace

void RegisterUserFormView(const std::type_info& formType, TUserFormViewMaker make) {
    TUserFormViews& v = UserFormViews();
    std::lock_guard lock(v.Lock);
    v.ByType[std::type_index(formType)] = std::move(make);
}

QWidget* MakeUserFormView(TUserForm& form, QWidget* parent) {
    // The maker runs outside the lock because it may build forms that use this registry
    // themselves, and std::mutex must not be locked twice by one thread.
    TUserFormViewMaker make;
    {
        TUserFormViews& v = UserFormViews();
        std::lock_guard lock(v.Lock);
        // The match is on the exact type: a form derived from a registered type is not found under
        // its base.
        auto it = v.ByType.find(std::type_index(typeid(form)));
        if (it == v.ByType.end()) return nullptr;
        make = it->second;
    }
    return make(form, parent);
}

bool IsToolWindowClassRegistered(const std::string& className) {
    TToolWindowClasses& c = Classes();
    std::lock_guard lock(c.Lock);
    return c.ByName.contains(className);
}

std::vector<std::string> RegisteredToolWindowClasses() {
    TToolWindowClasses& c = Classes();
    std::lock_guard lock(c.Lock);
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (const auto& [name, cls] : c.ByName) names.push_back(name);
    return names;
}

// --- TAppChildForm ---------------------------------------------------------------------------------

TAppChildForm::TAppChildForm(QWidget* parentForm)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      FParentForm(parentForm) {
    Events.NeedFile = true;
}

TAppChildForm::~TAppChildForm() = default;

void TAppChildForm::SetParentForm(QWidget* parentForm) { FParentForm = parentForm; }

void TAppChildForm::Execute(const std::string& keyIn) {
    if (OnExecute) OnExecute(keyIn);
}

// The base name holds for every form without being registered. An unknown name or an empty test
// answers false.
bool TAppChildForm::IsKindOf(const std::string& className) const {
    if (className == BaseClassName) return true;
    TToolWindowTest test;
    {
        TToolWindowClasses& c = Classes();
        std::lock_guard lock(c.Lock);
        auto it = c.ByName.find(className);
        if (it == c.ByName.end()) return false;
        test = it->second.IsKind;
    }
    return test && test(*this);
}

void TAppChildForm::Show() {
    show();
    raise();
    activateWindow();
}

TUserForm* TAppChildForm::Component(const std::string& name) {
    if (name.empty()) return this;
    // The search covers nested children too. A widget of that name that is not a TUserPanel gives
    // null, as does a name that is not found.
    return dynamic_cast<TUserPanel*>(findChild<QWidget*>(QString::fromStdString(name)));
}

void TAppChildForm::closeEvent(QCloseEvent* event) {
    // A tool window keeps its state across a close: it is hidden, never destroyed here.
    event->accept();
    hide();
}

void TAppChildForm::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    const bool altF4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier;
    if (escape || altF4) {
        // A floating form is a window of its own and closes directly; a docked one is a child of
        // its dock panel, so the panel has to be closed instead.
        if (isWindow()) {
            close();
            return;
        }
        // Docked: its panel closes, when it is one that can be closed.
        if (auto* dock = qobject_cast<QDockWidget*>(parentWidget());
            dock && dock->features().testFlag(QDockWidget::DockWidgetClosable)) {
            dock->close();
            return;
        }
    }
    // Other keys, and a docked form whose panel cannot be closed, end here; the base ignores the
    // event and Qt passes it on to the parent widget.
    QWidget::keyPressEvent(event);
}

void TAppChildForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The owner window: the window manager keeps the tool window above the main window. The
    // platform's show, which follows this event, gives a window without a parent widget no owner:
    // the owner is given again once the show is done.
    const auto own = [this] {
        QWidget* owner = FParentForm ? FParentForm->window() : nullptr;
        // A form without a native window yet is skipped, and a form is never made its own owner.
        if (QWindow* w = windowHandle(); w && owner != this)
            w->setTransientParent(owner ? owner->windowHandle() : nullptr);
    };
    own();
    // Passing this as the context drops the pending call if the form is destroyed first.
    QTimer::singleShot(0, this, own);
    if (!FPlaced) {
        FPlaced = true;
        // Opened the first time, at least what its layout asks for (within the screen), so that
        // its content shows whole; a size the user gives it later stays.
        if (isWindow() && sizeHint().isValid()) {
            QSize first = size().expandedTo(sizeHint());
            if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
                first = first.boundedTo(s->availableGeometry().size());
            // The last step keeps the screen limit from shrinking the form below its present size.
            // A 400x300 form with a hint of 600x1200 on a 1920x1040 area opens at 600x1040.
            resize(first.expandedTo(size()));
        }
        PlaceOnScreen();
    }
}

// The size is cut to the area first, since std::clamp needs a lower bound not above the upper one.
// QRect's right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, a frame 500
// wide at 1700 moves to 1420. An empty area leaves the frame as it is.
QRect WithinArea(QRect frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    frame.setSize(frame.size().boundedTo(area.size()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    return frame;
}

// With no screen at all the result is an empty rectangle, which PlaceOnScreen and WithinArea both
// accept.
QRect ScreenArea(const QWidget& w) {
    QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void TAppChildForm::PlaceOnScreen() {
    QWidget* owner = FParentForm ? FParentForm->window() : nullptr;
    // A hidden owner says nothing useful about position, so the form is then centred on its own
    // screen.
    const QRect screenArea = ScreenArea(owner && owner->isVisible() ? *owner : *this);
    const QRect centre = owner && owner->isVisible() ? owner->frameGeometry() : screenArea;
    if (centre.isEmpty()) return;
    QRect r = frameGeometry();
    r.moveCenter(centre.center());
    MoveFrameTo(WithinArea(r, screenArea));
}

// The frame includes title bar and borders, but resize takes the inner size while move places the
// frame. With a frame of 816x639 around 800x600 the border is 16x39, so a wanted frame of 700x500
// needs an inner size of 684x461.
void TAppChildForm::MoveFrameTo(const QRect& frame) {
    const QSize border = frameGeometry().size() - size();
    if (frame.size() != frameGeometry().size()) resize(frame.size() - border);
    move(frame.topLeft());
}

// --- TUserPanel ----------------------------------------------------------------------------------

TUserPanel::TUserPanel(const std::string& name, QWidget* parent) : QWidget(parent) {
    // The object name is what TAppChildForm::Component searches for.
    setObjectName(QString::fromStdString(name));
}

// --- TToolWindowFactory --------------------------------------------------------------------------

std::unique_ptr<IToolWindow> TToolWindowFactory::CreateToolWindow(const std::string& className) {
    TToolWindowMaker make;
    {
        TToolWindowClasses& c = Classes();
        std::lock_guard lock(c.Lock);
        auto it = c.ByName.find(className);
        if (it == c.ByName.end()) return nullptr;
        make = it->second.Make;
    }
    // An entry registered with an empty maker gives null, just like an unknown name.
    return make ? make(FParentForm) : nullptr;
}

}  // namespace cvp
