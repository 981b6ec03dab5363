// Highlighting a waste-flow or TK-variant node of the demo project with the objects it links.
#include "tests/infosystem/OstrandFixture.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.ProjectTypes.h"
#include "planner/model/gui/CvP.Util.ProjectTreeHighlighter.h"

namespace cvp::test {
namespace {

// Checks which project-tree nodes the highlighter marks and which colour it reports and stores. A
// node becomes the root through Update, and the marked set is then the node's own object plus the
// objects its type links to. The steps share one highlighter and build on each other, so their
// order matters: each Update replaces the previous selection.
class HighlighterTest : public OstrandTest {
protected:
    static TQsObject* Demo(const std::string& cls) {
        auto list = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), cls);
        EXPECT_GT(list->count(), 0) << cls;
        // A failed count does not stop the helper, so an empty list gives null and the test
        // asserts on it.
        return list->count() ? list->first() : nullptr;
    }
};

TEST_F(HighlighterTest, NodeWithItsLinkedObjectsAndItsColour) {
    TQsObject* flowObj = Demo("sectionTKWasteStreamPVariant");
    ASSERT_NE(flowObj, nullptr);
    TQsObject* solution = flowObj->GetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"));
    ASSERT_NE(solution, nullptr);
    // The nodes are given pointers to these wrappers, which are therefore declared first and
    // outlive them.
    TCvPObject flow(flowObj), linked(solution), other(ModelObject("prjBld101"));
    auto flowNode = TProjectNodeData::Create(ntFlowStream, true, &flow);
    auto linkedNode = TProjectNodeData::Create(ntUnknown, false, &linked);
    auto otherNode = TProjectNodeData::Create(ntBuilding, true, &other);

    TCvPProjectTreeHighlighter highlighter;
    EXPECT_FALSE(highlighter.Enable());
    // The colour reported while nothing is highlighted. It returns after the selection is dropped
    // below.
    EXPECT_EQ(highlighter.Color(), 0xFF565870u);
    highlighter.SetColor(0xFF000001);
    EXPECT_EQ(highlighter.Color(), 0xFF565870u) << "nothing highlighted: nothing stored";

    highlighter.Update(flowNode.get());
    ASSERT_TRUE(highlighter.Enable());
    // With a root node the colour comes from the project-tree category of the shared colour
    // manager, so SetColor below changes the stored entry too.
    EXPECT_EQ(highlighter.Color(), ColorManager().Category(cckProjectTree).Get(flow)->Value);
    EXPECT_TRUE(highlighter.IsHighlight(flowNode.get()));
    EXPECT_TRUE(highlighter.IsHighlight(linkedNode.get()));
    EXPECT_FALSE(highlighter.IsHighlight(otherNode.get()));
    EXPECT_TRUE(highlighter.IsRootNode(flowNode.get()));
    // The linked object is highlighted but is not the root; only the node given to Update is.
    EXPECT_FALSE(highlighter.IsRootNode(linkedNode.get()));
    EXPECT_FALSE(highlighter.IsRootNode(nullptr));

    highlighter.SetColor(0xFF0A0B0C);
    EXPECT_EQ(highlighter.Color(), 0xFF0A0B0Cu);
    EXPECT_EQ(ColorManager().Category(cckProjectTree).Get(flow)->Value, 0xFF0A0B0Cu);

    // A node type without links highlights only its own object; a node without the flag nothing.
    highlighter.Update(otherNode.get());
    EXPECT_TRUE(highlighter.IsHighlight(otherNode.get()));
    EXPECT_FALSE(highlighter.IsHighlight(flowNode.get()));
    // This node was created with false as its second argument, so selecting it switches
    // highlighting off, even for its own object.
    highlighter.Update(linkedNode.get());
    EXPECT_FALSE(highlighter.Enable());
    EXPECT_FALSE(highlighter.IsHighlight(linkedNode.get()));
    EXPECT_EQ(highlighter.Color(), 0xFF565870u);
    highlighter.Update(nullptr);
    EXPECT_FALSE(highlighter.Enable());

    // An empty link adds nothing beyond the node's own object.
    flowObj->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), nullptr);
    highlighter.Update(flowNode.get());
    EXPECT_TRUE(highlighter.IsHighlight(flowNode.get()));
    EXPECT_FALSE(highlighter.IsHighlight(linkedNode.get()));
}

}
}
