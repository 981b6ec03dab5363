// The view window and its settings dialog on a real display (Xvfb with Mesa llvmpipe).
#include "engine/views/FormVPSettings.h"
#include "engine/views/FormViewPort.h"

#include "support/TempDir.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>

#include <vector>
#include <QImage>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace cvp {
namespace {

// Draws an upright rectangle in the plane of the given z, in whatever colour was set last. With x0
// < x1 and y0 < y1 the corners run counter-clockwise seen from +z. A GL context must be current,
// so it is called from inside draw procedures.
void Quad(double x0, double y0, double x1, double y1, double z) {
    GLApi& g = CurrentGL();
    g.Begin(GL_QUADS);
    g.Vertex3d(x0, y0, z);
    g.Vertex3d(x1, y0, z);
    g.Vertex3d(x1, y1, z);
    g.Vertex3d(x0, y1, z);
    g.End();
}

using TRGB = std::array<int, 3>;

// A shown 3D wireframe view whose scene is one red rectangle, 40 by 20 units about the origin.
// Tests that need another scene replace the draw procedure.
class FormViewPortTest : public ::testing::Test {
protected:
    // The pixel format is settled before the window is made, because the window takes the
    // multisampling answer in its constructor. The size is fixed before showing, and the wait for
    // a drawn frame ensures that a context and a stored frame exist when a test begins.
    void SetUp() override {
        test::ViewTestApp();
        std::string err;
        ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
        view = std::make_unique<TViewPortForm>(TViewKind::View3D, 1, ms);
        view->Camera().FViewOptions.Mode = false;
        // Counting the calls lets a test tell a redrawn scene from a stored frame that was put
        // back.
        view->SetDrawProcedure([this](TViewOptions&) {
            ++draws;
            CurrentGL().Color4f(1, 0, 0, 1);
            Quad(-20, -10, 20, 10, 0);
            return TViewInfo{1, 2};
        });
        // With the axes off, nothing but the rectangle colours the pixels that are read around the
        // origin.
        view->Camera().FViewOptions.ShowAxes = false;
        view->resize(320, 260);
        ASSERT_TRUE(test::ShowUntilDrawn(*view));
    }
    // Projects a world point into the window and reads the pixel there. The position is cut to
    // whole pixels, so the points asked for should lie well inside a shape, not on its edge.
    TRGB PixelAt(const TVector3D& p) {
        const TVector2D s = view->GlobalPointToViewPoint(p);
        return view->ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // Set by SetupGLPixelFormat in SetUp and passed on to every further window a test makes, so
    // they share one format.
    bool ms = false;
    std::unique_ptr<TViewPortForm> view;
    int draws = 0;
};

TEST_F(FormViewPortTest, StartUpCheckAcceptsTheSoftwareRendererWithSamples) {
    EXPECT_TRUE(ms);  // llvmpipe offers multisampling
    EXPECT_TRUE(view->Camera().MultiSamplePossible);
    // Run on a thread of its own beside the caller's work, the check says the same.
    TGLFormatCheck check;
    // Starts as the opposite of the expected answer, and the error text starts non-empty, so the
    // checks below pass only if Finish really wrote both.
    bool beside = !ms;
    std::string err = "not run";
    EXPECT_TRUE(check.Finish(beside, err));
    EXPECT_EQ(beside, ms);
    EXPECT_EQ(err, "");
}

TEST_F(FormViewPortTest, WindowDrawsTheContentAndTheDynamicsOverTheStoredFrame) {
    // The range is twice the rectangle in both directions, so (0, 0) falls on red and (35, 17) on
    // the black background.
    view->Camera().FitRange({-40, -20, 0, 40, 20, 1}, false);
    QApplication::processEvents();
    EXPECT_EQ(PixelAt({0, 0, 0}), (TRGB{255, 0, 0}));
    EXPECT_EQ(PixelAt({35, 17, 0}), (TRGB{0, 0, 0}));
    const int before = draws;
    // The green rectangle lies wholly outside the red one, so the two colours can be checked
    // independently: (35, 15) was background before.
    view->Renderer().ViewDynamicPaint = [] {
        CurrentGL().Color4f(0, 1, 0, 1);
        Quad(30, 12, 38, 18, 0);
    };
    view->DynamicPaint();
    // The count is unchanged while red is still there, so the picture under the dynamics came from
    // the stored frame.
    EXPECT_EQ(draws, before);  // the scene is not drawn again
    EXPECT_EQ(PixelAt({35, 15, 0}), (TRGB{0, 255, 0}));
    EXPECT_EQ(PixelAt({0, 0, 0}), (TRGB{255, 0, 0}));
}

// The state a view tells its contents are drawn under is the one its frames draw them under,
// wireframe and shaded, turned and mirrored; a view without its context tells none.
TEST_F(FormViewPortTest, TheContentsFrameStateToldIsTheOneTheFrameDrawsUnder) {
    TGLFrameState drawn;
    // Reads the GL state from inside the draw procedure, which is the moment the contents are
    // really drawn.
    view->SetDrawProcedure([&drawn](TViewOptions&) {
        drawn = TGLFrameState::Read(CurrentGL());
        return TViewInfo{};
    });
    TMatrix4x4D mirrored = view->Camera().FModelViewMatrix;
    for (const bool shaded : {false, true})
        for (const bool mirror : {false, true}) {
            SCOPED_TRACE(std::string(shaded ? "shaded" : "wireframe") + (mirror ? ", mirrored" : ""));
            view->Camera().FViewOptions.Mode = shaded;
            if (mirror) {
                mirrored = view->Camera().FModelViewMatrix;
                mirrored[0] = -mirrored[0];
                mirrored[1] = -mirrored[1];
                mirrored[2] = -mirrored[2];
                view->Camera().FModelViewMatrix = mirrored;
            }
            TGLFrameState told;
            // The state is asked for before the paint, so it is a prediction; the paint then fills
            // drawn for the comparison.
            ASSERT_TRUE(view->ContentsFrameState(told));
            view->Paint();
            QApplication::processEvents();
            EXPECT_TRUE(told.SameAs(drawn));
            EXPECT_EQ(told.Lighting, shaded);
            // These fields are compared separately as well, so a mismatch names the one that
            // differs where SameAs gives just yes or no.
            EXPECT_EQ(told.LineStipple, drawn.LineStipple);
            EXPECT_EQ(told.TwoSide, drawn.TwoSide);
            EXPECT_EQ(told.ModelView, drawn.ModelView);
        }
    // Made but never shown, so it has no context to read a state from and must answer false.
    TViewPortForm unshown(TViewKind::View3D, 2, ms);
    TGLFrameState none;
    EXPECT_FALSE(unshown.ContentsFrameState(none));
}

TEST_F(FormViewPortTest, ButtonBarOfA3DAndA2DView) {
    int shown = 0;
    // Runs through the button enumeration from its first to its last value and adds one for each
    // visible button. A button added to the bar therefore changes the totals below.
    for (int b = vpSettings; b <= vpOrientation; ++b)
        shown += view->Button(static_cast<TViewPortButtons>(b))->isVisible();
    EXPECT_EQ(shown, 9);
    EXPECT_FALSE(view->Button(vpSavedViews)->isVisible());
    // A 2D view offers two buttons fewer than the 3D one, and its kind appears in the title.
    TViewPortForm flat(TViewKind::View2D, 2, ms);
    ASSERT_TRUE(test::ShowUntilDrawn(flat));
    shown = 0;
    for (int b = vpSettings; b <= vpOrientation; ++b)
        shown += flat.Button(static_cast<TViewPortButtons>(b))->isVisible();
    EXPECT_EQ(shown, 7);
    EXPECT_TRUE(flat.Mode2D());
    EXPECT_EQ(flat.windowTitle().toStdString(), "Вид 2 (2D)");
    // Previous and next view through the bar.
    view->Camera().AddChanges();
    // The move sits between two AddChanges calls, so there are two recorded states: dx = 0 before
    // it and dx = 5 after it. Undo returns to the first and redo to the second.
    view->Camera().SetCenter({5, 0, 0});
    view->Camera().AddChanges();
    view->Button(vpUndo)->click();
    EXPECT_DOUBLE_EQ(view->Camera().dx, 0);
    view->Button(vpRedo)->click();
    EXPECT_DOUBLE_EQ(view->Camera().dx, 5);
}

TEST_F(FormViewPortTest, ButtonsAndMenusShowTheViewImages) {
    // Each image is there at both sizes and differs from every other.
    std::vector<QImage> images;
    // Keeps the small picture of each image, in index order, for the comparisons with the buttons
    // later on.
    for (int i = 0; i < ViewImageCount; ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = ViewImage(i);
        ASSERT_FALSE(icon.isNull());
        const QImage small = icon.pixmap(QSize(16, 16), 1.0).toImage();
        EXPECT_EQ(small.size(), QSize(16, 16));
        // The same logical size at a pixel ratio of 2 must give 32 real pixels a side.
        EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).toImage().size(), QSize(32, 32));
        // Comparing with the earlier images is enough to cover each pair once.
        for (std::size_t j = 0; j < images.size(); ++j) EXPECT_NE(small, images[j]) << "same as image " << j;
        images.push_back(small);
    }
    // The count itself is one past the last index and must give an empty icon.
    EXPECT_TRUE(ViewImage(ViewImageCount).isNull());
    // Compares pixels, not icon objects, so both sides must be taken at the same size and pixel
    // ratio as the pictures stored above.
    auto shows = [&](QToolButton* b, int image) {
        return b->icon().pixmap(QSize(16, 16), 1.0).toImage() == images[static_cast<std::size_t>(image)];
    };
    for (int b = vpSettings; b <= vpOrientation; ++b) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(view->Button(static_cast<TViewPortButtons>(b))->icon().isNull());
    }
    EXPECT_TRUE(shows(view->Button(vpSettings), 13));
    EXPECT_TRUE(shows(view->Button(vpSavedViews), 19));
    for (QMenu* m : {view->ProjectionMenu(), view->RenderModeMenu(), view->OrientationMenu(), view->ToolbarMenu()})
        for (QAction* a : m->actions()) {
            SCOPED_TRACE(a->text().toStdString());
            // For an entry that opens a submenu, the icons of the submenu's items are checked
            // instead of its own.
            if (a->menu())
                for (QAction* item : a->menu()->actions()) EXPECT_FALSE(item->icon().isNull());
            else
                EXPECT_FALSE(a->icon().isNull());
        }
    // The drop-down buttons follow the view's state.
    view->Camera().ChooseRenderMode(1);
    // Menu choices count from 1 and images from 0, so choice 1 shows image 0, choice 2 image 1 and
    // choice 3 image 2.
    EXPECT_TRUE(shows(view->Button(vpRenderMode), 0));
    view->Camera().ChooseRenderMode(2);
    EXPECT_TRUE(shows(view->Button(vpRenderMode), 1));
    // The mode set directly is named by the button; the menu's choice by its caption.
    view->Camera().SetMode(true);
    // SetMode(true) takes the picture of choice 1 and SetMode(false) that of choice 2; the tooltip
    // follows along with the picture.
    EXPECT_TRUE(shows(view->Button(vpRenderMode), 0));
    EXPECT_EQ(view->Button(vpRenderMode)->toolTip().toStdString(), "Режим затенения");
    view->Camera().SetMode(false);
    EXPECT_TRUE(shows(view->Button(vpRenderMode), 1));
    EXPECT_EQ(view->Button(vpRenderMode)->toolTip().toStdString(), "Каркасный режим");
    view->Camera().ChooseRenderMode(3);
    EXPECT_TRUE(shows(view->Button(vpRenderMode), 2));
    EXPECT_EQ(view->Button(vpRenderMode)->toolTip().toStdString(), "Скрытые линии");
    view->Camera().SetMode(true);
    view->Camera().SetMode(false);  // named by the mode though hidden lines are still on
    EXPECT_TRUE(shows(view->Button(vpRenderMode), 1));
    view->Camera().ChooseProjection(2);
    EXPECT_TRUE(shows(view->Button(vpProjection), 4));
    // Without animation the turn is complete when the call returns, so the button can be checked
    // straight away.
    view->Camera().AnimateRotation = false;
    view->Camera().RotateToOrientation(voIso, 0, 0);
    EXPECT_TRUE(shows(view->Button(vpOrientation), 12));
    // The angle is changed by hand before the orientation is declared custom, and the button drops
    // the isometric picture for image 5.
    view->Camera().Anglex = 10;
    view->Camera().SetViewOrientation(voCustom);
    EXPECT_TRUE(shows(view->Button(vpOrientation), 5));
    // A drop-down button draws its small triangle in the text colour at the bottom right.
    QToolButton* drop = view->Button(vpRenderMode);
    const QImage face = drop->grab().toImage();
    // (15, 15) is a pixel inside the triangle. The expected colour comes from the button's own
    // palette, so the check holds under any colour scheme.
    EXPECT_EQ(face.pixelColor(15, 15).rgb(), drop->palette().buttonText().color().rgb());
}

