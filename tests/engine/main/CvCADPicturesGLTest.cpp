// What the placement commands draw, read from the first view's framebuffer, as the user places
// the elements in CvCAD: clicked in the view, their settings chosen on the command's panel.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLShape.h"
#include "engine/views/FormViewPort.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace cvp::test {
namespace {

class CvCADPictures : public CvCADOnDemoDrawing {
protected:
    TViewPortForm& FirstView() { return *dynamic_cast<TViewPortForm*>(App().GetViewByIndex(0)); }
    // The share (in hundredths) of the pixels inside the rectangle, five pixels in from its edges,
    // that show the colour (as the view's light gives it).
    int ColourShare(const QRect& r, const TVector4F& c) {
        const QImage img = FirstView().GLArea().grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const int cr = int(c.x * 255 + 0.5), cg = int(c.y * 255 + 0.5), cb = int(c.z * 255 + 0.5);
        const QRect inner = r.adjusted(5, 5, -5, -5);
        std::int64_t n = 0, all = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                ++all;
                n += std::abs(qRed(p) - cr) < 60 && std::abs(qGreen(p) - cg) < 60 && std::abs(qBlue(p) - cb) < 60;
            }
        return all ? static_cast<int>(n * 100 / all) : 0;
    }
    // The last element of the drawing.
    TPLElement* LastElement() {
        TPLFile* f = App().ActiveFile();
        TPLElement* last = nullptr;
        std::int32_t id = 0;
        for (bool more = f->FirstElement(id, false); more; more = f->NextElement(id, false)) last = f->GetElement(id);
        return last;
    }
};

// A rectangle placed with "Заливка: да" is stored filled and drawn filled by a view that fills
// polygons ("Заливка полигонов"), in the view and after the drawing is opened again.
TEST_F(CvCADPictures, AFilledRectangleIsDrawnFilled) {
    {
        TViewSettings vs = FirstView().Camera().GetSettings();
        vs.Fill = true;
        FirstView().Camera().SetVPSettings(vs, false);
    }
    KeyIn("Place Rectangle");
    QComboBox* fill = nullptr;
    for (auto* b : Form().findChildren<QComboBox*>("FillTypeCB"))
        if (b->isVisible()) fill = b;
    ASSERT_NE(fill, nullptr) << "the fill settings on the rectangle's panel";
    const int yes = fill->findText("да");
    ASSERT_GE(yes, 0);
    fill->setCurrentIndex(yes);
    emit fill->activated(yes);
    ASSERT_EQ(App().GAttributes.FillType, TFillType::Opaque);

    const QRect r(QPoint(60, 60), QPoint(160, 130));
    const std::int32_t before = App().ActiveFile()->Count();
    ASSERT_NO_FATAL_FAILURE(ClickFirstView(App(), r.bottomLeft()));
    ASSERT_NO_FATAL_FAILURE(ClickFirstView(App(), r.topRight()));
    ASSERT_TRUE(
        WaitForState("the rectangle in the drawing", [&] { return App().ActiveFile()->Count() == before + 1; }));
    auto* shape = dynamic_cast<TPLShape*>(LastElement());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Fill(), TFillType::Opaque);
    const TVector4F colour = shape->ColorValue();
    App().Listener().ResetEvent();
    FirstView().Repaint();
    ASSERT_TRUE(WaitForViews(App()));
    EXPECT_GT(ColourShare(r, colour), 80) << "the rectangle's inside in its colour";

    const std::string path = App().ActiveFile()->FileName();
    App().SaveFile(App().ActiveFile()->FileId());
    App().CloseFile(App().ActiveFile()->FileId(), false, true, true);
    ASSERT_TRUE(WaitForState("the drawing closed", [this] { return App().ActiveFile() == nullptr; }));
    ASSERT_GE(App().OpenFile(path, false, false, false), 0);
    ASSERT_TRUE(WaitForViews(App())) << "the drawing opened again";
    EXPECT_GT(ColourShare(r, colour), 80) << "the rectangle's inside in its colour, reopened";
}

}  // namespace
}  // namespace cvp::test
