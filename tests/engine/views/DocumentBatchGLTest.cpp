// A drawing in a view window drawn from its draw batches and element by element: the same
// pixels with colours, widths, levels off, a selection, an edit and its undo, in wireframe and
// shaded views, in a few array draws a frame (Xvfb, Mesa llvmpipe).
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLSlab.h"
#include "engine/views/FormViewPort.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace cvp {
namespace {

class DocumentBatchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        test::ViewTestApp();
        bool ms = false;
        std::string err;
        ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
        level = doc.AddLevel("второй");
        // Lines of five colours and three widths on two levels, apart from one another.
        for (int i = 0; i < 30; ++i) {
            const double x = -140 + (i % 10) * 28, y = -100 + (i / 10) * 24;
            std::unique_ptr<TPLElement> e = std::make_unique<TPLLine>(x, y, 0, x + 20, y + 12, 0);
            e->SetColor(static_cast<std::uint8_t>(1 + i % 5));
            e->SetLineWidth(static_cast<std::uint8_t>(1 + i % 3));
            e->SetLevel(static_cast<std::uint16_t>(i % 4 == 0 ? level : 0));
            ids.push_back(doc.RegisterElement(e));
        }
        std::unique_ptr<TPLElement> s =
            std::make_unique<TPLLineString>(TVector3DArray{{-140, -20, 0}, {-100, 0, 0}, {-60, -20, 0}, {-20, 0, 0}});
        s->SetColor(6);
        ids.push_back(doc.RegisterElement(s));
        // Boxes, and points (a kind drawn element by element).
        for (int i = 0; i < 3; ++i) {
            auto slab = std::make_unique<TPLSlab>();
            slab->SetParams({20.0 + i * 40, 40, 0}, {0, 0, 1}, {1, 0, 0}, 24, 16, 24, 16, 10, 0, 0, true);
            slab->SetColor(static_cast<std::uint8_t>(2 + i));
            std::unique_ptr<TPLElement> e = std::move(slab);
            ids.push_back(doc.RegisterElement(e));
        }
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<TPLElement> p = std::make_unique<TPLPoint>(-140.0 + i * 10, 80, 0);
            p->SetColor(1);
            ids.push_back(doc.RegisterElement(p));
        }
        // A line after the boxes: lit as the lines before them, not by the boxes' last normal.
        std::unique_ptr<TPLElement> last = std::make_unique<TPLLine>(-140, 100, 0, 100, 100, 0);
        last->SetColor(3);
        last->SetLineWidth(2);
        ids.push_back(doc.RegisterElement(last));
        rs.Aspects = 1;
        rs.SelectionColor = {0.8f, 0, 0.8f, 1};
        view = std::make_unique<TViewPortForm>(TViewKind::View3D, 1, false);
        view->Camera().FViewOptions.Mode = GetParam();
        view->Camera().FViewOptions.ShowAxes = false;
        view->Camera().FViewOptions.ShowLineWeights = true;
        view->SetDrawProcedure([this](TViewOptions& vo) { return doc.Draw(rs, vo, false); });
        view->resize(340, 280);
        ASSERT_TRUE(test::ShowUntilDrawn(*view));
        test::OneUnitAPixel(*view);
    }

    // The frame drawn element by element or from the batches.
    QImage Frame(bool batched) {
        doc.DrawBatchMinElements = batched ? 0 : INT_MAX;
        view->Paint();
        QApplication::processEvents();
        return view->GLArea().grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    // Both frames are the same, and the batched one takes a few draws.
    void ExpectSameFrames(const char* what) {
        SCOPED_TRACE(what);
        const QImage one = Frame(false);
        EXPECT_EQ(doc.LastBatchDrawCalls(), 0);
        const QImage batched = Frame(true);
        EXPECT_GT(doc.LastBatchDrawCalls(), 0);
        EXPECT_LE(doc.LastBatchDrawCalls(), 40);
        ASSERT_EQ(one.size(), batched.size());
        int differ = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) differ += one.pixel(x, y) != batched.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }

    TPLFile doc{ft3D};
    int level = 0;
    std::vector<std::int32_t> ids;
    TRenderSettings rs;
    std::unique_ptr<TViewPortForm> view;
};

TEST_P(DocumentBatchTest, DrawsTheSamePixelsThroughEditsLevelsSelectionAndUndo) {
    const QImage first = Frame(false);
    ExpectSameFrames("as loaded");

    doc.SelectElement(ids[7], false);
    doc.SelectElement(ids[31], false);
    ExpectSameFrames("two elements selected");
    doc.ClearSelection();

    doc.LevelsInfo().Levels[static_cast<std::size_t>(level)].GlobalDisplay = false;
    ExpectSameFrames("a level off");
    doc.LevelsInfo().Levels[static_cast<std::size_t>(level)].GlobalDisplay = true;

    // A line and a box in other colours, the box moved.
    const std::int32_t op = doc.StartUndoRedoOperation("colour");
    for (std::int32_t id : {ids[3], ids[32]}) {
        const std::int32_t n = doc.SaveUndoRedoBeforeOperation(op, otModElement, id);
        TPLElement* e = doc.GetElement(id);
        e->SetColor(7);
        if (id == ids[32]) e->Translate({0, -30, 0}, false);
        doc.SaveElement(*e, false);
        doc.SaveUndoRedoAfterOperation(op, n, id);
    }
    ASSERT_TRUE(doc.FinishUndoRedoOperation(op));
    const QImage edited = Frame(true);
    EXPECT_NE(edited, first);
    ExpectSameFrames("after the edit");

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Frame(true), first);
    ExpectSameFrames("after the undo");

    ASSERT_TRUE(doc.DeleteElement(ids[10]));
    ExpectSameFrames("a line deleted");

    // Recoloured and moved in place, without the records written (as the workspace recolours).
    doc.GetElement(ids[5])->SetColor(7);
    doc.GetElement(ids[5])->UpdateColor();
    doc.GetElement(ids[33])->Translate({0, 25, 0}, false);
    ExpectSameFrames("changed in place");
}

INSTANTIATE_TEST_SUITE_P(Modes, DocumentBatchTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Shaded" : "Wireframe"; });

}  // namespace
}  // namespace cvp