TEST_F(FormViewPortTest, ScrollBarsAndTheBarFrameTheViewAndTheScrollBarsPanIt) {
    EXPECT_EQ(view->HScrollBar(), nullptr);  // none until switched on
    // The window keeps this size throughout, and the expected rectangles below are worked out from
    // it.
    const int cw = view->width(), ch = view->height();
    // Four sides with the scroll bars off and on give eight layouts. One window goes through them
    // in turn, so each change starts from the layout before it.
    for (const TBarSide side : {TBarSide::Bottom, TBarSide::Top, TBarSide::Left, TBarSide::Right}) {
        for (const bool scroll : {false, true}) {
            SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(side) << " scroll " << scroll);
            view->SetToolBar(true, side);
            view->SetScrollBars(scroll);
            QApplication::processEvents();
            // The GL area has to be exactly the window less these margins, and the camera's
            // viewport must follow it, or projection and picking would work with a wrong size.
            const TViewportInsets in = ViewportInsets(view->Frame());
            const QRect area = view->GLArea().geometry();
            EXPECT_EQ(area, QRect(in.Left, in.Top, cw - in.Left - in.Right, ch - in.Top - in.Bottom));
            EXPECT_EQ(view->Camera().FViewport[2], area.width());
            EXPECT_EQ(view->Camera().FViewport[3], area.height());
            // Nothing of the bar or the scroll bars lies over the view.
            EXPECT_FALSE(view->ButtonPanel()->geometry().intersects(area));
            if (scroll) {
                EXPECT_FALSE(view->HScrollBar()->geometry().intersects(area));
                EXPECT_FALSE(view->VScrollBar()->geometry().intersects(area));
                EXPECT_TRUE(view->HScrollBar()->isVisible());
                // The two scroll bars must leave the corner between them free.
                EXPECT_FALSE(view->HScrollBar()->geometry().intersects(view->VScrollBar()->geometry()));
            }
            // The buttons stay in the bar.
            EXPECT_TRUE(view->ButtonPanel()->rect().contains(view->Button(vpOrientation)->geometry()));
        }
    }
    view->SetToolBar(true, TBarSide::Bottom);
    view->SetScrollBars(true);
    QApplication::processEvents();
    // A line to the right pans the target across the view and is recorded.
    const double dx = view->Camera().dx;
    // Kept so that the pan can be seen to add exactly one entry to the view history.
    const std::int32_t recorded = view->Camera().AS_Index;
    view->HScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The bar rests at ScrollStart, and one line adds 1 to its value. Horizontally a line is worth
    // Step times the aspect, while vertically it is Step alone.
    EXPECT_EQ(view->HScrollBar()->value(), ScrollStart + 1);
    EXPECT_NEAR(view->Camera().dx, dx + view->Camera().Step * view->Camera().FViewOptions.Aspect, 1e-9);
    EXPECT_EQ(view->Camera().AS_Index, recorded + 1);
    // A page down the vertical bar moves the view ten lines up the screen.
    const double dy = view->Camera().dy;
    view->VScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->VScrollBar()->value(), ScrollStart + 10);
    // Ten lines at once, and the sign is reversed: moving down the bar lowers the target's dy.
    EXPECT_NEAR(view->Camera().dy, dy - 10 * view->Camera().Step, 1e-9);
    // The wheel over a scroll bar does nothing.
    const double width = view->Camera().vRight;
    // An angle delta of 120 is one notch of an ordinary wheel. The event goes directly to the
    // scroll bar, which would normally move on it.
    QWheelEvent wheel(QPointF(5, 5), view->HScrollBar()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->HScrollBar(), &wheel);
    // The value still holds the single step from before, and an unchanged vRight shows that the
    // wheel did not reach the zoom either.
    EXPECT_EQ(view->HScrollBar()->value(), ScrollStart + 1);
    EXPECT_DOUBLE_EQ(view->Camera().vRight, width);
    // Off: the view takes the whole window but the bar; on again they start in the middle.
    view->SetScrollBars(false);
    QApplication::processEvents();
    EXPECT_FALSE(view->HScrollBar()->isVisible());
    // The button bar at the bottom takes 18 pixels, and everything above it belongs to the view.
    EXPECT_EQ(view->GLArea().geometry(), QRect(0, 0, cw, ch - 18));
    view->SetScrollBars(true);
    // The bar stood at ScrollStart + 1 before it was switched off, so this shows that the old
    // position is not kept.
    EXPECT_EQ(view->HScrollBar()->value(), ScrollStart);
    // The bar hidden: the horizontal scroll bar keeps the bottom strip for itself.
    view->SetToolBar(false);
    QApplication::processEvents();
    EXPECT_FALSE(view->Button(vpSettings)->isVisible());
    // The horizontal bar stays 18 pixels short of the right edge, which is the width of the
    // vertical one.
    EXPECT_EQ(view->HScrollBar()->geometry(), QRect(0, ch - 18, cw - 18, 18));
}

