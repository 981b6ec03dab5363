// The keys as a user types them while a command waits for its next point: undo and redo with the
// focus in a view, in the drawing aid's panel, in the key-in line and in the command's panel, and
// a Ctrl key typed into the drawing aid's panel.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/views/FormDA.h"
#include "engine/views/FormViewPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class CvCADKeys : public CvCADOnDemoDrawing {
protected:
    // The edits are not kept.
    CvCADKeys() { DiscardTheDrawing = true; }
    void ClickView(QPoint at) { ClickFirstView(App(), at); }
    std::int32_t FirstId() {
        std::int32_t id = 0;
        return App().ActiveFile()->FirstElement(id, false) ? id : 0;
    }
    int ElementCount() {
        int n = 0;
        std::int32_t id = 0;
        for (bool more = App().ActiveFile()->FirstElement(id, false); more;
             more = App().ActiveFile()->NextElement(id, false))
            ++n;
        return n;
    }
    double Left(std::int32_t id) {
        TPLElement* e = App().ActiveFile()->GetElement(id);
        return e ? e->Range().Xmin : -1e300;
    }
    void SelectOnly(std::int32_t id) {
        TPLElement* e = App().ActiveFile()->GetElement(id);
        ASSERT_NE(e, nullptr);
        TElementsArray selection{e};
        App().ElementsManager().SelectListedElements(&selection, {e->ElementType()}, {}, smNew);
    }
    QWidget* PanelField(const char* label) { return ShownPanelField(Form(), label); }
    // The value typed into the field, its old text selected first; the focus stays there.
    static void TypeValue(QWidget& w, const char* text) {
        ASSERT_TRUE(FocusIn(w, "the focus in the field"));
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&w, text);
        ASSERT_TRUE(w.hasFocus());
    }
    // The focus moves to the main window, as a click into a view moves it. The display's focus
    // goes there too: without a window manager it follows the pointer, and a command panel mapped
    // again under the pointer would take it back.
    void FocusTheWindow() {
        Form().activateWindow();
        EXPECT_TRUE(FocusIn(*Form().FocusSink(), "the focus in the main window"));
    }
    TFormDA* DrawAidPanel() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<TFormDA*>(top); p && p->isVisible()) return p;
        return nullptr;
    }
    // The key typed into the widget, focused in its active window (shortcuts first, as a key
    // from the keyboard goes).
    void Type(QWidget& w, Qt::Key key, Qt::KeyboardModifiers mods) {
        ASSERT_TRUE(FocusIn(w, "the focus in the field"));
        QTest::keyClick(&w, key, mods);
        ASSERT_TRUE(WaitForViews(App()));
    }
};

