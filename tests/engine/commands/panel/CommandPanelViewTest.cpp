// The generic view of a command panel: every kind of control shows the model's value and state, a
// user's action reaches the control's handler (or the field), and a change the model announces
// shows at once, new list items included.
#include "engine/commands/panel/CommandPanelView.h"

#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/support/QtApplication.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace cvp::test {
namespace {

// A panel with one control of every kind; the handlers note what reached them.
struct TSamplePanel : TCommandPanel {
    TSamplePanel() : TCommandPanel("Образец", 180, 120) {
        Copy.Caption = "Копировать";
        Method.Items = {"Угол", "По трем точкам"};
        Axis.Items = {"X", "Y", "Z"};
        Copies = {2, true, true, 1, 99, 0};
        Angle.Value = 45;
        Name.Text = "A-1";
        Hint.Text = "Слой отсутствует";
        AddCheck("", Copy, [this](bool on) {
            Copy.Checked = on;
            Copies.Enabled = on;
        });
        AddRadio("Способ", Method, [this](int i) { Method.ItemIndex = LastMethod = i; });
        AddList("Ось", Axis);
        AddInteger("Копий", Copies, [this](int n) { Copies.Value = std::max(n, 1); });
        AddNumber("Угол", Angle, [this](double a) { Angle.Value = a > 360 ? 360 : a; });
        AddText("Имя", Name, [this](const std::string& t) { Name.Text = t.empty() ? "A-1" : t; });
        AddLabel("", Hint);
        AddButton("Чтение", Read);
    }
    TPanelCheck Copy;
    TPanelList Method, Axis;
    TPanelNumber Copies, Angle;
    TPanelText Name, Hint;
    bool Read = false;
    int LastMethod = -1;
};

class CommandPanelViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureQApplication();
        RegisterCommandPanelView<TSamplePanel>();
    }
    void SetUp() override {
        FView.reset(MakeUserFormView(FPanel, nullptr));
        View = dynamic_cast<TCommandPanelView*>(FView.get());
        ASSERT_NE(View, nullptr);
    }
    template <class T>
    T* W(const char* label, int nth = 0) {
        return qobject_cast<T*>(View->ControlWidget(label, nth));
    }
    QRadioButton* Radio(int k) { return View->ControlWidget("Способ")->findChildren<QRadioButton*>().value(k); }
    TSamplePanel FPanel;
    std::unique_ptr<QWidget> FView;
    TCommandPanelView* View = nullptr;
};

TEST_F(CommandPanelViewTest, EveryControlShowsTheModel) {
    EXPECT_EQ(View->windowTitle().toStdString(), "Образец");
    ASSERT_EQ(View->ControlWidgets().size(), FPanel.Controls.size());
    auto* copy = W<QCheckBox>("");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text().toStdString(), "Копировать");
    EXPECT_FALSE(copy->isChecked());
    ASSERT_NE(Radio(1), nullptr);
    EXPECT_TRUE(Radio(0)->isChecked());
    EXPECT_EQ(Radio(1)->text().toStdString(), "По трем точкам");
    EXPECT_EQ(W<QComboBox>("Ось")->count(), 3);
    EXPECT_EQ(W<QSpinBox>("Копий")->value(), 2);
    EXPECT_EQ(W<QSpinBox>("Копий")->minimum(), 1);
    EXPECT_EQ(W<QSpinBox>("Копий")->maximum(), 99);
    EXPECT_DOUBLE_EQ(W<QDoubleSpinBox>("Угол")->value(), 45);
    EXPECT_EQ(W<QLineEdit>("Имя")->text().toStdString(), "A-1");
    auto* hint = qobject_cast<QLabel*>(View->ControlWidgets()[6]);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text().toStdString(), "Слой отсутствует");
    EXPECT_FALSE(W<QToolButton>("Чтение")->isChecked());
    View->adjustSize();
    View->show();
    QApplication::processEvents();
    EXPECT_TRUE(View->grab().save(QString::fromStdString(ArtefactPath("cvcad/command-panel.png").string())));
}