TEST_F(FormViewPortTest, WheelOverTheViewZoomsAndIsRecorded) {
    const double width = view->Camera().vRight;
    QWheelEvent wheel(QPointF(100, 80), view->GLArea().mapToGlobal(QPointF(100, 80)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view->GLArea(), &wheel);
    // One notch divides the visible width by 1.2. The tolerance is relative to the width, so it
    // does not depend on the size of the starting view.
    EXPECT_NEAR(view->Camera().vRight, width / 1.2, 1e-4 * width);
    // Index 0 is the first entry of the history: the zoom recorded one.
    EXPECT_EQ(view->Camera().AS_Index, 0);
}

TEST_F(FormViewPortTest, PickingInTheWindowFindsTheElement) {
    view->SetDrawProcedure([](TViewOptions& vo) {
        // Names are touched only in selection mode. LoadName replaces the top of the name stack,
        // so it relies on a name being there already; PushName then puts 42 above it for the
        // rectangle.
        if (vo.SelectionMode) {
            CurrentGL().LoadName(0);
            CurrentGL().PushName(42);
        }
        CurrentGL().Color4f(1, 0, 0, 1);
        Quad(-20, -10, 20, 10, 0);
        // Balances the push above, so the stack is left as deep as it was found.
        if (vo.SelectionMode) CurrentGL().PopName();
        return TViewInfo{};
    });
    view->Paint();
    // The origin is the middle of the rectangle, so the pick is far from its edges.
    const TVector2D c = view->GlobalPointToViewPoint({0, 0, 0});
    const TSelectionBuffer hits = view->SimpleSelect(static_cast<int>(c.x), static_cast<int>(c.y), false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].EAddr, 42u);
    // The frame shown is not lost by the pick.
    EXPECT_EQ(PixelAt({0, 0, 0}), (TRGB{255, 0, 0}));
}

