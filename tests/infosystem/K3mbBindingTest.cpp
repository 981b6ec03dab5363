// The binding of models against the Ostrand stand-in and the model-store stand-in: a demo room's
// model loaded through the content cache, its elements selected by id and exported to the
// object's drawing, which the engine reads back; the bookkeeping of "content.ini"; the waiting
// of a second export; and the failures a library that does not answer gives.
#include "OstrandFixture.h"
#include "support/K3mbDrawing.h"
#include "support/K3mbStandin.h"

#include "infosystem/uQsK3mb.h"

#include <chrono>
#include <set>

namespace cvp::test {
namespace {

// What the binding announced.
class TExportRecorder {
public:
    // Both handlers are registered under this object's address, which the destructor passes to
    // Unsubscribe. A recorder must therefore stay where it was made for as long as it listens.
    TExportRecorder() {
        MessageBus().Subscribe<TQsK3mbExportToQuorvelNotify>(this, &TExportRecorder::OnReady);
        MessageBus().Subscribe<TQsK3mbExportToQuorvelNotyfyError>(this, &TExportRecorder::OnError);
    }
    ~TExportRecorder() { MessageBus().Unsubscribe(this); }
    std::vector<std::string> Ready;
    std::vector<TQsK3mbExportToQuorvelNotyfyError> Errors;

private:
    void OnReady(TMessageBus2&, const TQsK3mbExportToQuorvelNotify& m) { Ready.push_back(m.Value); }
    void OnError(TMessageBus2&, const TQsK3mbExportToQuorvelNotyfyError& m) { Errors.push_back(m); }
};

// A multiset keeps doubled ids, so comparing it with the ids read back from a drawing finds a cell
// written twice as well as a missing or foreign one. The 64-bit links are narrowed to the 32-bit
// ids that the library's arrays and the drawing use.
std::multiset<std::int32_t> LinksOf(TQsObject* o) {
    std::multiset<std::int32_t> ids;
    const std::shared_ptr<ITList<int64_t>> links = o->model3DLinks();
    for (int64_t link : *links) ids.insert(static_cast<std::int32_t>(link));
    return ids;
}

class K3mbBindingTest : public OstrandTest {
protected:
    // The binding is a singleton and would carry its loaded set and state over from an earlier
    // test. It is freed here, and the library reset, so that the first Binding() call of the test
    // body starts anew.
    void SetUp() override {
        OstrandTest::SetUp();
        TSingleton::FreeInstance<TQsK3mb>();
        Library.Control(k3mb::StandinCtl::Reset, 0);
    }
    // The binding goes first, while the base fixture it was used with is still set up.
    void TearDown() override {
        TSingleton::FreeInstance<TQsK3mb>();
        OstrandTest::TearDown();
    }
    // A fresh binding, made after the library's settings of the test.
    TQsK3mb& Binding() { return TQsK3mb::GetInstance(); }
    TQsObject* Room() { return Obj("room101_001"); }
    // The first element of the room that has a model of its own.
    TQsObject* ElementOfRoom() {
        // Only direct children are looked at. ADD_FAILURE does not stop the calling test, so
        // callers still have to assert that the result is not null before using it.
        for (TQsObject* child : Room()->childrens())
            if (!child->modelId3d().empty()) return child;
        ADD_FAILURE() << "no element of the room has a model";
        return nullptr;
    }
    // Tests compare this count before and after a step. The figure itself depends on how many
    // files a model has, so only its change tells whether a loading took place.
    std::intptr_t Opens() { return Library.Control(k3mb::StandinCtl::OpenCount, 0); }

