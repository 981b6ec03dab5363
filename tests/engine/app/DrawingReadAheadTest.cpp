// A drawing read ahead on a thread of its own and opened by the application: the same document,
// the same messages and the same failures as the file opened by the application itself.
#include "engine/app/ApplicationSupport.h"
#include "engine/app/application/DrawingReadAhead.h"
#include "engine/app/application/FileNode.h"
#include "engine/app/application/PLFiles.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <tuple>

namespace cvp::test {
namespace {

// What an opening leaves: the answer, the documents, the messages and the error log, and of
// the document opened its elements (sub-elements included) with the file id they carry.
struct TOpened {
    std::int32_t Id = -1;
    int Files = 0;
    std::vector<std::tuple<TMessageKind, std::string, std::string>> Messages;
    std::vector<std::string> Errors;
    std::vector<std::tuple<std::int32_t, int, std::int32_t>> Elements;  // id, type, file id
    std::int32_t FileId = -1;
    std::int32_t Count = 0;
    TRange3D Range;
    std::string Recent, Node;
    bool Active = false;
    bool operator==(const TOpened&) const = default;
};

class ReadAheadTest : public AppTest {
protected:
    TOpened Summary(std::int32_t id) {
        TOpened o;
        o.Id = id;
        o.Files = App->Files.Count();
        for (const TRecordingUi::TMessage& m : Ui.Messages) o.Messages.emplace_back(m.Kind, m.Caption, m.Text);
        o.Errors = App->ErrorLog();
        TPLFile* d = App->FileByID(id);
        if (!d) return o;
        o.FileId = d->FileId();
        o.Count = d->Count();
        o.Range = d->GetRange();
        o.Recent = App->RFiles.empty() ? "" : App->RFiles.front();
        if (TFileNode* n = App->FileNodeByFileId(id)) o.Node = n->GetParentPath() + n->Name;
        o.Active = App->ActiveFile() == d;
        std::int32_t e = 0;
        for (bool more = d->FirstElement(e, true); more; more = d->NextElement(e, true))
            if (TPLElement* el = d->GetElement(e)) o.Elements.emplace_back(e, int(el->ElementType()), el->FileId());
        return o;
    }
    // The file opened by the application itself, in a fresh application.
    TOpened OpenDirectly(const std::string& path) {
        Start();
        const std::int32_t id = App->OpenFile(path, false, false, true);
        TOpened o = Summary(id);
        Reset();
        return o;
    }
    // The file read ahead, then opened.
    TOpened OpenReadAhead(const std::string& path) {
        Start();
        App->SetReadAhead(std::make_unique<TDrawingReadAhead>(path, false, TPLFiles::FirstId));
        const std::int32_t id = App->OpenFile(path, false, false, true);
        TOpened o = Summary(id);
        Reset();
        return o;
    }
    void Reset() {
        App.reset();
        Ui.Messages.clear();
    }
};

TEST_F(ReadAheadTest, OpensWhatTheApplicationWouldHaveOpened) {
    const std::string sound = Dir.Path("files/sound.qvdr");
    WriteDrawing(sound, {{0, 0, 1, 0}, {1, 0, 1, 1}}, {{"GROUPPATH", "\\Plant\\"}});
    // A file whose element store is cut short, one that is no drawing, one that is not there.
    const std::string damaged = Dir.Path("files/damaged.qvdr");
    {
        std::ifstream in(sound, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    }
    const std::string garbage = Dir.Path("files/garbage.qvdr");
    std::ofstream(garbage, std::ios::binary) << std::string(4096, '\x5a');
    const std::string missing = Dir.Path("files/missing.qvdr");

    for (const std::string& path : {sound, damaged, garbage, missing}) {
        SCOPED_TRACE(path);
        const TOpened direct = OpenDirectly(path);
        const TOpened ahead = OpenReadAhead(path);
        EXPECT_EQ(ahead, direct);
        if (path == sound) {
            EXPECT_GE(direct.Id, 0);
            EXPECT_TRUE(direct.Messages.empty());
            // Two lines and the chain.
            EXPECT_EQ(direct.Elements.size(), 3u);
            for (const auto& [id, type, fileId] : ahead.Elements) EXPECT_EQ(fileId, ahead.FileId) << id;
        } else {
            EXPECT_EQ(direct.Id, -1);
            EXPECT_EQ(direct.Files, 0);
            if (path != garbage) {
                EXPECT_FALSE(direct.Messages.empty()) << "the user is told why it does not open";
            }
        }
    }
}

// Another document took the id the drawing was read for: the file is read again for its own id.
TEST_F(ReadAheadTest, ADrawingOpenedFirstTakesItsIdAndTheFileIsReadAgain) {
    const std::string first = Dir.Path("files/first.qvdr"), second = Dir.Path("files/second.qvdr");
    WriteDrawing(first, {{0, 0, 1, 0}});
    WriteDrawing(second, {{5, 5, 6, 6}});
    TCADApplication& app = Start();
    app.SetReadAhead(std::make_unique<TDrawingReadAhead>(second, false, TPLFiles::FirstId));
    const std::int32_t a = app.OpenFile(first, false, false, true);
    const std::int32_t b = app.OpenFile(second, false, false, true);
    ASSERT_EQ(a, TPLFiles::FirstId);
    ASSERT_GE(b, 0);
    ASSERT_NE(a, b);
    TPLFile* d = app.FileByID(b);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FileName(), second);
    int elements = 0;
    std::int32_t e = 0;
    for (bool more = d->FirstElement(e, true); more; more = d->NextElement(e, true))
        if (TPLElement* el = d->GetElement(e)) {
            EXPECT_EQ(el->FileId(), b) << e;
            ++elements;
        }
    EXPECT_EQ(elements, 2);  // the line and the chain
    EXPECT_TRUE(Ui.Messages.empty());
}

// An opening of another path or mode leaves the reading for the opening it was meant for.
TEST_F(ReadAheadTest, OnlyTheOpeningOfItsPathAndModeTakesIt) {
    const std::string name = Dir.Path("files/a.qvdr");
    WriteDrawing(name, {{0, 0, 1, 0}});
    TCADApplication& app = Start();
    // The reading's first progress step comes after the file's bytes are read.
    std::promise<void> fileRead;
    std::atomic<bool> stepped{false};
    app.SetReadAhead(std::make_unique<TDrawingReadAhead>(name, false, TPLFiles::FirstId, [&] {
        if (!stepped.exchange(true)) fileRead.set_value();
    }));
    EXPECT_EQ(app.OpenFile(Dir.Path("files/other.qvdr"), false, false, true), -1);
    ASSERT_EQ(fileRead.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The file is changed now: an opening that takes the reading gets the drawing as it was read.
    WriteDrawing(name, {{0, 0, 1, 0}, {2, 0, 3, 0}, {4, 0, 5, 0}});
    const std::int32_t id = app.OpenFile(name, false, false, true);
    ASSERT_GE(id, 0);
    EXPECT_EQ(app.FileByID(id)->Count(), 2);  // the line and the chain
    app.CloseFile(id, false, true, true);
    EXPECT_EQ(app.FileByID(app.OpenFile(name, false, false, true))->Count(), 4);
}

// The application waits for a long reading with its progress window up, as for a file it reads.
// The reading is held at its first progress step until the waiting application has shown it.
TEST_F(ReadAheadTest, TheWaitShowsTheReadingsProgress) {
    const std::string name = Dir.Path("files/large.qvdr");
    {
        TPLFile f(ft3D);
        for (int i = 0; i < 40000; ++i) {
            auto l = Line(i, 0, i, 1);
            f.RegisterElement(l);
        }
        ASSERT_TRUE(f.SaveToFile(name));
    }
    TCADApplication& app = Start();
    std::atomic<bool> shown{false}, held{false};
    Ui.OnProcessEvents = [&] {
        if (Ui.ProgressVisible && !Ui.ProgressPositions.empty()) shown = true;
    };
    auto hold = [&] {
        if (held.exchange(true)) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!shown && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    app.SetReadAhead(std::make_unique<TDrawingReadAhead>(name, false, TPLFiles::FirstId, hold));
    ASSERT_GE(app.OpenFile(name, false, false, true), 0);
    EXPECT_TRUE(held);
    EXPECT_TRUE(shown) << "the wait did not show the reading's progress";
    EXPECT_EQ(Ui.ProgressCaption, "Открытие файла \"large.qvdr\"");
    EXPECT_FALSE(Ui.ProgressVisible);
    EXPECT_GT(Ui.ProcessEventsCalls, 0);
    Ui.OnProcessEvents = nullptr;
}

// The shown views that tell their frame state have the batches of their drawings captured beside
// the reading: the document opened holds them; a hidden view, a view that cannot tell, a view of
// another document have none captured; the document is the one opened without them.
TEST_F(ReadAheadTest, TheShownViewsDrawingsAreCapturedBesideTheReading) {
    const std::string name = Dir.Path("files/views.qvdr");
    {
        TPLFile f(ft3D);
        for (int i = 0; i < 5000; ++i) {
            auto l = Line(i % 70, i / 70, i % 70 + 0.5, i / 70 + 0.5);
            f.RegisterElement(l);
        }
        ASSERT_TRUE(f.SaveToFile(name));
    }
    const TOpened direct = OpenDirectly(name);
    TCADApplication& app = Start();
    const auto view = [&app] { return static_cast<TFakeView*>(app.CreateView(0, 0, 100, 100, 0, false)); };
    TFakeView &wire = *view(), &shaded = *view(), &silent = *view(), &hidden = *view();
    TGLFrameState lit;
    lit.Lighting = true;
    lit.TwoSide = 1;
    wire.Frame = TGLFrameState{};
    shaded.Frame = lit;
    shaded.Options.Mode = true;
    silent.Options.Fill = true;
    hidden.Frame = TGLFrameState{};
    hidden.Options.ShowLineStyles = !wire.Options.ShowLineStyles;
    hidden.Visible = false;
    app.SetReadAhead(std::make_unique<TDrawingReadAhead>(name, false, TPLFiles::FirstId));
    app.DrawReadAheadWithViews();
    const std::int32_t id = app.OpenFile(name, false, false, true);
    EXPECT_EQ(Summary(id), direct);
    TPLFile* d = app.FileByID(id);
    ASSERT_NE(d, nullptr);
    const auto held = [&](const TFakeView& v, const TGLFrameState& frame) {
        TDocumentDrawing dr;
        dr.Render = app.RenderSettings;
        dr.Options = v.Options;
        dr.Frame = frame;
        return d->DrawBatchHeld(dr);
    };
    EXPECT_TRUE(held(wire, TGLFrameState{}));
    EXPECT_TRUE(held(shaded, lit));
    EXPECT_FALSE(held(shaded, TGLFrameState{})) << "a frame state of its own";
    EXPECT_FALSE(held(silent, TGLFrameState{}));
    EXPECT_FALSE(held(hidden, TGLFrameState{}));
}

}  // namespace
}  // namespace cvp::test
