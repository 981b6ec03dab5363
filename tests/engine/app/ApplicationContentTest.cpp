// Content dispatch over the three content layers, the update check, the work-mode swap of the
// views and the style notifications of the active document.
#include "engine/app/ApplicationSupport.h"
#include "engine/app/seams/ContentSeam.h"
#include "engine/foundation/ColorTableFile.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace cvp::test {
namespace {

// Each call that matters for dispatch adds "name verb" to a journal shared by the layers, so one
// list shows both which layers were asked and in what order.
class TFakeLayer final : public IContentLayer {
public:
    explicit TFakeLayer(std::string name, std::vector<std::string>& journal) : Name(std::move(name)), Log(journal) {}
    bool Active() const override { return IsActive; }
    bool LocateByPoint(IView*, std::int32_t, std::int32_t) override {
        Log.push_back(Name + " locate");
        // LObject changes only when a locate runs. A null Next clears the former object and makes
        // the locate fail.
        Located = Next;
        return Located != nullptr;
    }
    const void* LObject() const override { return Located; }
    bool SelectContent(TSelectionMode, IView*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       const TVector3D&) override {
        Log.push_back(Name + " select");
        // Only this overload, by point, can report that the layer took the selection.
        return Handles;
    }
    bool SelectContent(TSelectionMode, const std::vector<TPLElement*>*) override {
        Log.push_back(Name + " select objects");
        return false;
    }
    bool SnapContent(const void*, TSnapType, IView*, std::int32_t, std::int32_t, TVector3D&,
                     std::unique_ptr<TP_Geometry>&) override {
        Log.push_back(Name + " snap");
        return false;
    }
    void DeleteSelectedContent() override { Log.push_back(Name + " delete"); }
    void ApplyAppGAttributesToSelected(bool, bool, bool, bool, bool, bool, const TAppGraphicAttributes&) override {
        Log.push_back(Name + " attributes");
    }
    bool GetRange(bool selected, TRange3D& rng) override {
        if (!HasRange) return false;
        // The unit box stands for the selection, so a test can tell from the fitted size whether
        // the selected or the whole range was asked for.
        rng = selected ? TRange3D{0, 0, 0, 1, 1, 1} : Range;
        return true;
    }
    bool UsesClip() const override { return Clip; }
    void Draw(IView*) override { Log.push_back(Name + " draw"); }
    void DrawDynamics(IView*) override { Log.push_back(Name + " dynamics"); }

    std::string Name;
    // A reference to the fixture's journal, which has to be declared before the layers that use
    // it.
    std::vector<std::string>& Log;
    bool IsActive = true;
    bool Handles = false;
    bool HasRange = false;
    bool Clip = false;
    TRange3D Range{0, 0, 0, 10, 10, 10};
    // Only the address counts and nothing reads through it, so any variable can play the located
    // object.
    const void* Next = nullptr;
    const void* Located = nullptr;
};

class ContentTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        // The layers are passed by address and stay owned by the fixture, in the order elements,
        // cloud, aux.
        App->SetContentLayers({&Elements, &Cloud, &Aux});
    }
    std::vector<std::string> Journal;
    TFakeLayer Elements{"elements", Journal}, Cloud{"cloud", Journal}, Aux{"aux", Journal};
};

// The aux layer is asked first although it stands last in the list, and true from it ends the
// search. Between the other two the Active flag decides and not the result: in the "elements" row
// the element layer returns false, yet the cloud is not asked.
TEST_F(ContentTest, SelectionGoesToTheFirstLayerThatTakesIt) {
    struct Row {
        const char* name;
        bool auxHandles, elementsActive, cloudActive;
        std::vector<std::string> journal;
    };
    for (const Row& r : {Row{"aux", true, true, true, {"aux select"}},
                         Row{"elements", false, true, true, {"aux select", "elements select"}},
                         Row{"cloud", false, false, true, {"aux select", "cloud select"}},
                         Row{"none", false, false, false, {"aux select"}}}) {
        SCOPED_TRACE(r.name);
        Journal.clear();
        Aux.Handles = r.auxHandles;
        Elements.IsActive = r.elementsActive;
        Cloud.IsActive = r.cloudActive;
        App->SelectContent(smNew, nullptr, 0, 0, 5, 5, {});
        EXPECT_EQ(Journal, r.journal);
    }
    Journal.clear();
    // The last row left both the element and the cloud layer inactive, and these three calls do
    // not fall back on the aux layer.
    App->SelectAllContent();
    App->DeleteSelectedContent();
    App->ApplyAppGAttributesToSelection(true, true, true, true, true, true, App->GAttributes);
    EXPECT_TRUE(Journal.empty());  // neither the element nor the cloud layer is active
    Cloud.IsActive = true;
    App->DeleteSelectedContent();
    EXPECT_EQ(Journal, std::vector<std::string>{"cloud delete"});
}