TEST_F(CvCADKeys, UndoAndRedoKeysReachTheDrawingInEveryStateACommandWaitsIn) {
    struct TState {
        const char* name;
        const char* command;
        std::function<QWidget*()> focus;
    };
    const TState states[] = {
        // The click into the view sent the focus to the window's sink.
        {"the view", "Move Elements", [this] { return Form().focusWidget(); }},
        {"the drawing aid's panel", "Move Elements",
         [this]() -> QWidget* {
             TFormDA* p = DrawAidPanel();
             return p ? p->CEdits[1]->Edit() : nullptr;
         }},
        {"the key-in line", "Move Elements", [this] { return static_cast<QWidget*>(Form().KeyIn().peCommands); }},
        {"the command's panel", "Copy Elements",
         [this]() -> QWidget* {
             for (auto* v : Form().findChildren<TCommandPanelView*>())
                 if (v->isVisible() && v->windowTitle() == QString::fromUtf8("Копирование"))
                     return v->findChild<QCheckBox*>();
             return nullptr;
         }},
        {"the command's copies field", "Copy Elements", [this] { return PanelField("Число копий"); }},
    };
    for (const TState& s : states) {
        SCOPED_TRACE(s.name);
        const std::int32_t id = FirstId();
        ASSERT_NO_FATAL_FAILURE(SelectOnly(id));
        KeyIn(s.command);
        const double left = Left(id);
        const int count = ElementCount();
        // The start point and the end point: the element moves (or its copy is placed), and the
        // command waits for the next point.
        ClickView({100, 100});
        ClickView({160, 130});
        const bool copies = std::string(s.command) == "Copy Elements";
        const auto done = [&] { return copies ? ElementCount() > count : Left(id) != left; };
        ASSERT_TRUE(done()) << "the first step";
        const double movedLeft = Left(id);
        QWidget* w = s.focus();
        ASSERT_NE(w, nullptr);
        Type(*w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(done()) << "undone by Ctrl+Z in " << w->metaObject()->className();
        EXPECT_EQ(Left(id), left);
        Type(*w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(done()) << "redone by Ctrl+Shift+Z";
        EXPECT_EQ(Left(id), movedLeft);
        ASSERT_NE(App().Listener().ActiveCommand(), nullptr);
        EXPECT_EQ(App().Listener().ActiveCommand()->Name(), s.command) << "the command still runs";
        // The command ends with the focus where it was; then the focus moves on.
        App().Listener().ResetEvent();
        App().Listener().ResetEvent();
        ASSERT_TRUE(WaitForState("the command ended", [&] { return CommandEnded(App(), s.command); }));
        FocusTheWindow();
    }
}

// A command ends with a value typed into a field of its panel and the focus still there: by a
// reset, by another command, or as the window closes. The field leaving the focus afterwards
// reaches no control of the ended command, and the program goes on.
TEST_F(CvCADKeys, AFieldFocusedWhenItsCommandEndsReachesNothingAfterwards) {
    const struct {
        const char* command;
        const char* field;
    } fields[] = {{"Copy Elements", "Число копий"}, {"Place Polygon", "Радиус"}};
    enum TEnd { Reset, AnotherCommand, WindowCloses };
    for (const TEnd end : {Reset, AnotherCommand, WindowCloses})
        for (const auto& f : fields) {
            SCOPED_TRACE(std::string(f.command) + ", end " + std::to_string(end));
            KeyIn(f.command);
            QWidget* w = PanelField(f.field);
            ASSERT_NE(w, nullptr);
            ASSERT_NO_FATAL_FAILURE(TypeValue(*w, "4"));
            if (end == WindowCloses) {  // the last case, with Copy's field; nothing was edited
                ASSERT_FALSE(App().ActiveFile()->isNeedSave());
                const QPointer<QWidget> field = w;
                Form().close();
                ASSERT_EQ(Form().App(), nullptr) << "closing the window kept the application object";
                QApplication::setActiveWindow(nullptr);
                EXPECT_TRUE(WaitForState("the field gone or without the focus",
                                         [field] { return !field || !field->hasFocus(); }));
                return;
            }
            if (end == Reset)
                for (int i = 0;
                     i < 3 && App().Listener().ActiveCommand() && App().Listener().ActiveCommand()->Name() == f.command;
                     ++i)
                    App().Listener().ResetEvent();
            else
                App().CommandManager().Execute("Move Elements");
            ASSERT_TRUE(WaitForState("the command ended", [&] { return CommandEnded(App(), f.command); }));
            ASSERT_TRUE(!App().Listener().ActiveCommand() || App().Listener().ActiveCommand()->Name() != f.command);
            FocusTheWindow();
            KeyIn(f.command);
            ASSERT_NE(App().Listener().ActiveCommand(), nullptr);
            EXPECT_EQ(App().Listener().ActiveCommand()->Name(), f.command) << "the program goes on";
            // The new command's field takes a value typed and left.
            QWidget* again = PanelField(f.field);
            ASSERT_NE(again, nullptr);
            ASSERT_NO_FATAL_FAILURE(TypeValue(*again, "2"));
            FocusTheWindow();
            auto* panel = dynamic_cast<TCommandPanel*>(App().Listener().ActiveCommand()->UserForm());
            ASSERT_NE(panel, nullptr);
            const TPanelControl* c = panel->Control(f.field);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->Text ? std::stod(c->Text->Text) : c->Value(), 2);
            App().Listener().ResetEvent();
            App().Listener().ResetEvent();
            ASSERT_TRUE(WaitForState("the command ended", [&] { return CommandEnded(App(), f.command); }));
        }
}

// A key with Ctrl typed into a value edit of the drawing aid's panel goes to the aid with its
// Ctrl: Ctrl+A selects everything, where A alone locks the angle.
TEST_F(CvCADKeys, ACtrlKeyInTheDrawingAidsPanelKeepsItsCtrl) {
    ASSERT_NO_FATAL_FAILURE(SelectOnly(FirstId()));
    KeyIn("Move Elements");
    ClickView({100, 100});
    TFormDA* panel = DrawAidPanel();
    ASSERT_NE(panel, nullptr);
    auto* da = dynamic_cast<TDrawAssistant*>(App().DrawAssistant());
    ASSERT_NE(da, nullptr);
    ASSERT_FALSE(da->GetLock(4));
    Type(*panel->CEdits[1]->Edit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(da->GetLock(4)) << "Ctrl+A taken for A";
    EXPECT_GT(App().ElementsManager().GetSelectedElements(-1, {}, false, false).size(), 1u) << "all selected";
    App().Listener().ResetEvent();
    App().Listener().ResetEvent();
}

// The command's name typed into the key-in line opens the completion list; one Enter starts it.
TEST_F(CvCADKeys, OneEnterOnTheKeyInLineStartsTheCommandTyped) {
    TKeyInPanel& k = Form().KeyIn();
    for (const char* name : {"Place Polyline", "Move Elements", "Copy Elements"}) {
        SCOPED_TRACE(name);
        k.SetText("");
        QApplication::setActiveWindow(&Form());
        k.peCommands->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(k.peCommands, name);
        QWidget* list = k.Completer->popup();
        ASSERT_TRUE(list->isVisible());
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(WaitForState("the list closed and the command prompting",
                                 [&] { return !list->isVisible() && CommandPrompts(Form(), name); }));
        EXPECT_FALSE(list->isVisible());
        TPLCommand* cmd = App().Listener().ActiveCommand();
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->Name(), name);
        App().Listener().ResetEvent();
        App().Listener().ResetEvent();
    }
}

}  // namespace
}  // namespace cvp::test