TEST_F(CommandPanelViewTest, UserActionsReachTheHandlersAndTheViewShowsTheirResult) {
    W<QCheckBox>("")->click();
    EXPECT_TRUE(FPanel.Copy.Checked);
    EXPECT_TRUE(FPanel.Copies.Enabled);
    Radio(1)->click();
    EXPECT_EQ(FPanel.LastMethod, 1);
    EXPECT_TRUE(Radio(1)->isChecked());
    EXPECT_FALSE(Radio(0)->isChecked());
    auto* axis = W<QComboBox>("Ось");
    emit axis->activated(2);  // no handler: the field takes the value
    EXPECT_EQ(FPanel.Axis.ItemIndex, 2);
    W<QSpinBox>("Копий")->setValue(5);
    EXPECT_EQ(FPanel.Copies.Value, 5);
    auto* angle = W<QDoubleSpinBox>("Угол");
    angle->setRange(-1e9, 1e9);
    angle->setValue(400);
    emit angle->editingFinished();
    EXPECT_EQ(FPanel.Angle.Value, 360);
    EXPECT_DOUBLE_EQ(angle->value(), 360) << "the view shows what the handler kept";
    auto* name = W<QLineEdit>("Имя");
    name->setText("");
    emit name->editingFinished();
    EXPECT_EQ(FPanel.Name.Text, "A-1");
    EXPECT_EQ(name->text().toStdString(), "A-1");
    W<QToolButton>("Чтение")->click();
    EXPECT_TRUE(FPanel.Read);
}

TEST_F(CommandPanelViewTest, ModelChangesShowWhenAnnounced) {
    FPanel.Axis.Items = {"X", "Y"};
    FPanel.Axis.ItemIndex = 1;
    FPanel.Method.Items = {"Один", "Два", "Три"};
    FPanel.Method.ItemIndex = 2;
    FPanel.Angle.Enabled = false;
    FPanel.Name.Visible = false;
    FPanel.Hint.Text = "";
    FPanel.SetCaption("Другой");
    FPanel.Changed();
    EXPECT_EQ(View->windowTitle().toStdString(), "Другой");
    EXPECT_EQ(W<QComboBox>("Ось")->count(), 2);
    EXPECT_EQ(W<QComboBox>("Ось")->currentIndex(), 1);
    ASSERT_NE(Radio(2), nullptr);
    EXPECT_EQ(Radio(2)->text().toStdString(), "Три");
    EXPECT_TRUE(Radio(2)->isChecked());
    Radio(0)->click();
    EXPECT_EQ(FPanel.LastMethod, 0) << "the new buttons reach the handler";
    EXPECT_FALSE(W<QDoubleSpinBox>("Угол")->isEnabled());
    EXPECT_FALSE(W<QLineEdit>("Имя")->isVisibleTo(View));
}

// A switch with its value beside it, and a radio group in one row.
struct TRowsPanel : TCommandPanel {
    TRowsPanel() : TCommandPanel("Строки", 100, 60) {
        Mode.Items = {"Считать", "Назначить"};
        On.Caption = "Толщина линий";
        Width.Items = {"0", "1"};
        AddRadio("", Mode);
        Controls.back().RadiosInRow = true;
        AddCheck("", On);
        AddList("", Width);
        Controls.back().Beside = true;
        AddCheck("", Below);
        Below.Caption = "Ниже";
    }
    TPanelList Mode, Width;
    TPanelCheck On, Below;
};

TEST_F(CommandPanelViewTest, AControlBesideThePreviousSharesItsRow) {
    RegisterCommandPanelView<TRowsPanel>();
    TRowsPanel panel;
    std::unique_ptr<QWidget> view(MakeUserFormView(panel, nullptr));
    auto* v = dynamic_cast<TCommandPanelView*>(view.get());
    ASSERT_NE(v, nullptr);
    v->show();
    QApplication::processEvents();
    const std::vector<QWidget*>& w = v->ControlWidgets();
    ASSERT_EQ(w.size(), 4u);
    const QRect check = w[1]->geometry(), value = w[2]->geometry(), below = w[3]->geometry();
    EXPECT_EQ(value.top(), check.top());
    EXPECT_GT(value.left(), check.right());
    EXPECT_GT(below.top(), std::max(check.bottom(), value.bottom())) << "an unmarked control opens a row";
    const QList<QRadioButton*> radios = w[0]->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[1]->geometry().top(), radios[0]->geometry().top());
    EXPECT_GT(radios[1]->geometry().left(), radios[0]->geometry().right());
}