TEST_F(ContentTest, ANewlyLocatedObjectRenewsTheDynamics) {
    // With the element layer off, the locate goes to the cloud layer, whose Next the test
    // controls.
    Elements.IsActive = false;
    // The two variables only lend distinct addresses; their values are not used.
    int a = 0, b = 0;
    TCommandManager& cm = App->CommandManager();
    Cloud.Next = &a;
    EXPECT_TRUE(App->LocateContentByPoint(nullptr, 1, 1));
    EXPECT_TRUE(cm.RedrawDynam);
    // Cleared by hand, so the next check shows whether the second locate raised it. Finding the
    // same object again must not, or each mouse move over it would redraw.
    cm.RedrawDynam = false;
    EXPECT_TRUE(App->LocateContentByPoint(nullptr, 1, 1));
    EXPECT_FALSE(cm.RedrawDynam);
    Cloud.Next = &b;
    App->LocateContentByPoint(nullptr, 2, 2);
    EXPECT_TRUE(cm.RedrawDynam);
}

TEST_F(ContentTest, FittingTakesTheLayersRanges) {
    // The cast holds because the views of this fixture come from the fake factory.
    TFakeView* v = static_cast<TFakeView*>(App->CreateView(0, 0, 100, 100, 0, true));
    Elements.HasRange = Cloud.HasRange = true;
    // Elements span x from 0 to 10 and the cloud from -10 to 0, so the union runs from -10 to 10
    // and neither range alone would pass both checks below.
    Cloud.Range = {-10, 0, 0, 0, 1, 1};
    App->FitView(v->ViewId());
    EXPECT_TRUE(v->FitClip);
    EXPECT_LT(v->Fitted.Xmin, -10);  // the union, grown a little
    EXPECT_GT(v->Fitted.Xmax, 10);
    // Once the element layer uses a clip, its range alone is fitted and the fit is no longer
    // marked as a clip.
    Elements.Clip = true;
    App->FitView(v->ViewId());
    EXPECT_FALSE(v->FitClip);
    EXPECT_GT(v->Fitted.Xmin, -1);  // the element layer's range alone
    App->FitSelectionView(v->ViewId());
    EXPECT_FALSE(v->FitClip);
    // The selected range ends at x = 1 and the full one at 10, so a value under 2 proves that the
    // selection was asked for.
    EXPECT_LT(v->Fitted.Xmax, 2);
    Journal.clear();
    App->DrawViewContents(v);
    // Drawing follows the order of the list, with aux last, unlike the selection.
    EXPECT_EQ(Journal, (std::vector<std::string>{"elements draw", "cloud draw", "aux draw"}));
}

TEST_F(AppTest, UpdateCheckFindsANewerProgram) {
    TCADApplication& app = Start();
    const std::filesystem::path exe = Dir.Root / "bin" / "cvp";
    { std::ofstream(exe) << "old"; }
    app.CheckForUpdates();
    EXPECT_FALSE(app.UpdatesExist());  // no update path
    std::filesystem::create_directories(Dir.Root / "updates");
    // The candidate has the program's own file name; the check compares the two files by time of
    // writing.
    const std::filesystem::path newer = Dir.Root / "updates" / "cvp";
    { std::ofstream(newer) << "new"; }
    // The time is set relative to the program's file, so the result does not hang on how fast the
    // two were written or how finely the file system keeps time.
    std::filesystem::last_write_time(newer, std::filesystem::last_write_time(exe) + std::chrono::hours(1));
    // Written after the application has started: the path is read at each check, not once at the
    // start.
    Store.WriteString(AppKey, "UpdatePath", (Dir.Root / "updates").string());
    app.CheckForUpdates();
    EXPECT_TRUE(app.UpdatesExist());
    ASSERT_FALSE(app.SystemLog().empty());
    EXPECT_NE(app.SystemLog()[0].find("Доступна новая версия cvp"), std::string::npos);
    app.ResetSysEvents();
    // An older file is no update, so the direction of the difference matters and not just that the
    // times differ.
    std::filesystem::last_write_time(newer, std::filesystem::last_write_time(exe) - std::chrono::hours(1));
    app.CheckForUpdates();
    EXPECT_FALSE(app.UpdatesExist());
}