TEST_F(FormViewPortTest, PngOfTheViewIsWritten) {
    test::TempDir dir;
    // The width is asked for and the height is left to the view, so the file's height is compared
    // with the bitmap's.
    const TViewBitmap bmp = view->MakeBitmapImage(640, false, true, {}, {}, false, false);
    ASSERT_FALSE(bmp.Empty());
    const auto path = dir / "view.png";
    ASSERT_TRUE(SaveBitmapPng(bmp, path.string()));
    std::ifstream in(path, std::ios::binary);
    // Room for the 8-byte signature, the header chunk's 4-byte length and 4-byte type, and then
    // width and height of 4 bytes each. That puts the width at offset 16 and the height at 20.
    char head[24] = {};
    in.read(head, sizeof head);
    // The length is given explicitly so that exactly the 8 signature bytes are compared, whatever
    // follows them in the buffer.
    EXPECT_EQ(std::string(head, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Width and height in the header chunk, big-endian.
    auto be32 = [&](int at) {
        // The casts matter where char is signed: 640 is stored as 00 00 02 80, and the byte 80
        // would otherwise extend to a negative number and spoil the result. With them it is 2 *
        // 256 + 128 = 640.
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), bmp.Height);
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

// The dialog is driven without being run: its record is filled, FormShow loads the controls and
// btnApplyClick writes them back. The view changes when the record is handed to the camera by
// SetVPSettings.
TEST_F(FormViewPortTest, SettingsDialogChangesTheView) {
    TGLForm_sets dlg;
    dlg.VIndex = view->ViewId();
    dlg.VS = view->Camera().GetSettings();
    dlg.FormShow();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Параметры вида 1");
    // Colour values hold red in the lowest byte, so 0x0000FF is red and not blue.
    dlg.BGColorBox1->SetColorValue(0x0000FF);  // red background
    dlg.ShowGridCB->setChecked(true);
    dlg.cxSpinEdit_Angle->setValue(45);
    dlg.btnApplyClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    view->Camera().SetVPSettings(dlg.VS, true);
    QApplication::processEvents();
    EXPECT_TRUE(view->Camera().FViewOptions.ShowGrid);
    // The dialog shows the full angle in degrees, while the view keeps the tangent of half of it:
    // 45 degrees becomes tan(Pi / 8), about 0.414.
    EXPECT_NEAR(view->Camera().FViewOptions.PersAngle, std::tan(Pi / 8), 1e-12);
    EXPECT_EQ(view->Camera().AS_Index, 0);
    // A pixel near the corner shows the background, away from the rectangle in the middle.
    const TRGB corner = view->ReadPixel(3, 3);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[2], 0);
}

TEST_F(FormViewPortTest, SettingsDialogFieldsAndBackgroundModes) {
    TGLForm_sets dlg;
    dlg.VS = view->Camera().GetSettings();
    dlg.VS.PersAngle = std::tan(Pi / 8);
    // The three background colours differ, so the value in a box tells which field of the record
    // it was loaded from.
    dlg.VS.FColor = 0x00FF00;
    dlg.VS.FColorT = 0xFF0000;
    dlg.VS.FColorB = 0x808080;
    dlg.VS.ShowAxes = false;
    dlg.VS.NaviCubeLocation = 2;
    dlg.FormShow();
    // The standard colours are named in the user's language, a colour outside them by its code.
    const std::vector<std::string> names = {"Чёрный",    "Бордовый",     "Зелёный", "Оливковый",   "Тёмно-синий",
                                            "Пурпурный", "Сине-зелёный", "Серый",   "Серебристый", "Красный",
                                            "Салатовый", "Жёлтый",       "Синий",   "Фуксия",      "Белый"};
    for (TColorBox* box : {dlg.BGColorBox1, dlg.BGColorBox2, dlg.TextColorBox}) {
        std::vector<std::string> shown;
        // The first 15 entries are compared in order, so a standard colour out of its place fails
        // as well as a wrong name.
        for (int i = 0; i < 15; ++i) shown.push_back(box->Combo()->itemText(i).toStdString());
        EXPECT_EQ(shown, names);
    }
    EXPECT_EQ(dlg.BGColorBox1->Combo()->currentText().toStdString(), "Салатовый");
    // The way back from the stored tangent: twice the arctangent of tan(Pi / 8) is 45 degrees.
    EXPECT_EQ(dlg.cxSpinEdit_Angle->value(), 45);
    EXPECT_FALSE(dlg.cbxNaviCubeLocation->isEnabled());
    // A solid background needs one colour, so the second box is off until the gradient is chosen.
    EXPECT_FALSE(dlg.BGColorBox2->isEnabled());
    // The first box serves two fields: FColor for a solid background and FColorT for a gradient.
    // The mode decides which one it loads and which one it writes.
    EXPECT_EQ(dlg.BGColorBox1->ColorValue(), 0x00FF00);
    // Gradient and back: each switch reloads the boxes from the record.
    dlg.RadioG->click();
    EXPECT_EQ(dlg.BGColorBox1->ColorValue(), 0xFF0000);
    EXPECT_TRUE(dlg.BGColorBox2->isEnabled());
    dlg.RadioNG->click();
    EXPECT_EQ(dlg.BGColorBox1->ColorValue(), 0x00FF00);
    // Applying in gradient mode leaves the solid colour alone.
    dlg.RadioG->click();
    // Entered while the gradient is on, so applying must put this into FColorT and leave FColor at
    // the green it was loaded with.
    dlg.BGColorBox1->SetColorValue(0x0000FF);
    dlg.btnApplyClick();
    EXPECT_TRUE(dlg.VS.gradient);
    EXPECT_EQ(dlg.VS.FColor, 0x00FF00);
    EXPECT_EQ(dlg.VS.FColorT, 0x0000FF);
    EXPECT_EQ(dlg.VS.NaviCubeLocation, 2);  // written back though the list is disabled
    // Going through the spin box in whole degrees and back must not shift an angle that was never
    // edited.
    EXPECT_NEAR(dlg.VS.PersAngle, std::tan(Pi / 8), 1e-12);
}

}  // namespace
}  // namespace cvp
