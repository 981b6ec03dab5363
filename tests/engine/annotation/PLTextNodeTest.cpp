// Text nodes over the synthetic glyph source (default style: height 10, glyph advance 6).
#include "SyntheticGlyphSource.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/RangeUtils.h"
#include "platform/gl/GLRecorder.h"
#include "tests/engine/elements/ElementTestSupport.h"
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cvp {
namespace {

using test::ExpectNear;
using test::ReadBack;
using test::RecordingMessages;
using test::Written;

// Checks an element that ties a number, a text label and a four-point cross to one insertion
// point, through editing, storage, transforms, drawing and copying. The fixture registers the
// element kinds and puts one named style into the styles manager; tests build nodes through Node,
// and the storage tests write them to bytes and read those back against the same manager. Expected
// coordinates start from the insertion point (10, 20, 0) set in Node and from cross arms of 5
// along x and y.
class PLTextNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnnotationElementKinds();
        named = std::make_shared<TTxtStyle>("Узлы", TTxtStyle::DefaultSettings());
        sm.TextStyles.AddObject(named);
    }
    // Without st the node gets a nameless style of its own. Pass named when the test needs a style
    // that sm can supply again on reading.
    std::unique_ptr<TPLTextNode> Node(int n, std::shared_ptr<TTxtStyle> st = nullptr) {
        auto node = std::make_unique<TPLTextNode>(
            n, "AB", TVector3D{10, 20, 0}, st ? st : std::make_shared<TTxtStyle>("", TTxtStyle::DefaultSettings()));
        node->SetStyles(&sm);
        return node;
    }
    // Members are destroyed in reverse order, so this scope, opened first, closes after the styles
    // and the manager are gone.
    TGlyphSourceScope glyphs{std::make_shared<test::TSyntheticGlyphSource>()};
    TStylesManager sm;
    std::shared_ptr<TTxtStyle> named;
    RecordingMessages messages;
};

TEST_F(PLTextNodeTest, NumberAndCross) {
    auto node = Node(7);
    EXPECT_EQ(node->NumberText().GetText(), "7");
    EXPECT_EQ(node->Text().TextStyle(), node->NumberText().TextStyle());
    const auto& p = node->CrossPoints();
    ExpectNear(p[0], TVector3D{15, 20, 0});
    ExpectNear(p[1], TVector3D{5, 20, 0});
    ExpectNear(p[2], TVector3D{10, 25, 0});
    ExpectNear(p[3], TVector3D{10, 15, 0});
    // Cleared here so that the check below proves SetNodeNumber itself raised the flag.
    node->SetIsModified(false);
    node->SetNodeNumber(12);
    EXPECT_EQ(node->NumberText().GetText(), "12");
    EXPECT_TRUE(node->IsModified());

    // The label moved on its own takes the cross with it.
    node->Text().SetOrigin({0, 0, 0});
    ExpectNear(node->CrossPoints()[0], TVector3D{5, 0, 0});
}

TEST_F(PLTextNodeTest, RecordHoldsTheNumberAndTheLabel) {
    auto node = Node(12, named);
    const std::vector<std::uint8_t> b = Written(*node);
    const std::vector<std::uint8_t> label = Written(node->Text());
    // The node's own part is a 98-byte head and the 4-byte number at offset 98; the label follows
    // from offset 102 as a complete element record.
    ASSERT_EQ(b.size(), 102 + label.size());
    EXPECT_EQ(node->GetSize(0), static_cast<int>(b.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 102, b.end()), label);
    std::int32_t number = 0;
    std::memcpy(&number, &b[98], 4);
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(messages.Sizes.empty());

    auto back = ReadBack<TPLTextNode>(b, 0, &sm);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Registered());
    EXPECT_EQ(back->NumberText().GetText(), "12");
    EXPECT_EQ(back->Text().GetText(), "AB");
    // These compare pointers: both texts must refer to the very object held in sm, not to an equal
    // copy.
    EXPECT_EQ(back->NumberText().TextStyle(), named);
    EXPECT_EQ(back->Text().TextStyle(), named);
    ExpectNear(back->NumberText().Origin(), TVector3D{10, 20, 0});
    ExpectNear(back->CrossPoints()[2], TVector3D{10, 25, 0});
    EXPECT_EQ(Written(*back), b);
}

