// The open-file list, the file-and-group tree and the file operations of the application object.
#include "engine/app/ApplicationSupport.h"
#include "engine/app/application/FileNode.h"
#include "engine/app/application/PLFiles.h"
#include "platform/Utf8.h"

namespace cvp::test {
namespace {

// Ids come from a counter that only moves forward. Emptying the list does not reset it, so after 0
// and 1 are deleted the next document gets 2. An id kept from a closed file can therefore never
// reach a newer one.
TEST(PLFiles, IdsAreGivenOnceAndLookupsNeverRaise) {
    TPLFile a(ft3D), b(ft3D), c(ft3D);
    ASSERT_TRUE(a.SaveToFile((std::filesystem::temp_directory_path() / "cvp_plfiles_a.qvdr").string()));
    // Declared after the documents, so the list is destroyed first and its raw pointers never
    // outlive what they point to.
    TPLFiles files;
    for (TPLFile* f : {&a, &b}) files.AddFileRec(std::make_unique<TPLFileRec>(TPLFileRec{f, "", nullptr, true}));
    EXPECT_EQ(a.FileId(), 0);
    EXPECT_EQ(b.FileId(), 1);
    // The name is looked up in upper case on purpose: matching of file names ignores case.
    EXPECT_EQ(files.FileIDByName(utf8::Upper(a.FileName())), 0);
    files.DeleteFileRec(0);
    // The argument is an id, not a position: by now b sits at position 0, yet 1 still has to
    // remove it. The size of 1 checked at the end shows that both records went.
    files.DeleteFileRec(1);
    EXPECT_EQ(files.FilebyID(0), nullptr);
    files.AddFileRec(std::make_unique<TPLFileRec>(TPLFileRec{&c, "", nullptr, true}));
    EXPECT_EQ(c.FileId(), 2);
    // One id of each kind that must miss: negative, the two retired ones, and one not given out
    // yet.
    for (std::int32_t id : {-1, 0, 1, 3}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(files.FilebyID(id), nullptr);
        EXPECT_EQ(files.FileIndex(id), -1);
    }
    // Id and position drift apart once records are deleted: id 2 now sits at position 0. Lookups
    // by id answer nullptr or -1 on a miss, while access by position throws, so callers must check
    // the count first.
    EXPECT_EQ(files.FileIndex(2), 0);
    EXPECT_THROW(files.FileRecByIndex(1), std::out_of_range);
    EXPECT_EQ(files.GetAllFiles().size(), 1u);
}

TEST(FileNode, PathsChildrenAndImages) {
    TFileNode root;
    root.IsGroup = true;
    TFileNode* a = root.AddItem(true);
    a->Name = "A";
    TFileNode* f1 = a->AddItem(false);
    f1->Name = "same";
    TFileNode* f2 = a->AddItem(false);
    f2->Name = "same";
    // The path names the groups above the node, not the node itself. The unnamed root adds only
    // the leading separator, which gives "\A\" here.
    EXPECT_EQ(f1->GetParentPath(), "\\A\\");
    // Two children share the name, f1 at 0 and f2 at 1, and the later one is found. Unlike the
    // file list's lookup, this one respects case, so "SAME" finds nothing.
    EXPECT_EQ(a->ChildIndex("same"), 1);
    EXPECT_EQ(a->ChildIndex("SAME"), -1);
    EXPECT_THROW(a->GetItem(2), std::out_of_range);
    // Clearing a position that does not exist is harmless and returns nullptr, where GetItem
    // throws for one.
    EXPECT_EQ(a->ClearItem(5), nullptr);
    TFileNode other;
    EXPECT_FALSE(a->RemoveItem(&other));
    f1->Visible = true;
    f2->ReadOnly = true;
    EXPECT_EQ(f1->GetImageIndex(), 2);
    EXPECT_EQ(f2->GetImageIndex(), 5);
    EXPECT_EQ(a->GetImageIndex(), 1);
    // The mark climbs from the file through each parent, so both the group and the root carry it
    // afterwards.
    f2->MarkActiveFileOwner();
    EXPECT_TRUE(a->ActiveFileOwner);
    EXPECT_TRUE(root.ActiveFileOwner);
}

TEST_F(AppTest, GroupTreeIsBuiltAndDeleted) {
    TCADApplication& app = Start();
    TFileNode& root = app.FileListMainGroup();
    // One call makes each missing level and returns the deepest, here B below A. Separators at the
    // ends are optional, as the later "C\D" shows, and an empty path returns the starting node
    // itself.
    TFileNode* b = app.AddGroupsInNode(&root, "\\A\\B\\", "");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name, "B");
    EXPECT_EQ(b->Parent->Name, "A");
    EXPECT_EQ(app.AddGroupsInNode(&root, "", ""), &root);
    EXPECT_EQ(app.AddGroupInNode(&root, "B", ""), b);  // found deeper, nothing made
    EXPECT_EQ(app.FindGroup("B"), b);