TEST_F(AppTest, ActivatingA2DDocumentSwapsTheViewsOnce) {
    TCADApplication& app = Start();
    IView* v3 = app.CreateView(0, 0, 10, 10, 0, true);
    const std::int32_t d2a = app.CreateFile(Dir.Path("files/p1.qvdr"), ft2D, "", nullptr);
    const std::int32_t d2b = app.CreateFile(Dir.Path("files/p2.qvdr"), ft2D, "", nullptr);
    const std::int32_t d3 = app.CreateFile(Dir.Path("files/m.qvdr"), ft3D, "", nullptr);
    // A 3D document is active before the 2D view is made, so the first swap happens at the next
    // activation and not earlier.
    app.SetActiveFile(d3);
    IView* v2 = app.CreateView2D(0, 0, 10, 10, 0, true);
    ASSERT_TRUE(v3 && v2);
    app.SetActiveFile(d2a);
    EXPECT_EQ(app.ViewWorkMode(), vwOnly2D);
    EXPECT_FALSE(v3->IsVisible());
    EXPECT_EQ(app.ViewsInUse(), std::vector<IView*>{v2});
    // Set by hand as a marker. Going from one 2D document to another must leave the views alone,
    // while a second swap would hide this one again.
    static_cast<TFakeView*>(v3)->Visible = true;
    app.SetActiveFile(d2b);
    EXPECT_TRUE(v3->IsVisible());  // no second swap
    app.SetActiveFile(d3);
    EXPECT_EQ(app.ViewWorkMode(), vwAll);
    EXPECT_FALSE(v2->IsVisible());
    // The way back is the mirror image: the 2D view is hidden and only the 3D view is in use.
    EXPECT_EQ(app.ViewsInUse(), std::vector<IView*>{v3});
}

TEST_F(AppTest, ActiveDocumentsStylesNotifyToolWindows) {
    TCADApplication& app = Start();
    IToolWindow* w = app.GetDialogForm("TTextStylesForm", true);
    int textStyles = 0;
    w->Events.OnChangeTextStylesList = [&] { ++textStyles; };
    const std::int32_t a = app.CreateFile(Dir.Path("files/s1.qvdr"), ft3D, "", nullptr);
    // Activation may notify more than once, so the test takes the count as it stands and checks
    // only the growth from there.
    const int afterActivation = textStyles;
    EXPECT_GE(afterActivation, 1);
    TStylesManager& sm = app.FileByID(a)->StylesManager();
    ASSERT_TRUE(sm.TextStyles.OnChangeList);
    // Called directly, as a change in the list of text styles would do; it must reach the tool
    // window exactly once.
    sm.TextStyles.OnChangeList();
    EXPECT_EQ(textStyles, afterActivation + 1);
    // Asked for an id that is not open, the active document keeps its notifications.
    app.SetActiveFile(42);
    EXPECT_TRUE(sm.TextStyles.OnChangeList);
    // Unlike an unknown id, -1 means no active document: the callbacks are taken off and the
    // application's styles let go of the manager.
    app.SetActiveFile(-1);
    EXPECT_FALSE(sm.TextStyles.OnChangeList);
    EXPECT_EQ(app.AppStyles.StylesManager, nullptr);
}