TEST_F(PLTextNodeTest, DamagedRecordsAreRefused) {
    const std::vector<std::uint8_t> good = Written(*Node(3, named));
    std::vector<std::uint8_t> notText = good;
    // The label has a head of its own, so its kind at +4 and its size at +12 are patched relative
    // to 102.
    notText[102 + 4] = etLine;
    std::vector<std::uint8_t> longLabel = good;
    const std::int32_t big = static_cast<std::int32_t>(good.size());
    // The label now claims the length of the whole node, 102 bytes more than remain from its
    // start.
    std::memcpy(&longLabel[102 + 12], &big, 4);
    std::vector<std::uint8_t> shortNode(good.begin(), good.begin() + 150);
    const std::int32_t n = 150;
    // The node's size field is lowered as well, so head and stream agree on 150 bytes and the
    // refusal has to come from the label, of which 48 bytes are left.
    std::memcpy(&shortNode[12], &n, 4);
    for (const auto& [name, bytes] :
         {std::pair{"label of another kind", notText}, std::pair{"label longer than the node", longLabel},
          std::pair{"node cut short", shortNode}}) {
        SCOPED_TRACE(name);
        messages.Records.clear();
        TMemoryStream s(bytes);
        EXPECT_FALSE(ReadElement(s, 0, &sm));
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

TEST_F(PLTextNodeTest, TransformsMoveTheCross) {
    auto node = Node(1);
    // Held by value, since Scale changes the points that CrossPoints returns.
    const auto before = node->CrossPoints();
    const TVector3D p{1, 1, 0};
    node->Scale(2, 2, 2, p, false);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(node->CrossPoints()[i], TVector3D{p.x + 2 * (before[i].x - p.x), p.y + 2 * (before[i].y - p.y), 0});
    }
    // 1 + 2 * (10 - 1) = 19 and 1 + 2 * (20 - 1) = 39; both texts keep sharing one origin.
    ExpectNear(node->Text().Origin(), TVector3D{19, 39, 0});
    ExpectNear(node->NumberText().Origin(), TVector3D{19, 39, 0});
}

TEST_F(PLTextNodeTest, MirrorKeepsNumberWithTheLabel) {
    auto node = Node(4, named);
    // The second vector is the normal of the mirror plane: x changes sign and y stays. The label
    // switches to right alignment on a style of its own, and the number must take over that same
    // style object.
    node->Mirror({0, 0, 0}, {1, 0, 0}, false);
    const TPLText& L = node->Text();
    ExpectNear(L.Origin(), TVector3D{-10, 20, 0});
    EXPECT_EQ(L.TextStyle()->Alignment(), TAlignment::RightBottom);
    EXPECT_EQ(named->Alignment(), TAlignment::LeftBottom);
    EXPECT_EQ(node->NumberText().TextStyle(), L.TextStyle());
    ExpectNear(node->NumberText().Origin(), L.Origin());
    // The expected box is built from the cross points and the label; the number text adds no box
    // of its own.
    TRange3D box = Range3DFromPoint(node->CrossPoints()[0]);
    for (const auto& q : node->CrossPoints()) Range3DAddPoint(box, q);
    ExpectNear(node->Range(), Range3DUnion(box, L.Range()));

    // Applied to the already mirrored node, this brings the origin back from x = -10 to 10.
    node->TrueMirror({0, 0, 0}, {1, 0, 0});
    ExpectNear(node->Text().Origin(), TVector3D{10, 20, 0});
    ExpectNear(node->NumberText().X_Axe(), node->Text().X_Axe());
    ExpectNear(node->CrossPoints()[2], TVector3D{10, 25, 0});
}

TEST_F(PLTextNodeTest, NumberAndCrossOnlyWhereTheViewShowsNodes) {
    TRenderSettings rs;
    rs.Aspects = 0xFFFF;
    TViewOptions vo;
    vo.ShowTextNodes = true;
    vo.ShowLineStyles = true;
    auto zero = Node(0);
    zero->SetLineStyle(0xF0F0);
    GLRecorder gl;
    GLScope scope(gl);
    zero->DrawStandard(rs, vo, false, false);
    EXPECT_EQ(gl.Count("Begin"), 2 * 1 + 0);  // the two glyphs of the label, no cross
    EXPECT_EQ(gl.Count("Enable"), gl.Count("Disable"));
    // Counts would otherwise add up over the draw calls.
    gl.ClearCalls();
    zero->Draw(rs, vo, false, false);
    EXPECT_EQ(gl.Count("Vertex3d"), 4);  // the cross
    gl.ClearCalls();
    vo.ShowTextNodes = false;
    zero->Draw(rs, vo, false, false);
    EXPECT_EQ(gl.Count("Vertex3d"), 0);
}

TEST_F(PLTextNodeTest, CopiesAndGrips) {
    auto node = Node(5);
    auto copy = node->CopyElement();
    auto* c = dynamic_cast<TPLTextNode*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->NumberText().GetText(), "5");
    EXPECT_EQ(c->Text().GetText(), "AB");
    EXPECT_NE(c->Text().TextStyle(), node->Text().TextStyle());  // a private style is copied
    EXPECT_EQ(c->Text().TextStyle(), c->NumberText().TextStyle());

    std::vector<std::unique_ptr<TPLHandle>> hl;
    node->GetHandles(hl);
    // A plain text element gives four grips; the node adds a fifth for its number, which must name
    // the node and not the label as its element.
    ASSERT_EQ(hl.size(), 5u);
    EXPECT_EQ(hl[4]->Name(), "Изменение номера");
    EXPECT_EQ(hl[4]->Element(), node.get());
    // Origin and Apoint are opposite corners of the square around the cross: (10 - 5, 20 - 5) and
    // (10 + 5, 20 + 5).
    ExpectNear(hl[4]->Origin(), TVector3D{5, 15, 0});
    ExpectNear(hl[4]->Apoint(), TVector3D{15, 25, 0});
}

}  // namespace
}  // namespace cvp