    K3mbStandin Library;
    // As a member, the recorder subscribes before SetUp and leaves after TearDown, so it hears
    // everything announced during the test body and during the freeing of the binding.
    TExportRecorder Notes;
};

TEST_F(K3mbBindingTest, ARoomIsExportedToItsDrawingWithItsCells) {
    TQsObject* room = Room();
    ASSERT_FALSE(room->modelId3d().empty());
    ASSERT_EQ(Binding().InitState(), isOk);
    // The second argument chooses the kind of model: 1 is the 3D model named by modelId3d, 2 the
    // 2D one asked for in NoModelOfTheTypeRaises140.
    Binding().ExportToQuorvel(room, 1);
    // The streamed part is evaluated only when the assertion fails, that is when Errors has an
    // entry, so the index is never used on an empty vector.
    ASSERT_TRUE(Notes.Errors.empty()) << Notes.Errors[0].ErrCode;
    ASSERT_EQ(Notes.Ready.size(), 1u);
    const std::filesystem::path drawing = Notes.Ready[0];
    EXPECT_EQ(drawing, TQsK3mb::DrawingFileOf(*room));
    EXPECT_EQ(drawing.filename(), room->guidText() + ".qvdr");
    EXPECT_EQ(drawing.parent_path(), QsCommonFolder(5));
    EXPECT_FALSE(Binding().IsBusy());
    const std::multiset<std::int32_t> links = LinksOf(room);
    EXPECT_EQ(links.size(), room->childrens().size());  // one element each
    EXPECT_EQ(DrawingCellIds(drawing), links);
    // "content.ini" lists the drawing as not yet processed by the workspace
    EXPECT_TRUE(OpenContentIni()->ValueExists(room->modelId3d(), room->guidText()));
    EXPECT_FALSE(ReadModelDrawingProcessed(room->modelId3d(), room->guidText()));
    EXPECT_FALSE(Binding().CurrentContentId().empty());
}

TEST_F(K3mbBindingTest, UnchangedFilesGiveTheDrawingAgainWithoutLoading) {
    TQsObject* room = Room();
    Binding().ExportToQuorvel(room, 1);
    ASSERT_EQ(Notes.Ready.size(), 1u);
    const std::intptr_t opens = Opens();
    // The open count shows whether the model was loaded again, the write time whether the drawing
    // was written again. An export answered from what is already there must change neither, yet
    // still announce the drawing.
    const auto written = std::filesystem::last_write_time(Notes.Ready[0]);
    room->ExportToQuorvel(1);  // the object's own entry reaches the binding
    ASSERT_EQ(Notes.Ready.size(), 2u);
    EXPECT_EQ(Notes.Ready[1], Notes.Ready[0]);
    EXPECT_EQ(Opens(), opens);
    EXPECT_EQ(std::filesystem::last_write_time(Notes.Ready[1]), written);
}

TEST_F(K3mbBindingTest, ObjectsSharingAModelAreExportedFromOneLoading) {
    TQsObject* room = Room();
    TQsObject* element = ElementOfRoom();
    ASSERT_NE(element, nullptr);
    // The premise of the test: without a common model id, an unchanged open count would say
    // nothing about sharing.
    ASSERT_EQ(element->modelId3d(), room->modelId3d());
    Binding().ExportToQuorvel(room, 1);
    const std::intptr_t opens = Opens();
    Binding().ExportToQuorvel(element, 1);
    ASSERT_TRUE(Notes.Errors.empty());
    ASSERT_EQ(Notes.Ready.size(), 2u);
    EXPECT_EQ(Opens(), opens);
    // The loaded set holds the whole model, but the second drawing must contain the element's own
    // cells alone, with nothing left over in the export set from the room.
    EXPECT_EQ(DrawingCellIds(Notes.Ready[1]), LinksOf(element));
    // both drawings are listed under the model
    std::unique_ptr<TCustomIniFile> ini = OpenContentIni();
    EXPECT_TRUE(ini->ValueExists(room->modelId3d(), room->guidText()));
    EXPECT_TRUE(ini->ValueExists(room->modelId3d(), element->guidText()));
}

TEST_F(K3mbBindingTest, AFileDownloadedAnewMakesEveryDrawingOfTheModelStale) {
    TQsObject* room = Room();
    TQsObject* element = ElementOfRoom();
    ASSERT_NE(element, nullptr);
    Binding().ExportToQuorvel(room, 1);
    Binding().ExportToQuorvel(element, 1);
    ASSERT_EQ(Notes.Ready.size(), 2u);
    // the model's file leaves the cache: the next export downloads it again
    const std::shared_ptr<ITList<TFileContent*>> files = element->model3DFileContents();
    // Forgetting the files through the facade forces a download.
    // AFileTheCacheCannotGiveEndsTheExportAtOnce instead deletes the files from disk and leaves
    // them known.
    for (TFileContent* file : *files) Ostrand().ForgetFileContent(file->guidText());
    const std::intptr_t opens = Opens();
    Binding().ExportToQuorvel(element, 1);
    ASSERT_EQ(Notes.Ready.size(), 3u);
    // Only the element was exported again, yet the room's drawing has to go too, because it was
    // made from the earlier copy of the same model.
    EXPECT_FALSE(std::filesystem::exists(Notes.Ready[0])) << "the room's drawing is stale";
    EXPECT_TRUE(std::filesystem::exists(Notes.Ready[2]));
    EXPECT_GT(Opens(), opens);
    std::unique_ptr<TCustomIniFile> ini = OpenContentIni();
    // The whole section is compared, so a leftover entry for the room would fail here: of the two
    // entries made before, the element's alone remains.
    EXPECT_EQ(ini->ReadSection(element->modelId3d()), std::vector<std::string>{element->guidText()});
}

TEST_F(K3mbBindingTest, AHandlerThatFillsTheSetSkipsTheSearch) {
    TQsObject* room = Room();
    const std::int32_t first = *LinksOf(room).begin();
    int calls = 0;
    // The handler holds the test's locals by reference, so this binding must not export again once
    // the body has returned; TearDown frees it. A failed ASSERT inside leaves only the handler,
    // with done still false.
    Binding().SetOnAddElementsToExport([&](Ipl_API* api, TQsObject* object, bool& done) {
        ++calls;
        EXPECT_EQ(object, room);
        Ipl_Obj* raw = nullptr;
        ASSERT_GT(api->GetFinder(&raw), 0);
        TIplPtr<Ipl_Finder> finder = IplAs<Ipl_Finder>(raw);
        // The target is set before SelectIds, so that the element found lands in the set the
        // drawing is made from.
        finder->SetTarget(K3mbSet::Export);
        ASSERT_GT(api->GetObject(Npl_IID_INTARR, &raw), 0);
        TIplPtr<Ipl_IntArr> ids = IplAs<Ipl_IntArr>(raw);
        // The second number is the count of ids: one here, so the drawing is expected to hold a
        // single cell instead of all of the room's.
        ids->Resize(0, 1);
        ids->Data()[0] = first;
        finder->SelectIds(ids.get());
        done = true;
    });
    Binding().ExportToQuorvel(room, 1);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(Notes.Ready.size(), 1u);
    EXPECT_EQ(DrawingCellIds(Notes.Ready[0]), std::multiset<std::int32_t>{first});
}

TEST_F(K3mbBindingTest, AnEmptySelectionEndsWithCode127) {
    // The handler reports the set as filled but selects nothing. As done suppresses the binding's
    // own search, the export set stays empty.
    Binding().SetOnAddElementsToExport([](Ipl_API*, TQsObject*, bool& done) { done = true; });
    TQsObject* room = Room();
    Binding().ExportToQuorvel(room, 1);
    EXPECT_TRUE(Notes.Ready.empty());
    ASSERT_EQ(Notes.Errors.size(), 1u);
    EXPECT_EQ(Notes.Errors[0].ErrCode, QsErrorCode::K3mbNoElementByUid);
    EXPECT_EQ(Notes.Errors[0].Filename, TQsK3mb::DrawingFileOf(*room).string());
    // A failed export must leave the busy state as a finished one does, or the next export would
    // wait for an event that is not coming.
    EXPECT_FALSE(Binding().IsBusy());
}

TEST_F(K3mbBindingTest, NoModelOfTheTypeRaises140) {
    try {
        // the room has its floor plan, its elements have none
        const std::vector<TQsObject*>& elements = Room()->childrens();
        ASSERT_FALSE(elements.empty());
        // A missing model reaches the caller as an exception, unlike the empty selection above,
        // which is announced on the bus. FAIL and ASSERT return from the test by default instead
        // of throwing, so the catch below does not swallow them.
        Binding().ExportToQuorvel(elements.front(), 2);
        FAIL() << "no 2D model: the export must raise";
    } catch (const std::exception& e) {
        EXPECT_EQ(QsCodeOf(e), QsErrorCode::K3mbNoModelId);
    }
}

TEST_F(K3mbBindingTest, AnUnusableLibraryGivesItsStateAndCode122) {
    struct Row {
        const char* name;
        std::int32_t what;
        std::intptr_t value;
        TQsk3mbInitState state;
    };
    // Version 834 is too old for the binding, although the driver on its own starts with 814, as
    // K3mbDriverTest shows.
    const Row rows[] = {
        {"old version", k3mb::StandinCtl::SetVersion, 834, isAPINoMinimalVersion},
        {"refused configuration", k3mb::StandinCtl::SetRefuse, 1, isDllInitFailed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The state belongs to the binding made with the library's settings, so each row needs a
        // new one. The reset keeps the old version of the first row from deciding the second.
        TSingleton::FreeInstance<TQsK3mb>();
        Library.Control(k3mb::StandinCtl::Reset, 0);
        Library.Control(r.what, r.value);
        // Asking for the state does not raise; the export does.
        EXPECT_EQ(Binding().InitState(), r.state);
        try {
            Binding().ExportToQuorvel(Room(), 1);
            FAIL() << "an unusable library must raise";
        } catch (const std::exception& e) {
            EXPECT_EQ(QsCodeOf(e), QsErrorCode::K3mbNoApiInstance);
        }
    }
}

TEST_F(K3mbBindingTest, ASecondExportWaitsForTheEventsOfTheFirst) {
    // Set before the first Binding() call, so the loading already runs with its event held back.
    Library.Control(k3mb::StandinCtl::SetEventMode, k3mb::emDeferred);
    TQsObject* room = Room();
    TQsObject* element = ElementOfRoom();
    ASSERT_NE(element, nullptr);
    Binding().ExportToQuorvel(room, 1);
    EXPECT_TRUE(Binding().IsBusy()) << "the load event is held back";
    EXPECT_TRUE(Binding().CurrentContentId().empty()) << "nothing counts as loaded before the event";
    EXPECT_TRUE(Notes.Ready.empty());
    // the second export lets the first one's event through, then runs on the loaded set
    Binding().ExportToQuorvel(element, 1);
    ASSERT_TRUE(Notes.Errors.empty());
    ASSERT_EQ(Notes.Ready.size(), 2u);
    // The order matters: the room's export, left waiting, is completed first, and only then does
    // the element's begin.
    EXPECT_EQ(Notes.Ready[0], TQsK3mb::DrawingFileOf(*room).string());
    EXPECT_EQ(Notes.Ready[1], TQsK3mb::DrawingFileOf(*element).string());
    EXPECT_FALSE(Binding().IsBusy());
}

TEST_F(K3mbBindingTest, ALibraryThatNeverSignalsIsGivenUpAndTheSetLoadedAgain) {
    Library.Control(k3mb::StandinCtl::SetEventMode, k3mb::emNever);
    // The second export waits at most this long for the missing event, which keeps the test short.
    Binding().SetBusyTimeout(std::chrono::milliseconds(50));
    TQsObject* room = Room();
    Binding().ExportToQuorvel(room, 1);
    EXPECT_TRUE(Binding().IsBusy());
    const std::intptr_t opens = Opens();
    // Only the loading that follows signals at once; the event of the first one stays lost, so the
    // second export has to run into the timeout.
    Library.Control(k3mb::StandinCtl::SetEventMode, k3mb::emImmediate);
    Binding().ExportToQuorvel(room, 1);
    // the first export ends with an error, the second loads the files again and succeeds
    ASSERT_EQ(Notes.Errors.size(), 1u);
    EXPECT_EQ(Notes.Errors[0].ErrCode, QsErrorCode::K3mbWrongStatus);
    ASSERT_EQ(Notes.Ready.size(), 1u);
    // A set whose loading was never confirmed does not count as loaded. The same object and model
    // are opened again, where a confirmed set would have been reused.
    EXPECT_GT(Opens(), opens);
    EXPECT_FALSE(Binding().IsBusy());
}

TEST_F(K3mbBindingTest, AFileTheCacheCannotGiveEndsTheExportAtOnce) {
    TQsObject* room = Room();
    // the files are known to the facade, but their cache copies are gone
    const std::shared_ptr<ITList<TFileContent*>> files = room->model3DFileContents();
    for (TFileContent* file : *files) std::filesystem::remove(file->fileFullName());
    Binding().ExportToQuorvel(room, 1);
    EXPECT_FALSE(Binding().IsBusy());
    EXPECT_TRUE(Notes.Ready.empty());
    ASSERT_EQ(Notes.Errors.size(), 1u);
    EXPECT_EQ(Notes.Errors[0].ErrCode, QsErrorCode::K3mbWrongStatus);
    // The id stays empty after the failure, so a later export cannot take the failed loading for a
    // usable set.
    EXPECT_TRUE(Binding().CurrentContentId().empty());
}

TEST(K3mbDrvStreamTest, ReadsAndSeeksWithinItsBytes) {
    // The raw pointer is kept only for the address comparison below; the smart pointer holds the
    // stream.
    auto* s = new TQsDrvStream("0123456789");
    TIplPtr<Ipl_Stream2> stream(s);
    char buf[8] = {};
    // The second argument is the origin: 0 the start, 1 the current position, 2 the end. From the
    // end at 10, going back 4 gives 6, where a read of 8 finds only the 4 bytes "6789".
    EXPECT_EQ(stream->Seek64(0, 2), 10);
    EXPECT_EQ(stream->Seek(-4, 1), 6);
    EXPECT_EQ(stream->Read(buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(stream->Read(buf, 8), 0);
    // From position 10 this would lead to -40; the stream stops at 0 instead of failing. An
    // unknown origin, such as 7 below, does give -1.
    EXPECT_EQ(stream->Seek64(-50, 1), 0);
    EXPECT_EQ(stream->Seek64(3, 0), 3);
    EXPECT_EQ(stream->Read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "34");
    EXPECT_EQ(stream->Seek64(1, 7), -1);
    void* other = nullptr;
    EXPECT_EQ(stream->QueryInterface(IID_Ipl_Stream, &other), K3MB_S_OK);
    // A void pointer carries no type, so the expected address is formed through Ipl_Stream2 first;
    // converting the class pointer directly could give another address.
    EXPECT_EQ(other, static_cast<void*>(static_cast<Ipl_Stream2*>(s)));
    // Gives back the reference that QueryInterface handed out; otherwise the stream would outlive
    // its smart pointer.
    static_cast<Ipl_Stream*>(other)->Release();
    EXPECT_EQ(stream->QueryInterface(IID_Ipl_API, &other), K3MB_E_NOINTERFACE);
}

}  // namespace
}  // namespace cvp::test
