// The Qt fill settings panel over its form: the controls show GAttributes, user actions reach it.
#include "engine/commands/place2d/FillSettingsWidget.h"
#include "engine/commands/place2d/FormFillSettings.h"
#include "engine/commands/place2d/Place2DSupport.h"
#include "engine/forms/PColorPicker.h"
#include "support/Artefacts.h"
#include "engine/commands/support/QtApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace cvp::test {
namespace {

// Binds the fill settings widget to a form taken from a panel host, then works its controls and
// checks the application's GAttributes, the form's popup marker and the controls themselves. A
// choice travels from the widget through the form to GAttributes, and the widget then shows the
// result. The second test measures the laid-out widget instead.
class FillSettingsWidgetTest : public Place2DTest {
protected:
    // Qt widgets can't be constructed before a QApplication exists.
    static void SetUpTestSuite() { EnsureQApplication(); }
};

TEST_F(FillSettingsWidgetTest, ShowsTheFillAndPassesChoicesOn) {
    // Set before the binding, so the first checks show that the widget reads existing values.
    app().GAttributes.FillType = TFillType::Opaque;
    app().GAttributes.FillColor = 1;
    TFillPanelHost host;
    TFillSettingsForm& form = host.Adopt();
    TFillSettingsWidget w;
    w.Bind(&form);
    EXPECT_EQ(w.FillTypeBox()->currentIndex(), 1);
    EXPECT_EQ(w.FillTypeBox()->itemText(2), "с контуром");
    EXPECT_FALSE(w.ColorBox()->isEnabled());
    EXPECT_EQ(w.ColorBox()->text(), "1");

    w.FillTypeBox()->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand.
    emit w.FillTypeBox()->activated(2);  // the list closes on "с контуром"
    EXPECT_EQ(app().GAttributes.FillType, TFillType::Outline);
    EXPECT_TRUE(w.ColorBox()->isEnabled());
    EXPECT_TRUE(w.ColorButton()->isEnabled());

    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString(ArtefactPath("cvcad/fill-settings.png").string())));

    w.ColorButton()->click();
    ASSERT_TRUE(w.ColorPopup()->isVisible());
    EXPECT_EQ(form.PopupMarker(), "in");
    EXPECT_TRUE(
        w.ColorPopup()->grab().save(QString::fromStdString(ArtefactPath("cvcad/fill-settings-colors.png").string())));
    // The point is (54,39): column 3 and row 2 counted from zero, 7 into a cell of 15 after a
    // margin of 2.
    w.Picker()->MouseDown(2 + 3 * 15 + 7, 2 + 2 * 15 + 7);  // a cell of the third row
    const int picked = w.Picker()->ActInd();
    // If the pick gave the initial colour 1, the checks below could pass with nothing changed.
    ASSERT_NE(picked, 1);
    EXPECT_EQ(app().GAttributes.FillColor, picked);
    EXPECT_EQ(app().GAttributes.FillColorValue, TFillSettingsForm::ColorTable()[static_cast<std::size_t>(picked)]);
    EXPECT_EQ(w.ColorBox()->text(), QString::number(picked));
    EXPECT_FALSE(w.ColorPopup()->isVisible());
    EXPECT_EQ(form.PopupMarker(), "");

    emit w.FillTypeBox()->activated(0);
    EXPECT_FALSE(w.ColorBox()->isEnabled());
}

// Every fill type reads whole in the closed list, and the controls stay inside the panel.
TEST_F(FillSettingsWidgetTest, EachFillTypeShowsWhole) {
    TFillPanelHost host;
    TFillSettingsWidget w;
    w.Bind(&host.Adopt());
    w.show();
    // Layout must have run before the geometry is measured.
    QApplication::processEvents();
    QComboBox* box = w.FillTypeBox();
    for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.currentText = box->currentText();
        // The style's edit field leaves out the frame and the arrow, so it is the room the text
        // really has.
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->currentText()), field.width())
            << box->currentText().toStdString();
    }
    for (const QWidget* c :
         {static_cast<QWidget*>(box), static_cast<QWidget*>(w.ColorBox()), static_cast<QWidget*>(w.ColorButton())})
        EXPECT_TRUE(w.rect().contains(c->geometry())) << c->objectName().toStdString();
    // The colour row ends where the list ends.
    EXPECT_EQ(w.ColorButton()->geometry().right(), box->geometry().right());
}

}  // namespace
}  // namespace cvp::test
