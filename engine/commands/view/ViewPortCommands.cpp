/*
 * Turns the words of the view key-ins into calls on views and registers those key-ins with the
 * command manager. Most actions pass through ForViews, which resolves a view word with
 * AddressedViews and runs a small function on each view found; what only a window can do goes
 * through ViewWindowOf. The zoom window is a command with state instead: its event handlers move
 * it between two steps, CalcFence rebuilds the fence after each change of a corner, and the second
 * click zooms. Words that can't be understood mostly end an action without a message.
 */
#include "engine/commands/view/ViewPortCommands.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/common/KeyInParameter.h"
#include "engine/commands/view/ViewWindow.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cvp {

using commands::Param;

namespace {

constexpr std::int32_t ZoomCursor = 7;
constexpr const char* FirstCornerPrompt = "Укажите начальную точку";
constexpr const char* SecondCornerPrompt = "Укажите противоположную точку";

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t HalfEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

std::string Upper(const std::string& s) { return utf8::Upper(s); }

// The whole word must be a decimal number: "12" passes, while "", "3a", "+3" and a number too
// large for 32 bits fail. On failure v keeps the caller's value.
bool ParseInt(const std::string& s, std::int32_t& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && p == end;
}

// Describes the parameter with the values 1 to 8 and, if asked, "all". An empty description base
// adds no descriptions for the numbers; otherwise the number is appended before the lookup, so
// each view needs a localised string of its own.
TParameterDef ViewNumbers(bool withAll, const std::string& descBase, const std::string& allDesc) {
    TParameterDef p;
    p.Name = LocStrings().L("Номер видового окна");
    for (int i = 1; i <= 8; ++i) {
        p.Values.push_back(std::to_string(i));
        if (!descBase.empty()) p.Descriptions.push_back(LocStrings().L(descBase + std::to_string(i)));
    }
    if (withAll) {
        p.Values.push_back("all");
        if (!allDesc.empty()) p.Descriptions.push_back(LocStrings().L(allDesc));
    }
    return p;
}

// Runs fn for each view the word addresses, swallowing what it raises when asked.
template <class F>
void ForViews(const TStringArray& pars, std::size_t index, bool swallow, F fn) {
    TCADApplication* app = CADApplication();
    if (!app) return;
    // The index is the place of the view word among the parameters: 0 for most actions, 1 for the
    // draw mode, whose first word is the mode.
    if (pars.size() <= index) {
        // Without the word nothing is addressed: the information line says what is missing.
        app->CommandManager().InfoMessage("Не указан номер видового окна (1 … 8 или all)");
        return;
    }
    for (IView* v : AddressedViews(*app, pars[index])) {
        if (!swallow) {
            fn(v);
            continue;
        }
        // The exception is caught inside the loop, so a view that fails doesn't keep the following
        // ones from their turn.
        try {
            fn(v);
        } catch (const std::exception&) {}
    }
}

// Makes a view of 800 by 600 at the origin and shows it. An application that works in 2D only gets
// a 2D view whatever mode2D says; otherwise mode2D just sets the option on an ordinary view. Null
// when the application makes none; callers then skip the change notice.
IView* CreateViewWindow(TCADApplication& app, std::int32_t id, bool mode2D) {
    IView* v = app.ViewWorkMode() == vwOnly2D ? app.CreateView2D(0, 0, 800, 600, id, true)
                                              : app.CreateView(0, 0, 800, 600, id, true);
    if (!v) return nullptr;
    if (mode2D) v->ViewOptions().Mode2D = true;
    v->SetShown(true);
    v->SetFile(-1, "");
    return v;
}

void ChangeViews(TCADApplication& app) {
    if (app.OnChangeViews) app.OnChangeViews(app);
}

void Register(TCommandManager& cm, const std::string& key, const std::string& cat, const std::string& desc,
              TParameterDefList params, TLaunchCommandProcedure cp) {
    // The definition is filled in completely before the manager takes ownership of it; cd is empty
    // afterwards.
    auto cd = TCommandDef::CreateActionDef(key, cat, LocStrings().L(desc), false);
    cd->Parameters = std::move(params);
    cd->CP = std::move(cp);
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace

// Keeps the longer side, measured against the aspect a, and grows the other about its middle. The
// corners may come in any order, and the result may reach outside the view, even to negative
// pixels.
TPixelRect ZoomFenceRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, double a) {
    // A side is at least one pixel, so two clicks on one point neither divide by zero nor give an
    // empty fence.
    const std::int32_t w = std::max(std::abs(x1 - x0), 1);
    const std::int32_t h = std::max(std::abs(y1 - y0), 1);
    TPixelRect r;
    // The drag is wider than the view, so the height grows. From (10,10) to (110,60) with a = 1: w
    // = 100, h = 50, h2 = 100, Bottom = 60 + 25 = 85 and Top = -15, with the middle still at 35.
    if (a > 0 && a < static_cast<double>(w) / h) {
        const std::int32_t h2 = HalfEven(w / a);
        r.Left = std::min(x0, x1);
        r.Right = r.Left + w;
        r.Bottom = std::max(y0, y1) + HalfEven((h2 - h) * 0.5);
        // Taken from Bottom rather than rounded by itself, so the height is exactly h2.
        r.Top = r.Bottom - h2;
    } else {
        // The drag is narrower than the view or matches it, so the width grows. The same corners
        // with a = 4 give w2 = 200, Left = 10 - 50 = -40 and Right = 160, while top and bottom
        // stay at 10 and 60.
        const std::int32_t w2 = HalfEven(h * a);
        r.Left = std::min(x0, x1) - HalfEven((w2 - w) * 0.5);
        r.Right = r.Left + w2;
        r.Bottom = std::max(y0, y1);
        r.Top = r.Bottom - h;
    }
    return r;
}

// A word that is neither "all" nor a number, or a number without a view, gives an empty list, so
// callers simply loop over nothing.
std::vector<IView*> AddressedViews(TCADApplication& app, const std::string& word) {
    if (Upper(word) == "ALL") return app.Views();
    std::int32_t id = 0;
    if (!ParseInt(word, id)) return {};
    if (IView* v = app.GetView(id)) return {v};
    return {};
}

// --- the zoom window ---------------------------------------------------------------------------------

TZoomWindowCommand::TZoomWindowCommand() {
    FPriority = cpHigh;
    SetUseDrawAssistant(false);
    Events().OnActivateCommand = [this] { Activate(); };
    Events().OnMouse_Move = [this](IView* v, TShiftState, std::int32_t x, std::int32_t y, TVector3D&, bool& h) {
        h = true;
        MouseMove(v, x, y);
    };
    Events().OnDataMBDown = [this](IView* v, TShiftState, std::int32_t x, std::int32_t y, TVector3D&, bool& h) {
        h = true;
        DataClick(v, x, y);
    };
    Events().OnDrawDynamics = [this](IView* v, bool& h) {
        // Other views return with h untouched, so the command claims the drawing of its own view
        // only.
        if (v != vp) return;
        h = true;
        DrawDynamics(v);
    };
    Events().OnReset = [this](bool& h) {
        // The flag is written before the call, because Reset may remove this command from the
        // listener.
        h = true;
        Reset();
    };
}

// Gives back what Activate took over: the cursor, the dynamic drawing, the description and the
// prompt.
TZoomWindowCommand::~TZoomWindowCommand() {
    TCADApplication* app = CADApplication();
    // A command that was never activated has saved nothing, and restoring would put empty texts in
    // place of the real ones. Without the application or a living listener there is nothing to
    // restore to.
    if (!FActivated || !app || !app->ListenerAlive()) return;
    FCursors.Pop();
    app->Listener().DynamicDraw = false;
    app->Listener().ACDescription = ac_desc;
    app->CommandManager().CommandMessage(ac_prompt);
}

void TZoomWindowCommand::Activate() {
    TCADApplication& app = *CADApplication();
    TPLListener& l = app.Listener();
    // Only the first activation pushes the cursor and saves the texts. A second one would
    // otherwise save this command's own description and prompt, and the destructor would restore
    // those.
    if (!FActivated) {
        FCursors.Push(ZoomCursor);
        ac_desc = l.ACDescription;
        ac_prompt = l.ACPromptMessage;
        FActivated = true;
    }
    // Must follow the saving above, since it overwrites the description just read.
    l.ACDescription = Description();
    app.CommandManager().CommandMessage(FirstCornerPrompt);
    l.DynamicDraw = true;
}

void TZoomWindowCommand::MouseMove(IView* view, std::int32_t x, std::int32_t y) {
    // Until the first click the view and the point follow the pointer, so the cross-hair moves
    // along from view to view.
    if (FStep == TZoomStep::FirstCorner) {
        x0 = x;
        y0 = y;
        vp = view;
        return;
    }
    // Once the first corner is set the fence belongs to one view; pixels of another view would
    // mean nothing in it.
    if (view != vp) return;
    x1 = x;
    y1 = y;
    CalcFence();
}

// The first click fixes the view and one corner, the second zooms. A second click in another view
// is ignored and the command goes on waiting.
void TZoomWindowCommand::DataClick(IView* view, std::int32_t x, std::int32_t y) {
    TCommandManager& cm = CADApplication()->CommandManager();
    if (FStep == TZoomStep::FirstCorner) {
        vp = view;
        // Both corners start at the click, so the fence is valid before the pointer moves: one
        // pixel, grown to the view's aspect.
        x0 = x1 = x;
        y0 = y1 = y;
        FStep = TZoomStep::SecondCorner;
        CalcFence();
        cm.CommandMessage(SecondCornerPrompt);
        return;
    }
    if (view != vp) return;
    // The click's own point is used, so the fence is right even if no move came just before it.
    x1 = x;
    y1 = y;
    CalcFence();
    if (IViewWindow* w = ViewWindowOf(vp)) w->ZoomByFence(FNC);
    // The command stays active after the zoom and is ready for the next rectangle.
    FStep = TZoomStep::FirstCorner;
    cm.CommandMessage(FirstCornerPrompt);
}

// Rebuilds the fence from the two corners: first the pixel rectangle, then the model point of each
// of its corners.
void TZoomWindowCommand::CalcFence() {
    // No view is known before the first move or click.
    if (!vp) return;
    const TPixelRect r = ZoomFenceRect(x0, y0, x1, y1, vp->ViewOptions().Aspect);
    FNC.View = vp->ViewId();
    FNC.ViewRect = r;
    IViewWindow* w = ViewWindowOf(vp);
    // A view without a window side still gets its id and pixel rectangle, while the four model
    // points keep their earlier values.
    if (!w) return;
    // One depth, halfway through the window range, serves all four corners, so they lie in one
    // plane facing the viewer.
    FNC.LeftTop = w->GetRealPoint(r.Left, r.Top, 0.5);
    FNC.RightTop = w->GetRealPoint(r.Right, r.Top, 0.5);
    FNC.LeftBottom = w->GetRealPoint(r.Left, r.Bottom, 0.5);
    FNC.RightBottom = w->GetRealPoint(r.Right, r.Bottom, 0.5);
}

// Shows the fence while the second corner is awaited, and a cross-hair at the pointer before that.
void TZoomWindowCommand::DrawDynamics(IView* view) {
    IViewWindow* w = ViewWindowOf(view);
    if (!w) return;
    if (FStep == TZoomStep::SecondCorner) {
        w->DrawFenceOverlay(FNC, 0xFFFF, 1);
        return;
    }
    // The cross-hair through the cursor, across the whole view in the view plane.
    const TPixelRect b = view->Bounds();
    // The bounds give only the size; the pixels below count from the view's own corner, so the
    // horizontal line runs from 0 to width at y0.
    const std::int32_t width = b.Right - b.Left, height = b.Bottom - b.Top;
    GLApi& gl = CurrentGL();
    gl.Color4f(1, 1, 1, 1);
    gl.LineWidth(1.0f);
    gl.Begin(GL_LINES);
    const TVector3D l = w->GetRealPoint(0, y0, 0.5), r = w->GetRealPoint(width, y0, 0.5);
    const TVector3D t = w->GetRealPoint(x0, 0, 0.5), bt = w->GetRealPoint(x0, height, 0.5);
    gl.Vertex3d(l.x, l.y, l.z);
    gl.Vertex3d(r.x, r.y, r.z);
    gl.Vertex3d(t.x, t.y, t.z);
    gl.Vertex3d(bt.x, bt.y, bt.z);
    gl.End();
}

// Steps back one stage at a time: the first reset drops the chosen corner, the next one ends the
// command.
void TZoomWindowCommand::Reset() {
    TCADApplication& app = *CADApplication();
    if (FStep == TZoomStep::SecondCorner) {
        FStep = TZoomStep::FirstCorner;
        app.CommandManager().CommandMessage(FirstCornerPrompt);
        return;
    }
    // This comes last, and no member is touched after it, as removal may free the command.
    app.Listener().RemoveCommand(CommandId());
}

// --- registration ---------------------------------------------------------------------------------

namespace {

void RefreshViews(const TStringArray& pars, TCommandDef&) {
    ForViews(pars, 0, false, [](IView* v) {
        // Hidden views are passed over without a repaint.
        if (v->IsVisible()) v->Repaint();
    });
}

void SetDrawMode(const TStringArray& pars, TCommandDef&) {
    // Every first word other than "wireframe", in any case, selects the shaded mode.
    const bool wire = !pars.empty() && Upper(pars[0]) == "WIREFRAME";
    ForViews(pars, 1, false, [wire](IView* v) {
        if (IViewWindow* w = ViewWindowOf(v)) w->SetWireframe(wire);
        // The repaint is asked for even when the view has no window side to take the mode.
        v->Repaint();
    });
}

void FitViews(const TStringArray& pars, TCommandDef&) {
    ForViews(pars, 0, true, [](IView* v) { CADApplication()->FitView(v->ViewId()); });
}

void FitSelection(const TStringArray& pars, TCommandDef&) {
    ForViews(pars, 0, true, [](IView* v) { CADApplication()->FitSelectionView(v->ViewId()); });
}

void UndoView(const TStringArray& pars, TCommandDef&) {
    ForViews(pars, 0, true, [](IView* v) {
        if (IViewWindow* w = ViewWindowOf(v)) w->UndoChanges();
    });
}

void RedoView(const TStringArray& pars, TCommandDef&) {
    ForViews(pars, 0, true, [](IView* v) {
        if (IViewWindow* w = ViewWindowOf(v)) w->RedoChanges();
    });
}

void SetViewCenter(const TStringArray& pars, TCommandDef&) {
    std::int32_t id = 0;
    // Both words are needed, and the view number must be positive; "all" is no number and ends
    // here.
    if (pars.size() < 2 || !ParseInt(pars[0], id) || id <= 0) return;
    double x = 0, y = 0, z = 0;
    if (!TCommandManager::IsKeyInPointValid(pars[1], x, y, z)) return;
    // An unknown number gives a null view, which ViewWindowOf answers with null, so nothing
    // happens.
    if (IViewWindow* w = ViewWindowOf(CADApplication()->GetView(id))) w->SetCenter({x, y, z});
}

void AddWindow(const TStringArray& pars, TCommandDef&) {
    TCADApplication& app = *CADApplication();
    const bool mode2D = !pars.empty() && Upper(pars[0]) == "2D";
    if (CreateViewWindow(app, 0, mode2D)) ChangeViews(app);
}

void DeleteWindow(const TStringArray& pars, TCommandDef&) {
    std::int32_t id = 0;
    if (pars.empty() || !ParseInt(pars[0], id)) return;
    TCADApplication& app = *CADApplication();
    try {
        app.DeleteView(id);
    } catch (const std::exception&) {
        // A failed deletion leaves the views as they were, so no change is announced.
        return;
    }
    ChangeViews(app);
}

void WindowVisibility(const TStringArray& pars, TCommandDef&) {
    if (pars.empty()) return;
    TCADApplication& app = *CADApplication();
    const std::string second = pars.size() > 1 ? Upper(pars[1]) : std::string();
    if (Upper(pars[0]) == "ALL") {
        // For all windows the state must be named; there is no toggling of "all".
        if (second != "ON" && second != "OFF") return;
        for (IView* v : app.Views()) v->SetShown(second == "ON");
        ChangeViews(app);
        return;
    }
    std::int32_t id = 0;
    if (!ParseInt(pars[0], id)) return;
    IView* v = app.GetView(id);
    if (!v) {
        v = CreateViewWindow(app, id, false);
        if (!v) return;
    }
    if (second == "ON")
        v->SetShown(true);
    else if (second == "OFF")
        v->SetShown(false);
    else if (pars.size() == 1)
        v->SetShown(!v->IsVisible());
    ChangeViews(app);
}

void ArrangeWindows(const TStringArray& pars, TCommandDef&) {
    if (pars.empty()) return;
    const std::string w = Upper(pars[0]);
    // Set on each path that reaches the call, since an unknown word returns before it.
    TViewsArrangeType t;
    if (w == "TILE")
        t = vaTile;
    else if (w == "CASCADE")
        t = vaCascade;
    else if (w == "HORIZONTAL")
        t = vaHorizontal;
    else if (w == "VERTICAL")
        t = vaVertical;
    else
        return;
    CADApplication()->ArrangeViews(t);
}

void ShowWindowMenu(const TStringArray&, TCommandDef&) {
    try {
        // The menu opens in the listener's last view; with none, ViewWindowOf returns null and
        // nothing opens.
        if (IViewWindow* w = ViewWindowOf(CADApplication()->Listener().LastView)) w->ShowPopupMenu();
    } catch (const std::exception&) {}
}

void SetGridLock(const TStringArray& pars, TCommandDef&) {
    TCADApplication& app = *CADApplication();
    // Without a word the lock toggles: on becomes off. "On" or "off" sets it outright, and another
    // word changes nothing.
    bool value = !app.AppSettings.GridLock;
    if (!pars.empty()) {
        const std::string w = Upper(pars[0]);
        if (w == "ON")
            value = true;
        else if (w == "OFF")
            value = false;
        else
            return;
    }
    app.SetGridMode(value);
}

// One key-in of a category: its word, description, parameters and procedure.
struct TViewPortAction {
    const char* Key;
    const char* Description;
    TParameterDefList Parameters;
    // A plain function pointer, so the procedures in the table can carry no state and work from
    // their parameters and the application.
    void (*Proc)(const TStringArray&, TCommandDef&);
};

// The elements of an initializer list are const, so each parameter list is copied into its
// definition.
void RegisterAll(TCommandManager& cm, const std::string& cat, std::initializer_list<TViewPortAction> actions) {
    for (const TViewPortAction& a : actions) Register(cm, a.Key, cat, a.Description, a.Parameters, a.Proc);
}

}  // namespace

// Actions go through the tables below; the zoom window is registered by itself, because it needs a
// command class to launch.
void RegisterViewPortCommands(TCommandManager& cm) {
    const std::string views = "Операции с видами";
    const std::string windows = "Видовые окна";

    RegisterAll(
        cm, views,
        {
            {"View Refresh",
             "Обновление видов",
             {ViewNumbers(true, "Обновление вида ", "Обновление всех видов")},
             RefreshViews},
            {"View DrawMode",
             "Режим вывода графики",
             {Param("Режим отображения", {"Wireframe", "Shaded"},
                    {"Задать каркасный режим отображения", "Задать режим отображения с затенением"}),
              ViewNumbers(true, "", "")},
             SetDrawMode},
            {"View Fit", "Вписывание элементов в вид", {ViewNumbers(true, "", "")}, FitViews},
            {"View FitSelection", "Вписывание выделенных элементов в вид", {ViewNumbers(true, "", "")}, FitSelection},
            {"View Undo", "Предыдущий вид", {ViewNumbers(true, "", "")}, UndoView},
            {"View Redo", "Следующий вид", {ViewNumbers(true, "", "")}, RedoView},
            {"View SetCenter", "Установка центра вида", {ViewNumbers(false, "", "")}, SetViewCenter},
        });
    {
        auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TZoomWindowCommand>(), "View ZoomWindow", views,
                                                LocStrings().L("Область вида по рамке"), false);
        // The key-in launches the command through the manager. The manager is held by reference,
        // so it must outlive the definition it is given.
        cd->CP = [&cm](const TStringArray& pars, TCommandDef& def) { cm.LaunchCommand(pars, def); };
        cm.RegisterCommand(std::move(cd), true);
    }
    // The number to delete carries a name only, with no list of values to choose from.
    TParameterDef windowNumber;
    windowNumber.Name = LocStrings().L("Номер видового окна");
    RegisterAll(
        cm, windows,
        {
            {"ViewWindow Create",
             "Создать вид",
             {Param("Тип видового окна", {"3D", "2D"}, {"Создать 3D-вид", "Создать 2D-вид"})},
             AddWindow},
            {"ViewWindow Delete", "Удалить вид", {windowNumber}, DeleteWindow},
            {"ViewWindow Visibility",
             "Видимость видовых окон",
             {ViewNumbers(true, "Вкл./Выкл. видимость окна ", "Вкл./Выкл. видимость всех окон")},
             WindowVisibility},
            {"ViewWindow Arrange",
             "Выстраивание видовых окон",
             {Param("Способ", {"Horizontal", "Vertical", "Cascade", "Tile"},
                    {"Выстроить окна по горизонтали", "Выстроить окна по вертикали", "Выстроить окна каскадом",
                     "Замостить окнами рабочую область"})},
             ArrangeWindows},
            {"ViewWindow ShowMenu", "Показать всплывающее меню окна", {}, ShowWindowMenu},
            {"GridLock",
             "Использовать координатную сетку",
             {Param("Активность", {"On", "Off"},
                    {"Включить использование координатной сетки", "Отключить использование координатной сетки"})},
             SetGridLock},
        });
}

}  // namespace cvp
