// Drawing of cells, P&ID ports and tables into the recording GL interface.
#include "CellsTestSupport.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PPIDPort.h"
#include "engine/elements/PLLine.h"
#include "platform/gl/GLRecorder.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"

#include <algorithm>

namespace cvp {
namespace {

// Draws elements into a recorder and checks the names, order and arguments of the calls. The scope
// is declared after the recorder it refers to, so it is built later and destroyed first. SetUp
// runs the base set-up first, which registers the element kinds.
class DrawTest : public test::CellsTest {
protected:
    void SetUp() override {
        test::CellsTest::SetUp();
        rs.Aspects = 0xFFFF;
        VO.PixPerUnit = 2;
    }
    int EnablesOf(GLenum cap) const {
        int n = 0;
        // A call may have no arguments, so that is tested before the first one is read; each match
        // adds 1.
        for (const GLCall& c : gl.CallsNamed("Enable")) n += !c.Args.empty() && c.Args[0] == cap;
        return n;
    }
    GLRecorder gl;
    GLScope scope{gl};
    TRenderSettings rs;
    TViewOptions VO;
};

TEST_F(DrawTest, ACellDrawsItsPartsInItsPlacement) {
    TPLCell c("C", {1, 2, 3});
    c.AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 0, 0}), true);
    c.Draw(rs, VO, false, false);
    const std::vector<std::string> seq = gl.Sequence();
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq.front(), "PushMatrix");
    EXPECT_EQ(seq.back(), "PopMatrix");
    const std::vector<GLCall> moves = gl.CallsNamed("Translated");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].Args, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(gl.Count("MultMatrixd"), 1);
    // Push, translate, multiply and pop make four calls, so a fifth has to come from the line.
    EXPECT_GT(static_cast<int>(seq.size()), 4);  // the line drew between them
}

TEST_F(DrawTest, ThePidPortArrowKeepsItsSizeOnScreen) {
    TPPIDPort p(pptPiping, "P", {0, 0, 0}, {1, 0, 0});
    p.Draw(rs, VO, false, false);
    EXPECT_EQ(gl.Count("Begin"), 1);  // the point only
    gl.ClearCalls();
    p.ShowVector = true;
    for (double pix : {2.0, 8.0}) {
        SCOPED_TRACE(pix);
        gl.ClearCalls();
        VO.PixPerUnit = pix;
        p.Draw(rs, VO, false, false);
        // In model units the tip comes closer as the zoom grows: 60 / 2 = 30, then 60 / 8 = 7.5.
        // The check relies on the tip being the first Vertex3dv recorded.
        const std::vector<GLCall> v = gl.CallsNamed("Vertex3dv");
        ASSERT_FALSE(v.empty());
        EXPECT_DOUBLE_EQ(v[0].Args[0] * pix, 60);  // the tip, 60 pixels out
    }
}

TEST_F(DrawTest, TableBackgroundsNeedTheFillMode) {
    TGlyphSourceScope glyphs{std::make_shared<test::TSyntheticGlyphSource>()};
    TStylesManager sm;
    TTableCellSettings cs;
    cs.StyleName = "C";
    cs.Filled = true;
    sm.TableCellStyles.AddObject(std::make_shared<TTableCellStyle>("C", cs));
    TTableSettings ts;
    ts.StyleName = "T";
    // Title, header and data share the filled style, so the 2 x 2 cells all have backgrounds and
    // just VO.Fill differs between the two drawings.
    ts.TitleStyle = ts.HeaderStyle = ts.DataStyle = "C";
    auto style = std::make_shared<TTableStyle>("T", ts);
    sm.TableStyles.AddObject(style);
    TPLTable t("", {}, ZAxis3F, XAxis3F, 2, 2, 1, 10, style, cctTitleRow, cctDataRow, cctDataRow, &sm);
    ASSERT_TRUE(t.GetCell(0, 0)->Background());
    VO.Fill = false;
    t.Draw(rs, VO, false, false);
    EXPECT_EQ(EnablesOf(GL_POLYGON_OFFSET_FILL), 0);
    const std::size_t without = gl.Calls().size();
    gl.ClearCalls();
    VO.Fill = true;
    t.Draw(rs, VO, false, false);
    // The offset is enabled once for the table, not once for each cell.
    EXPECT_EQ(EnablesOf(GL_POLYGON_OFFSET_FILL), 1);
    EXPECT_GT(gl.Calls().size(), without + 2);  // the four backgrounds drew
}

}  // namespace
}  // namespace cvp
