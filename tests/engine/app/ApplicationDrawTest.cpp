// The application object's drawing walks into a view: the file tree with placed references, the
// dynamic element list and the grips, recorded through the OpenGL interface.
#include "engine/app/ApplicationSupport.h"
#include "engine/elements/PLHandle.h"
#include "platform/gl/GLRecorder.h"

namespace cvp::test {
namespace {

class DrawTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        View = static_cast<TFakeView*>(App->CreateView(0, 0, 100, 100, 0, true));
        View->Options.PixPerUnit = 10;
    }
    GLRecorder Gl;
    GLScope Scope{Gl};
    TFakeView* View = nullptr;
};

TEST_F(DrawTest, TreeWalkDrawsShownDocumentsAndPlacesReferences) {
    std::filesystem::create_directories(Dir.Root / "files" / "sub");
    WriteDrawing(Dir.Path("files/sub/ref.qvdr"), {{0, 0, 1, 0}});
    WriteDrawing(Dir.Path("files/host.qvdr"), {{0, 0, 2, 0}});
    const std::int32_t host = App->OpenFile(Dir.Path("files/host.qvdr"), false, false, false);
    const std::int32_t ref = App->AddReferenceFile(host, Dir.Path("files/sub/ref.qvdr"));
    ASSERT_GE(ref, 0);
    TMatrix4x4D m = IdentityMatrix;
    m[0] = m[5] = m[10] = 2;  // twice the size
    m[12] = 5;
    App->FileByID(ref)->SetModifyMatrix(m);

    TFileNode& root = App->FileListMainGroup();
    App->DrawFileTree(&root, View);
    EXPECT_EQ(Gl.Count("PushMatrix"), 0);  // the root is hidden until the content layer shows it
    EXPECT_FALSE(App->FileByID(host)->Visible());
    TRange3D none{};
    EXPECT_FALSE(App->GetSummRange(none));  // nothing drawn yet
    root.Visible = true;
    App->DrawFileTree(&root, View);
    ASSERT_EQ(Gl.Count("MultMatrixd"), 1);
    EXPECT_EQ(Gl.CallsNamed("MultMatrixd")[0].Args[12], 5);
    EXPECT_EQ(Gl.Count("PushMatrix"), Gl.Count("PopMatrix"));
    EXPECT_TRUE(App->FileByID(host)->Visible());
    EXPECT_TRUE(App->FileByID(ref)->Visible());
    TRange3D sum{};
    EXPECT_TRUE(App->GetSummRange(sum));

    // A hidden file node hides its document and the references below it.
    Gl.ClearCalls();
    App->FileNodeByFileId(host)->Visible = false;
    App->DrawFileTree(&root, View);
    EXPECT_EQ(Gl.Count("MultMatrixd"), 0);
    TRange3D shown{};
    EXPECT_FALSE(App->GetVisibleRange(shown));

    // The highlight walk draws only documents with highlighted elements: a reference's
    // highlight is not reached while its host has none.
    App->FileNodeByFileId(host)->Visible = true;
    Gl.ClearCalls();
    std::int32_t eid = 0;
    ASSERT_TRUE(App->FileByID(ref)->FirstElement(eid, false));
    App->FileByID(ref)->HiliteElement(eid);
    App->DrawFileTreeHighlights(&root, View);
    EXPECT_EQ(Gl.Count("MultMatrixd"), 0);
    ASSERT_TRUE(App->FileByID(host)->FirstElement(eid, false));
    App->FileByID(host)->HiliteElement(eid);
    App->DrawFileTreeHighlights(&root, View);
    EXPECT_EQ(Gl.Count("MultMatrixd"), 1);
    EXPECT_EQ(Gl.Count("Enable"), 0);  // no normalisation switch in the highlight walk
}

TEST_F(DrawTest, DynamicListAndGripsAreDrawnOverTheModel) {
    TElementsManager& em = App->ElementsManager();
    auto owned = Line(0, 0, 3, 0);
    TPLElement* raw = owned.get();
    em.AddDynamicElement(std::move(owned), false);
    App->CommandManager().DynamicPlace = true;
    App->CommandManager().Origin = {1, 2, 3};
    Gl.SetInteger(GL_DEPTH_TEST, {1});
    em.DrawDList();
    EXPECT_EQ(View->MadeCurrent, 1);
    ASSERT_EQ(Gl.Count("Translated"), 1);
    EXPECT_EQ(Gl.CallsNamed("Translated")[0].Args, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Gl.CallsNamed("Enable").size(), 1u);  // depth test back on, lighting stays off
    EXPECT_EQ(Gl.Count("Finish"), 1);
    EXPECT_EQ(em.DynamicList().front(), raw);
    em.ClearDListAndFreeElements();
    EXPECT_TRUE(em.DynamicList().empty());

    Gl.ClearCalls();
    App->DrawHandles(false, View);
    EXPECT_EQ(Gl.Count("DepthFunc"), 0);  // no grips, nothing drawn
    auto line = Line(0, 0, 1, 1);
    line->GetHandles(App->Handles);
    ASSERT_FALSE(App->Handles.empty());
    Gl.SetInteger(GL_DEPTH_FUNC, {GL_LEQUAL});
    App->DrawHandles(false, View);
    const std::vector<GLCall> depth = Gl.CallsNamed("DepthFunc");
    ASSERT_EQ(depth.size(), 2u);
    EXPECT_EQ(depth[0].Args[0], GL_ALWAYS);
    EXPECT_EQ(depth[1].Args[0], GL_LEQUAL);
    App->ClearHandles();
}

TEST_F(DrawTest, AuxViewIsNoneOfTheApplicationsViews) {
    int drawn = 0;
    std::unique_ptr<IView> aux = App->CreateAuxView(1, 2, 30, 40, [&](IView*) {
        ++drawn;
        return TViewInfo{};
    });
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->Kind(), TViewKind::Aux);
    EXPECT_EQ(App->ViewsCount(), 1);
    static_cast<TFakeView&>(*aux).Handlers.DrawContents(aux.get());
    EXPECT_EQ(drawn, 1);
    EXPECT_FALSE(static_cast<TFakeView&>(*aux).Handlers.MouseDown);
}

}  // namespace
}  // namespace cvp::test