TEST_F(AppTest, ReferencesAreAddedRemovedAndDocumentsCompressed) {
    TCADApplication& app = Start();
    WriteDrawing(Dir.Path("files/r.qvdr"), {{0, 0, 1, 0}});
    const std::int32_t host = app.CreateFile(Dir.Path("files/h.qvdr"), ft3D, "", nullptr);
    // Refusals give -1: here for a path that is a folder, next for a host id that is not open.
    EXPECT_EQ(app.AddReferenceFile(host, Dir.Path("files")), -1);  // a folder
    EXPECT_EQ(app.AddReferenceFile(99, Dir.Path("files/r.qvdr")), -1);
    const std::int32_t ref = app.AddReferenceFile(host, Dir.Path("files/r.qvdr"));
    ASSERT_GE(ref, 0);
    // A reference is held in two places, the drawing's reference list and the file tree, and both
    // have to stay in step when it is added and removed.
    EXPECT_EQ(app.FileByID(host)->RefList().Count(), 1);
    EXPECT_EQ(app.FileNodeByFileId(host)->Count(), 1);
    app.RemoveReferenceFile(host, ref);
    // Removing the reference also closes the drawing it had opened.
    EXPECT_EQ(app.FileByID(ref), nullptr);
    EXPECT_EQ(app.FileByID(host)->RefList().Count(), 0);
    EXPECT_EQ(app.FileNodeByFileId(host)->Count(), 0);

    std::vector<std::string> infos;
    app.CommandManager().OnChangeInfoMessage = [&](const std::string& t) { infos.push_back(t); };
    TPLFile& h = *app.FileByID(host);
    auto e = Line(0, 0, 1, 1);
    const std::int32_t id = h.RegisterElement(e);
    // Adding and deleting an element leaves the drawing changed, with something for the compress
    // to drop.
    h.DeleteElement(id);
    // Queued because the changed drawing makes the compress ask about saving; with an empty queue
    // the fake answers Cancel.
    Ui.Answers = {TMessageAnswer::Yes};
    app.CompressFile(host);
    EXPECT_EQ(infos, std::vector<std::string>{"Сжатие файла успешно завершено"});
    EXPECT_FALSE(h.isNeedSave());
}

// A reference whose drawing was closed on its own lets its id go, so a drawing opened later under
// the same id is not taken for it; references that lead back to a drawing being closed end there.
TEST_F(AppTest, ClosingADrawingFollowsItsReferencesOnceAndForgetsTheClosedOnes) {
    TCADApplication& app = Start();
    WriteDrawing(Dir.Path("files/r.qvdr"), {{0, 0, 1, 0}});
    const std::int32_t host = app.CreateFile(Dir.Path("files/h.qvdr"), ft3D, "", nullptr);
    const std::int32_t ref = app.AddReferenceFile(host, Dir.Path("files/r.qvdr"));
    ASSERT_GE(ref, 0);
    app.CloseFile(ref, false, true, true);  // from the file list, not through the host
    // The entry stays in the list and only its file id is reset to -1.
    EXPECT_EQ(app.FileByID(host)->RefList().getItem(0)->FileId, -1);

    // Two drawings that refer to each other, and one that refers to itself.
    const std::int32_t a = app.CreateFile(Dir.Path("files/a.qvdr"), ft3D, "", nullptr);
    const std::int32_t b = app.CreateFile(Dir.Path("files/b.qvdr"), ft3D, "", nullptr);
    // Makes two loops, a to b to a and host to itself. A close that simply followed each reference
    // would not come to an end.
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}, std::pair{host, host}})
        app.FileByID(from)->RefList().AddRef()->FileId = to;
    app.CloseFile(a, false, true, true);
    EXPECT_EQ(app.FileByID(a), nullptr);
    // Closing a has taken b with it, and b's reference back to a ended there.
    EXPECT_EQ(app.FileByID(b), nullptr);
    app.CloseFile(host, false, true, true);
    EXPECT_EQ(app.FileByID(host), nullptr);
    EXPECT_EQ(app.Files.Count(), 0);
}