    const std::int32_t f1 = app.CreateFile(Dir.Path("files/1.qvdr"), ft3D, "", b);
    const std::int32_t f2 = app.CreateFile(Dir.Path("files/2.qvdr"), ft3D, "", b);
    EXPECT_EQ(b->Count(), 2);
    // Deleting the group also closes the documents in it, so both ids stop resolving. The pointer
    // b dangles from here on, which is why the group is looked up by name afterwards.
    EXPECT_TRUE(app.DeleteGroup(b, false, true));
    EXPECT_EQ(app.FileByID(f1), nullptr);
    EXPECT_EQ(app.FileByID(f2), nullptr);
    EXPECT_EQ(app.FindGroup("B"), nullptr);
    ASSERT_NE(app.FindGroup("A"), nullptr);  // the emptied parent stays

    // Closing the last file of a group with emptied parents removed leaves only the root.
    TFileNode* d = app.AddGroupsInNode(&root, "C\\D", "");
    const std::int32_t f3 = app.CreateFile(Dir.Path("files/3.qvdr"), ft3D, "", d);
    app.CloseFile(f3, true, true, false);
    EXPECT_EQ(app.FindGroup("D"), nullptr);
    EXPECT_EQ(app.FindGroup("C"), nullptr);
    // Applied to the root, the call empties it but leaves the node alive, so the reference may
    // still be read on the next line.
    app.DeleteGroup(&root, true, true);
    EXPECT_EQ(root.Count(), 0);
}

TEST_F(AppTest, NewFilesJoinTheActiveGroupWhichFallsBackToTheRoot) {
    TCADApplication& app = Start();
    TFileNode& root = app.FileListMainGroup();
    EXPECT_EQ(app.FileListActiveGroup(), &root);
    TFileNode* b = app.AddGroupsInNode(&root, "A\\B", "");
    app.SetFileListActiveGroup(b);
    ASSERT_EQ(app.FileListActiveGroup(), b);
    // A null group means the active one, so the node lands under B.
    const std::int32_t f1 = app.CreateFile(Dir.Path("files/1.qvdr"), ft3D, "", nullptr);
    EXPECT_EQ(app.FileNodeByFileId(f1)->Parent, b);
    TFileNode* a = b->Parent;
    const std::int32_t f2 = app.CreateFile(Dir.Path("files/2.qvdr"), ft3D, "", a);  // a group given wins
    EXPECT_EQ(app.FileNodeByFileId(f2)->Parent, a);

    // What is no group of the tree makes the root active.
    TFileNode stray;
    stray.IsGroup = true;
    // Three ways of not being a group of the tree: no node, a group that was never attached, and a
    // file node that is in the tree. The stray node shows that the group flag alone is not enough.
    for (TFileNode* n : {static_cast<TFileNode*>(nullptr), &stray, app.FileNodeByFileId(f1)}) {
        // Set back to B on each pass, so the root seen below comes from the fallback and not from
        // the pass before.
        app.SetFileListActiveGroup(b);
        app.SetFileListActiveGroup(n);
        EXPECT_EQ(app.FileListActiveGroup(), &root);
    }

    // The active group leaving the tree, with its parent or alone, gives the root.
    app.SetFileListActiveGroup(b);
    // B is active but its parent A is deleted, so the fallback has to notice an active group
    // anywhere below the deleted node. The next file created with a null group would otherwise be
    // attached to a freed node.
    EXPECT_TRUE(app.DeleteGroup(a, false, true));
    EXPECT_EQ(app.FindGroup("B"), nullptr);
    EXPECT_EQ(app.FileListActiveGroup(), &root);
    const std::int32_t f3 = app.CreateFile(Dir.Path("files/3.qvdr"), ft3D, "", nullptr);
    EXPECT_EQ(app.FileNodeByFileId(f3)->Parent, &root);
    TFileNode* d = app.AddGroupsInNode(&root, "C\\D", "");
    app.SetFileListActiveGroup(d);
    const std::int32_t f4 = app.CreateFile(Dir.Path("files/4.qvdr"), ft3D, "", nullptr);
    app.CloseFile(f4, true, true, false);  // the emptied groups go
    EXPECT_EQ(app.FindGroup("D"), nullptr);
    EXPECT_EQ(app.FileListActiveGroup(), &root);
}

TEST_F(AppTest, OpenFilesDocumentsUnderTheirGroupPath) {
    TCADApplication& app = Start();
    const std::string name = Dir.Path("files/g.qvdr");
    // The drawing carries its own place in the tree: the groups of GROUPPATH do not exist yet and
    // are made while the file opens.
    WriteDrawing(name, {{0, 0, 1, 0}}, {{"GROUPPATH", "\\Plant\\Area\\"}, {"APPCODE", "mod"}});
    const std::int32_t id = app.OpenFile(name, false, false, false);
    ASSERT_GE(id, 0);
    TFileNode* node = app.FileNodeByFileId(id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParentPath(), "\\Plant\\Area\\");
    EXPECT_EQ(node->AppCode, "mod");
    EXPECT_EQ(app.ActiveFile(), app.FileByID(id));
    EXPECT_EQ(app.RFiles.front(), name);
    EXPECT_EQ(Store.ReadString(SettingsKey, "Files"), name);
    // A failed open answers -1 and leaves no half-made record, so the count stays at 1.
    EXPECT_EQ(app.OpenFile(Dir.Path("files/missing.qvdr"), false, false, false), -1);
    EXPECT_EQ(app.Files.Count(), 1);
}

// A drawing with references: one beside it (relative name), one in another folder, one that is a
// folder, not a file.
struct WithReferences {
    explicit WithReferences(const TempFolder& dir) {
        std::filesystem::create_directories(dir.Root / "files" / "sub");
        std::filesystem::create_directories(dir.Root / "elsewhere");
        // A folder with a drawing's extension: its name passes for a drawing and only a look at
        // the disk tells them apart.
        std::filesystem::create_directories(dir.Root / "files" / "adir.qvdr");
        WriteDrawing(dir.Path("files/sub/near.qvdr"), {{0, 0, 2, 0}});
        WriteDrawing(dir.Path("elsewhere/far.qvdr"), {{0, 0, 3, 0}});
        TPLFile host(ft3D);
        auto e = Line(0, 0, 1, 1);
        host.RegisterElement(e);
        // The relative names are meant from the folder of the host, "files", so "sub/near.qvdr" is
        // files/sub/near.qvdr.
        for (const std::string& r :
             {std::string("sub/near.qvdr"), dir.Path("elsewhere/far.qvdr"), std::string("adir.qvdr")}) {
            TReference* ref = host.RefList().AddRef();
            ref->isEnable = true;
            ref->FileName = r;
            ref->Matrix = IdentityMatrix;
            ref->Matrix[12] = 5;
        }
        Host = dir.Path("files/host.qvdr");
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(host.SaveToFile(Host));
    }
    std::string Host;
};

// A reference below the host's folder opens without a question, one elsewhere needs the user's
// consent, and a folder is turned down without asking. References turned down stay in the list,
// disabled, so its count is 3 either way.
TEST_F(AppTest, ReferencesOpenInsideTheFolderAndAskOutside) {
    WithReferences refs(Dir);
    for (TMessageAnswer answer : {TMessageAnswer::No, TMessageAnswer::Yes}) {
        SCOPED_TRACE(answer == TMessageAnswer::Yes ? "agreed" : "refused");
        TCADApplication& app = Start();
        Ui.Messages.clear();
        Ui.Answers = {answer};
        const std::int32_t id = app.OpenFile(refs.Host, false, false, false);
        ASSERT_GE(id, 0);
        TPLFile& host = *app.FileByID(id);
        ASSERT_EQ(host.RefList().Count(), 3);
        const TReference& near = *host.RefList().getItem(0);
        ASSERT_TRUE(near.isEnable);
        TPLFile* nearDoc = app.FileByID(near.FileId);
        ASSERT_NE(nearDoc, nullptr);
        EXPECT_TRUE(nearDoc->isReference());
        EXPECT_TRUE(nearDoc->UseModMat());
        EXPECT_EQ(host.RefList().getItem(1)->isEnable, answer == TMessageAnswer::Yes);
        EXPECT_FALSE(host.RefList().getItem(2)->isEnable);  // a folder is no drawing
        EXPECT_EQ(host.RefList().getItem(2)->FileId, -1);
        // Holds on the second pass too: the refusal of the first is not remembered, so the new
        // application object asks again.
        ASSERT_EQ(Ui.Messages.size(), 1u);  // asked once, for the one outside
        EXPECT_NE(Ui.Messages[0].Text.find("far.qvdr"), std::string::npos);
        // Opened references become children of the host's node: near alone after a refusal, near
        // and far after consent.
        EXPECT_EQ(app.FileNodeByFileId(id)->Count(), answer == TMessageAnswer::Yes ? 2 : 1);
        App.reset();
    }
}

// The command's consent has to be asked before anything is torn down. If references were closed
// first, a veto would leave the host open with dead ids in its reference list.
TEST_F(AppTest, VetoedCloseKeepsReferencesAndView) {
    WithReferences refs(Dir);
    TCADApplication& app = Start();
    Ui.Answers = {TMessageAnswer::No};
    const std::int32_t id = app.OpenFile(refs.Host, false, false, false);
    const std::int32_t nearId = app.FileByID(id)->RefList().getItem(0)->FileId;
    bool veto = true;
    int asked = 0;
    auto cmd = std::make_unique<TPLCommand>();
    // Both locals are captured by reference, so clearing veto later changes the answer of the
    // command already registered.
    cmd->Events().onBeforeCloseFile = [&](std::int32_t, bool& accept) {
        ++asked;
        if (veto) accept = false;
    };
    app.Listener().AddCommand(std::move(cmd), nullptr);
    app.CloseFile(id, true, false, false);
    EXPECT_EQ(asked, 1);
    ASSERT_NE(app.FileByID(id), nullptr);
    EXPECT_NE(app.FileByID(nearId), nullptr);
    EXPECT_EQ(app.FileByID(id)->RefList().getItem(0)->FileId, nearId);
    veto = false;
    app.CloseFile(id, true, false, false);
    EXPECT_EQ(app.FileByID(id), nullptr);
    // Once accepted, the close takes the reference along with its host, and the list ends up
    // empty.
    EXPECT_EQ(app.FileByID(nearId), nullptr);
    EXPECT_EQ(app.Files.Count(), 0);
}

TEST_F(AppTest, ClosingTheActiveFileActivatesItsNeighbour) {
    struct Row {
        int close;   // position of the closed one, which is active
        int active;  // position active afterwards, -1 for none
    };
    // The document after the closed one takes over, or the one before it if the last was closed:
    // of 0, 1, 2, closing 1 activates 2 and closing 2 activates 1. Ids do not shift on a close, so
    // the array still resolves afterwards.
    for (const Row& r : {Row{0, 1}, Row{2, 1}, Row{1, 2}}) {
        SCOPED_TRACE(r.close);
        TCADApplication& app = Start();
        std::vector<std::int32_t> ids;
        for (int i = 0; i < 3; ++i)
            ids.push_back(app.CreateFile(Dir.Path("files/n" + std::to_string(i) + ".qvdr"), ft3D, "", nullptr));
        app.SetActiveFile(ids[static_cast<std::size_t>(r.close)]);
        app.CloseFile(ids[static_cast<std::size_t>(r.close)], true, true, false);
        EXPECT_EQ(app.ActiveFile(), app.FileByID(ids[static_cast<std::size_t>(r.active)]));
        App.reset();
    }
    TCADApplication& app = Start();
    TFakeToolWindow* w = static_cast<TFakeToolWindow*>(app.GetDialogForm("TLevelsForm", true));
    // A tool window marked as needing a file is closed once no document is left.
    w->Events.NeedFile = true;
    const std::int32_t only = app.CreateFile(Dir.Path("files/only.qvdr"), ft3D, "", nullptr);
    app.CloseFile(only, true, true, false);
    EXPECT_EQ(app.ActiveFile(), nullptr);
    EXPECT_EQ(w->Closes, 1);
}

TEST_F(AppTest, SavingOnCloseFollowsModeAndAnswer) {
    // The answers are the scripted replies to the message box, and questions is how many boxes
    // must appear. Rows that expect no question script no reply.
    struct Row {
        const char* name;
        bool silent;
        bool notSaveFiles;
        std::deque<TMessageAnswer> answers;
        bool saved;
        std::size_t questions;
    };
    for (const Row& r :
         {Row{"silent", true, false, {}, true, 0}, Row{"yes", false, false, {TMessageAnswer::Yes}, true, 1},
          Row{"no", false, false, {TMessageAnswer::No}, false, 1}, Row{"not saving", false, true, {}, false, 0}}) {
        SCOPED_TRACE(r.name);
        TCADApplication& app = Start();
        const std::string name = Dir.Path(std::string("files/") + r.name + ".qvdr");
        const std::int32_t id = app.CreateFile(name, ft3D, "", nullptr);
        auto e = Line(0, 0, 1, 1);
        app.FileByID(id)->RegisterElement(e);
        app.Files.NotSaveFiles = r.notSaveFiles;
        Ui.Messages.clear();
        Ui.Answers = r.answers;
        app.CloseFile(id, true, r.silent, false);
        EXPECT_EQ(Ui.Messages.size(), r.questions);
        TPLFile back(ft3D);
        ASSERT_TRUE(back.LoadFromFile(name, true, false));
        // The file exists in each row, since creating the document already wrote it. Only the
        // element registered afterwards tells whether the close saved.
        EXPECT_EQ(back.Count() > 0, r.saved);
        App.reset();
    }
}

TEST_F(AppTest, TemplatesRepairAndSaveAs) {
    TCADApplication& app = Start();
    const std::string tpl = Dir.Path("files/template.qvdr");
    WriteDrawing(tpl, {{0, 0, 4, 4}});
    // Replacing the permissions leaves the template readable by its owner and nothing more. A
    // plain copy would inherit that and the new drawing could not be saved, so the copy must get
    // its write permission back.
    std::filesystem::permissions(tpl, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    const std::int32_t id = app.CreateFile(Dir.Path("files/new/from.qvdr"), ft3D, tpl, nullptr);
    ASSERT_NE(app.FileByID(id), nullptr);
    EXPECT_GT(app.FileByID(id)->Count(), 0);
    const auto perms = std::filesystem::status(Dir.Path("files/new/from.qvdr")).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    // A template that cannot be copied opens nothing, and the user is told which and why.
    std::filesystem::create_directories(Dir.Path("files/folder.qvdr"));
    struct Row {
        std::string Template, Target, Why;
    };
    for (const Row& r :
         {Row{Dir.Path("files/none.qvdr"), Dir.Path("files/x.qvdr"), "шаблон не найден"},
          Row{Dir.Path("files/folder.qvdr"), Dir.Path("files/x.qvdr"), "шаблон — папка, а не файл чертежа"},
          Row{"/dev/null", Dir.Path("files/x.qvdr"), "шаблон не является обычным файлом"},
          Row{tpl, Dir.Path("files/a/b/x.qvdr"), "файл или папка не найдены (No such file or directory)"}}) {
        SCOPED_TRACE(r.Template + " -> " + r.Target);
        Ui.Messages.clear();
        const std::int32_t bad = app.CreateFile(r.Target, ft3D, r.Template, nullptr);
        EXPECT_EQ(app.FileByID(bad), nullptr);
        // A failed copy leaves nothing at the target. Three rows share x.qvdr, so a leftover from
        // one would also spoil the next.
        EXPECT_FALSE(std::filesystem::exists(r.Target));
        ASSERT_EQ(Ui.Messages.size(), 1u) << "the failure was not told";
        EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Error);
        EXPECT_EQ(Ui.Messages[0].Text,
                  "Не удалось создать файл \"" + r.Target + "\" по шаблону \"" + r.Template + "\": " + r.Why);
    }

    // A file that cannot be repaired opens nothing and answers -1, never a valid id.
    EXPECT_EQ(app.RestoreFile(Dir.Path("files/none.qvdr")), -1);

    // No file chosen stands for a cancelled dialog, which an empty name brings up. The document
    // then keeps its name.
    Ui.NextFile = std::nullopt;
    app.SaveFileAs(id, "");
    EXPECT_EQ(app.FileByID(id)->FileName(), Dir.Path("files/new/from.qvdr"));
    Ui.NextFile = Dir.Path("files/renamed");
    app.SaveFileAs(id, "");
    // The missing extension is added, and the document, its tree node and its list record must all
    // take the new name together.
    EXPECT_EQ(app.FileByID(id)->FileName(), Dir.Path("files/renamed.qvdr"));
    EXPECT_EQ(app.FileNodeByFileId(id)->Name, "renamed.qvdr");
    EXPECT_EQ(app.Files.FileRecByFileID(id)->ShortName, "renamed.qvdr");
}

// The application code "Pid" in the drawing is what gives it a 2D view of its own. The view
// outlives the document: closing the file only detaches it, setting its file id to -1 and its
// caption back to the numbered default.
TEST_F(AppTest, DocumentOfItsOwnOpensInA2DView) {
    TCADApplication& app = Start();
    const std::string name = Dir.Path("files/pid.qvdr");
    WriteDrawing(name, {{0, 0, 1, 0}}, {{"APPCODE", "Pid"}});
    const std::int32_t id = app.OpenFile(name, false, false, false);
    IView* v = app.FindAssociatedView(id);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->Mode2D());
    EXPECT_EQ(v->Bounds().Right, 800);
    EXPECT_TRUE(app.FileByID(id)->IsAssiciated());
    app.CloseFile(id, true, true, false);
    EXPECT_EQ(v->FileId(), -1);
    EXPECT_EQ(v->Caption(), "Вид " + std::to_string(v->ViewId()));
}

}  // namespace
}  // namespace cvp::test