TEST_F(CommandPanelViewTest, AModelOutlivingItsViewAnnouncesIntoNothing) {
    FView.reset();
    FPanel.Copy.Checked = true;
    FPanel.Changed();  // the view is gone: nothing to refresh
    FView.reset(MakeUserFormView(FPanel, nullptr));
    View = static_cast<TCommandPanelView*>(FView.get());
    EXPECT_TRUE(W<QCheckBox>("")->isChecked()) << "a new view shows the model as it is";
}

// Fields whose handlers count the values that reach them, in a count that outlives the panel.
struct TCountingPanel : TCommandPanel {
    explicit TCountingPanel(int& calls) : TCommandPanel("Счет", 120, 60) {
        AddText("Текст", Text, [&calls](const std::string&) { ++calls; });
        AddNumber("Число", Number, [&calls](double) { ++calls; });
        AddInteger("Целое", Integer, [&calls](int) { ++calls; });
    }
    TPanelText Text;
    TPanelNumber Number, Integer;
};

// The command ends with the focus in a field of its panel: the window frees the view later, and
// the field leaving the focus meanwhile (to another widget, or as its window closes) reports to no
// control. While the panel lives, a value typed and left is taken.
TEST(CommandPanelLifetimeTest, AFieldLeftAfterItsPanelWentReachesNoControl) {
    EnsureQApplication();
    RegisterCommandPanelView<TCountingPanel>();
    for (const char* label : {"Текст", "Число", "Целое"})
        for (const bool closes : {false, true}) {
            SCOPED_TRACE(std::string(label) + (closes ? ", the window closes" : ", the focus moves"));
            int calls = 0;
            QWidget window;
            auto* elsewhere = new QLineEdit(&window);
            auto panel = std::make_unique<TCountingPanel>(calls);
            QPointer<TCommandPanelView> view = dynamic_cast<TCommandPanelView*>(MakeUserFormView(*panel, &window));
            ASSERT_NE(view, nullptr);
            view->setProperty("holder", 1);
            auto* lay = new QVBoxLayout(&window);
            lay->addWidget(view);
            lay->addWidget(elsewhere);
            window.show();
            QApplication::setActiveWindow(&window);
            QApplication::processEvents();
            QWidget* field = view->ControlWidget(label);
            ASSERT_NE(field, nullptr);
            const auto type = [&](const char* text) {
                field->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, text);
                ASSERT_TRUE(field->hasFocus());
            };
            ASSERT_NO_FATAL_FAILURE(type("7"));
            elsewhere->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            ASSERT_EQ(calls, 1) << "the value left by the focus is taken";
            ASSERT_NO_FATAL_FAILURE(type("3"));
            panel.reset();
            EXPECT_FALSE(view->property("holder").isValid()) << "the holder's mark is gone with the panel";
            if (closes)
                window.close();
            else
                elsewhere->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(calls, 1);
            EXPECT_TRUE(view.isNull()) << "the view inside the window went after its panel";
        }
}

// The colour box's tag through the pointer's ways: "d" a press on the box (answered with whether it
// opens the popup: "+" or "-"), "o" the popup opening, "c" it closing (or a pick), "e" the pointer
// entering the box and "l" it leaving.
TEST(PanelColorTest, TheTagKeepsThePressThatClosesThePopupFromOpeningItAgain) {
    const struct {
        const char* steps;
        const char* opens;  // what each press answered
        int tag;
    } cases[] = {
        {"d", "+", 0},        {"do", "+", 1},
        {"doled", "+-", 0},    // the press that closes the popup over the box opens nothing
        {"doledd", "+-+", 0},  // and the next one opens it
        {"dolcd", "++", 0},    // closed by a press away from the box or by a pick
        {"doce", "+", 1},      // closed with the pointer still over the box: its next press is the closing one
        {"eld", "+", 0},       // moving over the box without a popup leaves the tag alone
        {"docd", "+-", 0},
    };
    for (const auto& c : cases) {
        TPanelColor color;
        std::string opens;
        for (const char* k = c.steps; *k; ++k) switch (*k) {
                case 'd': opens += color.MouseDown() ? '+' : '-'; break;
                case 'o': color.PopupOpened(); break;
                case 'c': color.PopupClosed(); break;
                case 'e': color.MouseEnter(); break;
                case 'l': color.MouseLeave(); break;
            }
        EXPECT_EQ(opens, c.opens) << c.steps;
        EXPECT_EQ(color.Tag, c.tag) << c.steps;
    }
}

}  // namespace
}  // namespace cvp::test