// The colour table of new drawings comes from a file of 768 bytes; any other, or a folder, is refused
// with the file's name and the reason in Russian, and the drawing keeps its default colours.
TEST_F(AppTest, ANewDrawingRefusesAShortColourTable) {
    // The sizes also cover the Russian plural forms: 0 and 767 take "байт" and 3 takes "байта".
    struct Row {
        const char* name;
        std::size_t size;
        bool taken;
        const char* why;  // the reason in the message, in Russian
    };
    for (const Row& r : {Row{"empty", 0, false, "данные таблицы цветов занимают 0 байт вместо 768"},
                         Row{"short", 767, false, "данные таблицы цветов занимают 767 байт вместо 768"},
                         Row{"three", 3, false, "данные таблицы цветов занимают 3 байта вместо 768"},
                         Row{"folder", 0, false, "это папка, а не файл таблицы цветов"}, Row{"whole", 768, true, ""}}) {
        SCOPED_TRACE(r.name);
        // Each row gets an application of its own, dropped at the end of the loop, so neither the
        // variable nor the open drawings carry over.
        TCADApplication& app = Start();
        const std::string table = Dir.Path(std::string("files/") + r.name + ".tbl");
        if (std::string(r.name) == "folder") {
            std::filesystem::create_directory(table);
        } else {
            std::ofstream out(table, std::ios::binary);
            // Every byte is 0x40, that is 64, so a table that was taken shows 64/255, about 0.251,
            // in each channel.
            out << std::string(r.size, '\x40');
        }
        // CreateFile reads the table's path from this variable, so it has to be set before the
        // drawing is made.
        app.AddVar("Default_ColorTable", "", table);
        Ui.Messages.clear();
        std::int32_t id = -1;
        // Assigned inside the macro, so the id can be used below; a refused table must neither
        // throw nor stop the drawing from being made.
        EXPECT_NO_THROW(id = app.CreateFile(Dir.Path(std::string("files/n_") + r.name + ".qvdr"), ft3D, "", nullptr));
        ASSERT_NE(app.FileByID(id), nullptr);
        const TColorTable& ct = app.FileByID(id)->StylesManager().ColorTable;
        const float grey = static_cast<float>(0x40 / 255.0);
        // Looks at one entry near the start and one far into the table, so a table filled only in
        // part would not count as taken.
        EXPECT_EQ(ct[1].x == grey && ct[200].z == grey, r.taken);
        if (r.taken) {
            EXPECT_TRUE(Ui.Messages.empty());
        } else {
            ASSERT_EQ(Ui.Messages.size(), 1u);
            EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Error);
            EXPECT_EQ(Ui.Messages[0].Text,
                      "Таблица цветов \"" + table + "\" не загружена: " + r.why + ". Используются цвета по умолчанию");
            // The refused bytes must not leak in: the entry equals the default one, even where the
            // file held some bytes.
            EXPECT_EQ(ct[1].x, DefaultColorTable()[1].x);
            EXPECT_EQ(ct[1].y, DefaultColorTable()[1].y);
        }
        App.reset();
    }
}

// The compress ends in a save: an edit the user declines to save must not reach the file.
TEST_F(AppTest, CompressingHonoursTheAnswerToTheSaveQuestion) {
    // Reads the whole file in binary mode, so two results compare byte for byte.
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // No and Cancel both leave the file alone but differ in what is reported: No ends with a
    // failure message, Cancel with none.
    struct Row {
        const char* name;
        TMessageAnswer answer;
        bool fileChanges;
        std::vector<std::string> infos;
    };
    for (const Row& r :
         {Row{"yes", TMessageAnswer::Yes, true, {"Сжатие файла успешно завершено"}},
          Row{"no", TMessageAnswer::No, false, {"Сжатие файла неудачно: изменения не сохранены, файл не изменен"}},
          Row{"cancel", TMessageAnswer::Cancel, false, {}}}) {
        SCOPED_TRACE(r.name);
        TCADApplication& app = Start();
        const std::string path = Dir.Path(std::string("files/c_") + r.name + ".qvdr");
        WriteDrawing(path, {{0, 0, 1, 0}});
        // Taken before the drawing is opened and edited, as the measure for whether the compress
        // wrote to the file.
        const std::string before = bytesOf(path);
        const std::int32_t id = app.OpenFile(path, false, false, false);
        ASSERT_GE(id, 0);
        std::vector<std::string> infos;
        app.CommandManager().OnChangeInfoMessage = [&](const std::string& t) { infos.push_back(t); };
        TPLFile& d = *app.FileByID(id);
        auto e = Line(5, 5, 6, 6);
        d.RegisterElement(e);
        // The question is asked only about unsaved changes, so without this the rows would test
        // nothing.
        ASSERT_TRUE(d.isNeedSave());
        Ui.Messages.clear();
        Ui.Answers = {r.answer};
        app.CompressFile(id);
        ASSERT_EQ(Ui.Messages.size(), 1u);
        // The question has to offer Cancel as a third way out, next to saving and declining.
        EXPECT_TRUE(Ui.Messages[0].WithCancel);
        EXPECT_EQ(infos, r.infos);
        EXPECT_EQ(bytesOf(path) != before, r.fileChanges);
        // After No or Cancel the edit is still in the open drawing and still marked as unsaved, so
        // the user can save it later.
        EXPECT_EQ(d.isNeedSave(), !r.fileChanges);
        App.reset();
    }
}

}  // namespace
}  // namespace cvp::test
