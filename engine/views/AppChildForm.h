#pragma once
// The base of the engine's tool windows: style windows, managers, settings windows and the panels
// of commands. A tool window floats above the main window (its owner), has no maximise button,
// opens centred on the main window within the screen, closes with Escape and, when closed, only hides: it keeps
// its state and is found again by the next lookup.
//
// Deriving a window:
//   class TTextStylesForm : public TAppChildForm {
//   public:
//       explicit TTextStylesForm(QWidget* parentForm) : TAppChildForm(parentForm) {
//           setWindowTitle(...);                      // builds its controls here
//           Events.OnChangeTextStylesList = [this] { Refill(); };
//           // Events.NeedFile = false;              // for a window that works without a drawing
//       }
//   };
// and registering its class name once at start-up, before the first lookup:
//   RegisterToolWindowClass<TTextStylesForm>("TTextStylesForm");
// `TCADApplication::GetDialogForm("TTextStylesForm", true)` then finds the open window of that
// class (or of a class derived from it) or makes one through the program's TToolWindowFactory,
// with `Styles`, `GAttrs` and `OnExecute` set; `Show()` shows it. A control that a dockable panel
// shows is a TUserPanel child with an object name (`Component("name")` finds it).
#include "engine/app/commands/PCommand.h"
#include "engine/app/seams/ToolWindows.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace cvp {

class TAppChildForm : public QWidget, public IToolWindow, public TUserForm {
public:
    // parentForm: the main window the tool window floats above; none for a free window.
    explicit TAppChildForm(QWidget* parentForm = nullptr);
    ~TAppChildForm() override;

    QWidget* ParentForm() const { return FParentForm.data(); }
    void SetParentForm(QWidget* parentForm);

    // Raised by a style window when the user asks for the window of another style kind.
    using TEditStyleEvent = std::function<void(TAppChildForm& Sender)>;
    TEditStyleEvent OnEditTxtStyle, OnEditDimensionStyle, OnEditCalloutStyle, OnEditTableCellStyle, OnEditTableStyle;

    // Runs a key-in through OnExecute; nothing without one.
    void Execute(const std::string& keyIn);

    bool IsKindOf(const std::string& className) const override;
    bool IsVisible() const override { return isVisible(); }
    void Show() override;
    void Close() override { close(); }
    // The window for ""; otherwise the TUserPanel child of that object name, or none.
    TUserForm* Component(const std::string& name) override;
    std::string Caption() const override { return windowTitle().toStdString(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape (and Alt+F4, for a display without a window manager) closes the tool window; a
    // docked one closes its panel when the panel can be closed.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Centred on the main window (on the screen without one), moved and if need be shrunk into
    // the screen's available area: where every tool window opens the first time.
    void PlaceOnScreen();
    // The window's frame to that rectangle.
    void MoveFrameTo(const QRect& frame);

private:
    QPointer<QWidget> FParentForm;  // not owned
    bool FPlaced = false;
};

// The frame moved into the area, and made smaller first where it is larger than the area.
QRect WithinArea(QRect frame, const QRect& area);
// The available area of the widget's screen (the primary one before it has a screen).
QRect ScreenArea(const QWidget& w);

// A control inside a tool window that a docking panel can show (by its object name).
class TUserPanel : public QWidget, public TUserForm {
public:
    TUserPanel(const std::string& name, QWidget* parent);
    std::string Caption() const override { return windowTitle().toStdString(); }
};

// The tool-window classes by name: a maker and the test that a window is of the class or of one
// derived from it. A second registration of a name replaces the first.
using TToolWindowMaker = std::function<std::unique_ptr<TAppChildForm>(QWidget* parentForm)>;
using TToolWindowTest = std::function<bool(const TAppChildForm&)>;
void RegisterToolWindowClass(const std::string& className, TToolWindowMaker make, TToolWindowTest isKind);
bool IsToolWindowClassRegistered(const std::string& className);
// The registered class names, in name order.
std::vector<std::string> RegisteredToolWindowClasses();

template <class T>
void RegisterToolWindowClass(const std::string& className) {
    RegisterToolWindowClass(
        className, [](QWidget* parentForm) { return std::make_unique<T>(parentForm); },
        [](const TAppChildForm& w) { return dynamic_cast<const T*>(&w) != nullptr; });
}

// Qt views of command panels kept as models (a TUserForm that is no widget), one maker per panel
// class, found by the panel's exact type. The main window docks the view in place of the model
// and frees it when the panel is replaced or closed, before its model goes.
using TUserFormViewMaker = std::function<QWidget*(TUserForm& form, QWidget* parent)>;
void RegisterUserFormView(const std::type_info& formType, TUserFormViewMaker make);
// A new view of the form, or null when no view is registered for its type.
QWidget* MakeUserFormView(TUserForm& form, QWidget* parent);

template <class TForm, class TView>
void RegisterUserFormView() {
    RegisterUserFormView(typeid(TForm), [](TUserForm& form, QWidget* parent) -> QWidget* {
        return new TView(static_cast<TForm&>(form), parent);
    });
}

// The program's tool-window factory: makes the registered classes with the main window as their
// owner.
class TToolWindowFactory final : public IToolWindowFactory {
public:
    explicit TToolWindowFactory(QWidget* parentForm = nullptr) : FParentForm(parentForm) {}
    void SetParentForm(QWidget* parentForm) { FParentForm = parentForm; }
    std::unique_ptr<IToolWindow> CreateToolWindow(const std::string& className) override;

private:
    QWidget* FParentForm;  // not owned
};

}  // namespace cvp
