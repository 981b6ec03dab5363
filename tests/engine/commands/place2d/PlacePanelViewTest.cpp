// The Qt view of the placement panels: the controls show the panel's values, a user's action
// reaches the command, and the pointer's changes of the model show at once.
#include "engine/commands/place2d/PlacePanelView.h"

#include "engine/commands/place2d/ComplexLineCommand.h"
#include "engine/commands/place2d/FillSettingsWidget.h"
#include "engine/commands/place2d/FormPlaceCell.h"
#include "engine/commands/place2d/PanelModel.h"
#include "engine/commands/place2d/Place2DSupport.h"
#include "engine/commands/place2d/PlaceCurveCommand.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/views/AppChildForm.h"
#include "support/Artefacts.h"
#include "engine/commands/support/QtApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <memory>

namespace cvp::test {
namespace {

// Drives the placement panels through real Qt widgets and compares them with the panel model of
// the running command. Open keys in a command, takes the panel from its UserForm and builds the
// view into FView; the tests then act on the widgets or the pointer and read both sides back. The
// helpers rely on ControlWidgets and FPanel->Controls running in parallel, so one index names the
// same control in both. Open has to come before any helper that reads FPanel, and the view is
// dropped before the base fixture is torn down.
class PlacePanelViewTest : public Place2DTest {
protected:
    static void SetUpTestSuite() {
        // Qt needs the application object before the first widget is constructed, so this precedes
        // everything that makes a view.
        EnsureQApplication();
        RegisterPlace2DPanelViews();
    }
    // The registered view of the active command's panel.
    TPlacePanelView* Open(const std::string& key) {
        KeyIn(key);
        EXPECT_NE(Active(), nullptr) << key;
        // EXPECT does not leave the function and ASSERT cannot be used where a value is returned,
        // so null is returned by hand and the tests assert on the result.
        if (!Active()) return nullptr;
        FPanel = dynamic_cast<TPlacePanel*>(Active()->UserForm());
        EXPECT_NE(FPanel, nullptr) << key;
        if (!FPanel) return nullptr;
        // FView owns the view; the pointer returned from here dies with the next reset of FView.
        FView.reset(MakeUserFormView(*FPanel, nullptr));
        auto* v = dynamic_cast<TPlacePanelView*>(FView.get());
        EXPECT_NE(v, nullptr) << key;
        return v;
    }
    // The value each control widget shows, as the model gives it.
    static double Shown(QWidget* w) {
        // A tick counts as 1 or 0 and a list as its current index, so each kind can be compared
        // with the model's number. A null or any other widget fails all the casts and gives -1.
        if (auto* b = qobject_cast<QCheckBox*>(w)) return b->isChecked() ? 1 : 0;
        if (auto* l = qobject_cast<QComboBox*>(w)) return l->currentIndex();
        if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
        if (auto* e = qobject_cast<QDoubleSpinBox*>(w)) return e->value();
        if (auto* t = qobject_cast<QToolButton*>(w)) return t->isChecked() ? 1 : 0;
        return -1;
    }
    void ExpectShowsModel(TPlacePanelView& v) {
        // Guards the shared index below. A failed ASSERT leaves only this helper, and the calling
        // test goes on.
        ASSERT_EQ(v.ControlWidgets().size(), FPanel->Controls.size());
        for (std::size_t i = 0; i < FPanel->Controls.size(); ++i) {
            const TPanelControl& c = FPanel->Controls[i];
            QWidget* w = v.ControlWidgets()[i];
            EXPECT_NEAR(Shown(w), c.Value(), 1e-9) << c.Label << " #" << i;
            EXPECT_EQ(w->isEnabled(), c.Enabled()) << c.Label << " #" << i;
            // Asks whether the control would show if the view were shown; plain isVisible would be
            // false for every control while the view itself is hidden.
            EXPECT_EQ(w->isVisibleTo(&v), c.Visible()) << c.Label << " #" << i;
            if (c.List) {
                ASSERT_EQ(qobject_cast<QComboBox*>(w)->count(), static_cast<int>(c.List->Items.size()));
                EXPECT_EQ(qobject_cast<QComboBox*>(w)->itemText(0).toStdString(), c.List->Items[0]);
            }
        }
    }
    template <class T>
    T* Widget(TPlacePanelView& v, const char* label, int nth = 0) {
        // The count goes down only on a label match, because && stops before it otherwise. With
        // nth 1 the first match is passed over and the second returned. A missing label or a
        // widget of another type gives null.
        for (std::size_t i = 0; i < FPanel->Controls.size(); ++i)
            if (FPanel->Controls[i].Label == label && nth-- == 0) return qobject_cast<T*>(v.ControlWidgets()[i]);
        return nullptr;
    }
    // The control right after the labelled one (a radius's lock box).
    template <class T>
    T* After(TPlacePanelView& v, const char* label) {
        // Stopping one short of the end keeps i + 1 in range, and adding on the left avoids the
        // unsigned wrap of size() - 1 on an empty list.
        for (std::size_t i = 0; i + 1 < FPanel->Controls.size(); ++i)
            if (FPanel->Controls[i].Label == label) return qobject_cast<T*>(v.ControlWidgets()[i + 1]);
        return nullptr;
    }
    void Shoot(TPlacePanelView& v, const std::string& name) {
        // The view is sized, shown and given its pending events first, so the picture is taken
        // after the layout has settled.
        v.adjustSize();
        v.show();
        QApplication::processEvents();
        EXPECT_TRUE(v.grab().save(QString::fromStdString(ArtefactPath("cvcad/place-" + name + "-panel.png").string())));
    }
    void TearDown() override {
        FView.reset();
        Place2DTest::TearDown();
    }
    // Not owned: it points into the active command's form. Only Open sets it, so it stays null in
    // the cell panel's test.
    TPlacePanel* FPanel = nullptr;
    std::unique_ptr<QWidget> FView;
};

struct TPanelCase {
    const char* key;
    const char* name;
    // The expected number of controls in the model; the view's own count is compared with the
    // model's separately.
    std::size_t controls;
    bool fill;
};

TEST_F(PlacePanelViewTest, EveryPanelShowsItsControlsAsTheModelHoldsThem) {
    for (const TPanelCase& c :
         {TPanelCase{"Place Polyline", "polyline", 2, true}, TPanelCase{"Place Rectangle", "rectangle", 1, true},
          TPanelCase{"Place Polygon", "polygon", 3, true}, TPanelCase{"Place ComplexLine", "complexline", 5, true},
          TPanelCase{"Place Ellipse", "ellipse", 6, true}, TPanelCase{"Place Arc", "arc", 8, false}}) {
        SCOPED_TRACE(c.key);
        TPlacePanelView* v = Open(c.key);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->windowTitle().toStdString(), FPanel->Caption());
        EXPECT_EQ(FPanel->Controls.size(), c.controls);
        ExpectShowsModel(*v);
        EXPECT_EQ(v->FillWidget() != nullptr, c.fill);
        if (v->FillWidget()) {
            EXPECT_EQ(v->FillWidget()->isVisibleTo(v), FPanel->FillHost.Visible());
        }
        Shoot(*v, c.name);
        // The view goes before the resets, so none is left on the panel while the command handles
        // them.
        FView.reset();
        ResetClick();
        ResetClick();
    }
}

// The vertex parameter reads "Радиус" for a rounding and "Длина" for a chamfer.
TEST_F(PlacePanelViewTest, TheComplexLineParameterIsARadiusOrAChamferLength) {
    TPlacePanelView* v = Open("Place ComplexLine");
    ASSERT_NE(v, nullptr);
    auto* kind = Widget<QComboBox>(*v, "Тип вершины");
    auto* radius = Widget<QDoubleSpinBox>(*v, "Радиус");
    auto* length = Widget<QDoubleSpinBox>(*v, "Длина");
    ASSERT_TRUE(kind && radius && length);
    const struct {
        int kind;
        bool radius, length;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
        // signal is sent by hand. The same holds for setValue and editingFinished further down.
        kind->setCurrentIndex(c.kind);
        emit kind->activated(c.kind);
        EXPECT_EQ(radius->isVisibleTo(v), c.radius) << c.kind;
        EXPECT_EQ(length->isVisibleTo(v), c.length) << c.kind;
    }
    // The length entered is the parameter of the next vertex, shown by both fields.
    length->setValue(-2.5);
    emit length->editingFinished();
    // The sign is dropped on the way to the model: -2.5 typed is kept as 2.5.
    EXPECT_NEAR(static_cast<TPlaceComplexLine*>(Active())->Panel().ParamCE.Value, 2.5, 1e-9);
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    EXPECT_NEAR(radius->value(), 2.5, 1e-9);
}

// The cell panel's view: text fields for the name, the angle and the scales, the interactive box
// that disables them, and "=" that makes the scales one.
TEST_F(PlacePanelViewTest, TheCellPanelViewEditsItsModel) {
    // Open is not used because this form is no TPlacePanel; its view finds the controls by label
    // instead of by index.
    KeyIn("Place Cell");
    ASSERT_NE(Active(), nullptr);
    auto* form = dynamic_cast<TPlaceCellForm*>(Active()->UserForm());
    ASSERT_NE(form, nullptr);
    FView.reset(MakeUserFormView(*form, nullptr));
    auto* v = dynamic_cast<TCommandPanelView*>(FView.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle().toStdString(), "Установка блока");
    auto* x = qobject_cast<QLineEdit*>(v->ControlWidget("Масштаб по оси X"));
    auto* y = qobject_cast<QLineEdit*>(v->ControlWidget("по оси Y"));
    auto* angle = qobject_cast<QLineEdit*>(v->ControlWidget("Угол поворота"));
    auto* equal = qobject_cast<QToolButton*>(v->ControlWidget("="));
    auto* interactive = qobject_cast<QCheckBox*>(v->ControlWidget("Интерактивно"));
    ASSERT_TRUE(x && y && angle && equal && interactive);
    EXPECT_EQ(y->text().toStdString(), form->ScaleEdits[1].Text);
    equal->click();
    EXPECT_TRUE(form->ProportionalSB);
    x->setText("3");
    emit x->editingFinished();
    // With the scales made proportional by the button, the one entry in X is carried to all three
    // texts.
    EXPECT_EQ(form->ScaleTexts(), (std::array<std::string, 3>{"3", "3", "3"}));
    EXPECT_EQ(y->text().toStdString(), "3");
    interactive->click();
    EXPECT_TRUE(form->InteractiveScaleChBox.Checked);
    EXPECT_FALSE(x->isEnabled());
    EXPECT_FALSE(angle->isEnabled());
    v->adjustSize();
    v->show();
    QApplication::processEvents();
    EXPECT_TRUE(v->grab().save(QString::fromStdString(ArtefactPath("cvcad/place-cell-panel.png").string())));
    // The view goes while a field has the focus (the command ends): the field's last report finds no
    // view to act on.
    auto* name = qobject_cast<QLineEdit*>(v->ControlWidget("Блок"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QApplication::processEvents();
    name->setText("Другой");
    FView.reset();
    EXPECT_EQ(form->ActiveCellEdit.Text, "");
}

TEST_F(PlacePanelViewTest, TheSideCountOfTheSpinBoxShapesThePolygon) {
    TPlacePanelView* v = Open("Place Polygon");
    ASSERT_NE(v, nullptr);
    auto* sides = Widget<QSpinBox>(*v, "Количество сторон");
    ASSERT_NE(sides, nullptr);
    // No signal is sent by hand here: setValue emits valueChanged itself, and the model is
    // expected to follow at once.
    sides->setValue(7);
    EXPECT_EQ(static_cast<TPlacePolygon*>(Active())->Panel().seEdges.Value, 7);
    auto* method = Widget<QComboBox>(*v, "Способ");
    method->setCurrentIndex(2);
    emit method->activated(2);  // "По стороне" turns the radius off
    EXPECT_FALSE(Widget<QDoubleSpinBox>(*v, "Радиус")->isEnabled());
    // Back to the first method, so that the second data point, 5 from the centre, sets the
    // distance of the vertices.
    method->setCurrentIndex(0);
    emit method->activated(0);
    MoveTo({0, 0, 0});
    DataPoint({0, 0, 0});
    MoveTo({5, 0, 0});
    DataPoint({5, 0, 0});
    const auto els = Elements();
    ASSERT_EQ(els.size(), 1u);
    const auto pts = VerticesOf(els[0]);
    // Seven sides give 7 vertices, or 8 if the closing one repeats the first. Each has to lie 5
    // from the origin, where the centre was placed.
    ASSERT_GE(pts.size(), 7u);
    EXPECT_LE(pts.size(), 8u);
    for (const TVector3D& p : pts) EXPECT_NEAR(Vec3DLength(p), 5, 1e-6);
}

TEST_F(PlacePanelViewTest, RadiusFieldsLocksAndTheCircleButtonReachTheEllipse) {
    TPlacePanelView* v = Open("Place Ellipse");
    ASSERT_NE(v, nullptr);
    auto& panel = static_cast<TCurvePlacement*>(Active())->Panel();
    auto* r1 = Widget<QDoubleSpinBox>(*v, "Радиус1");
    auto* lock1 = After<QCheckBox>(*v, "Радиус1");
    auto* round = Widget<QToolButton>(*v, "=");
    ASSERT_TRUE(r1 && lock1 && round);
    // One entry does two things in the model: it stores the radius and ticks its lock, which the
    // view then has to pick up without a click on the box.
    r1->setValue(2.5);
    emit r1->editingFinished();
    EXPECT_EQ(panel.Radius1CE.Value, 2.5);
    EXPECT_TRUE(panel.LockR1ChB.Checked);
    EXPECT_TRUE(lock1->isChecked()) << "the view shows the lock the command set";
    lock1->click();
    EXPECT_FALSE(panel.LockR1ChB.Checked);
    round->click();
    EXPECT_TRUE(panel.LockSizeDown);
    EXPECT_FALSE(Widget<QDoubleSpinBox>(*v, "Радиус2")->isEnabled()) << "the circle binds the second radius";
    ExpectShowsModel(*v);
}

TEST_F(PlacePanelViewTest, ThePointerMovingTheRadiusShowsInTheField) {
    TPlacePanelView* v = Open("Place Ellipse");
    ASSERT_NE(v, nullptr);
    MoveTo({0, 0, 0});
    DataPoint({0, 0, 0});
    // Only a move, with no data point after it: the distance of 3 from the centre must already
    // stand in the model and then in the field.
    MoveTo({3, 0, 0});
    auto& panel = static_cast<TCurvePlacement*>(Active())->Panel();
    EXPECT_NEAR(panel.Radius1CE.Value, 3, 1e-9);
    EXPECT_NEAR(Widget<QDoubleSpinBox>(*v, "Радиус1")->value(), 3, 1e-9);
}

}  // namespace
}  // namespace cvp::test
