// The model-store container against the stand-in library: files opened one after another as the
// library reports them open, the version check, the panel's settings, the export, a second
// driver beside the binding's, and a store that never answers.
#include "support/K3mbStandin.h"

#include "platform/Utf8.h"
#include "workspace/Uk3mb_drv.h"

#include <thread>

namespace cvp::test {
namespace {

std::filesystem::path DemoModel(const char* name) {
    return std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo" / "models" / name;
}

class K3mbContainerTest : public K3mbStandinFixture {
protected:
    void SetUp() override {
        K3mbStandinFixture::SetUp();
        // An empty folder selects the default one beside the program, so a folder set by another
        // test has no effect here.
        Tk3mb_drv::SetLibraryFolder({});
        // The handler captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        Tk3mb_Container::SetMessageBox([this](const std::string& text) { Messages.push_back(text); });
        // Rooms whose models hold no construction axes: one root each.
        Files = {DemoModel("room101_002.k3mb").string(), DemoModel("room102_b01.k3mb").string(),
                 DemoModel("room102_001.k3mb").string()};
        for (const auto& f : Files) ASSERT_TRUE(std::filesystem::exists(f)) << f;
    }
    void TearDown() override {
        Tk3mb_Container::SetMessageBox(nullptr);
        Tk3mb_drv::SetLibraryFolder({});
    }
    // Answers -1 when the set cannot be had, which keeps a failed call apart from an empty model
    // with 0.
    std::int32_t RootCount(Ipl_API* api) {
        TIplPtr<Ipl_Obj> root;
        if (api->GetSet(K3mbSet::Root, root.put()) <= 0) return -1;
        return static_cast<Ipl_Set*>(root.get())->Count();
    }

    std::vector<std::string> Files;
    std::vector<std::string> Messages;
    // A member, so it outlives the containers made in the test bodies and can still be resized
    // after they are gone.
    TOffscreenK3mbPanel Panel{640, 480};
};

TEST_F(K3mbContainerTest, FilesOpenOneAfterAnotherAndTheOwnerIsToldOnceAfterTheLast) {
    // The library may report a file open during the call or later. The outcome has to be the same
    // for both.
    for (auto mode : {k3mb::emImmediate, k3mb::emDeferred}) {
        SCOPED_TRACE(mode);
        Control(k3mb::StandinCtl::Reset, 0);
        Control(k3mb::StandinCtl::SetEventMode, mode);
        int told = 0;
        Tk3mb_Container c(&Files, &Panel, [&] { ++told; });
        ASSERT_NE(c.Api(), nullptr);
        c.WaitUntilOpened(std::chrono::seconds(10));
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(c.AllOpened());
        // One past the last index: with files 0 to 2 loaded, 3 marks the end of the list.
        EXPECT_EQ(c.CurrentLoadIndex, 3);
        EXPECT_EQ(Control(k3mb::StandinCtl::OpenCount, 0), 3);
        // the further files were added to the first (mode 1), not opened in its place
        EXPECT_EQ(RootCount(c.Api()), 3);
        // a further wait and an event beyond the list tell nobody again
        c.WaitUntilOpened(std::chrono::milliseconds(1));
        c.LoadNextFile();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(c.CurrentLoadIndex, 3);
        EXPECT_TRUE(Messages.empty());
    }
}

TEST_F(K3mbContainerTest, AnEmptyListConnectsAndOpensNothing) {
    const std::vector<std::string> none;
    int told = 0;
    Tk3mb_Container c(&none, &Panel, [&] { ++told; });
    ASSERT_NE(c.Api(), nullptr);
    EXPECT_NE(c.Sys(), nullptr);
    EXPECT_NE(c.App(), nullptr);
    // Loading never began, so the index stays before the first file.
    EXPECT_EQ(c.CurrentLoadIndex, -1);
    // With nothing to wait for, the wait returns quietly instead of running into its time limit,
    // and the owner is not told.
    EXPECT_NO_THROW(c.WaitUntilOpened(std::chrono::milliseconds(1)));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(Control(k3mb::StandinCtl::OpenCount, 0), 0);
}

TEST_F(K3mbContainerTest, AStoreThatNeverAnswersEndsInTheErrorWithinTheTimeOut) {
    Control(k3mb::StandinCtl::SetEventMode, k3mb::emNever);
    int told = 0;
    Tk3mb_Container c(&Files, &Panel, [&] { ++told; });
    ASSERT_NE(c.Api(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    try {
        c.WaitUntilOpened(std::chrono::milliseconds(150));
        // FAIL returns from the test and throws nothing, so the catch below sees only the
        // container's own error.
        FAIL() << "no error";
    } catch (const EK3mbContainerError& e) {
        // The error names the file being waited for, here the first, as no answer ever came to
        // move on to the second.
        EXPECT_NE(e.Message().find("room101_002.k3mb"), std::string::npos) << e.Message();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the whole limit was waited out. The upper one is wide, to leave
    // room for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(told, 0);
}

TEST_F(K3mbContainerTest, AFileTheLibraryRefusesEndsTheWaitAtOnce) {
    // The first file exists and opens; the second is missing, so the refusal comes in the middle
    // of the list. The owner's callback is left null.
    const std::vector<std::string> files = {Files[0], (Home / "missing.k3mb").string()};
    Tk3mb_Container c(&files, &Panel, nullptr);
    ASSERT_NE(c.Api(), nullptr);
    try {
        c.WaitUntilOpened(std::chrono::seconds(30));
        FAIL() << "no error";
    } catch (const EK3mbContainerError& e) {
        EXPECT_NE(e.Message().find("missing.k3mb"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(c.AllOpened());
}

TEST_F(K3mbContainerTest, VersionCheck) {
    struct Row {
        std::int32_t version;
        bool connected;
    };
    // 811 is taken as it is, a later library accepts 811, an earlier one does not
    for (const Row r : {Row{811, true}, Row{835, true}, Row{700, false}}) {
        SCOPED_TRACE(r.version);
        Messages.clear();
        // Set before the container is made, because the check runs while it connects in its
        // constructor.
        Control(k3mb::StandinCtl::SetVersion, r.version);
        int told = 0;
        Tk3mb_Container c(&Files, &Panel, [&] { ++told; });
        EXPECT_EQ(c.Api() != nullptr, r.connected);
        // The panel's Tag is non-zero only while a viewer is connected to it.
        EXPECT_EQ(c.WorkPanel()->Tag != 0, r.connected);
        if (r.connected) {
            EXPECT_TRUE(Messages.empty());
            // Nobody called WaitUntilOpened here: the files were already opened and the owner told
            // during construction.
            EXPECT_EQ(told, 1);
        } else {
            // The text gives the version asked for first, then the one the library reported.
            EXPECT_EQ(Messages, std::vector<std::string>{"Версии API несовместимы: 811/700"});
            EXPECT_EQ(c.k3mb()->api.get(), nullptr);
            EXPECT_EQ(told, 0);
            // Unlike an empty list, a missing connection makes the wait throw, even with a limit
            // of one millisecond.
            EXPECT_THROW(c.WaitUntilOpened(std::chrono::milliseconds(1)), EK3mbContainerError);
            EXPECT_FALSE(c.SaveToQuorvel((Home / "x.qvdr").string()));
        }
    }
}

TEST_F(K3mbContainerTest, TheViewerGetsThePanelAndItsSizes) {
    {
        Tk3mb_Container c(&Panel, nullptr);
        ASSERT_NE(c.Api(), nullptr);
        EXPECT_EQ(c.WorkPanel()->Tag, reinterpret_cast<std::intptr_t>(c.Sys()));
        EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 8), 12);
        EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 11), 0);
        // Width and height travel in one number, the width in the low 16 bits and the height above
        // them.
        EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 7), 640 | (480 << 16));
        EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 1), 1);
        Panel.Resize(300, 200);
        EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 7), 300 | (200 << 16));
        // the panel's window made anew: the viewer is told of the old one's end and the new one
        Control(k3mb::StandinCtl::Reset, 0);
        c.WorkPanel()->RecreateWnd();
        EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 3), 0);
        EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 4), 1);
        // Cleared again just before the container goes: the 0 checked after the scope is then sent
        // by its destructor.
        Control(k3mb::StandinCtl::Reset, 0);
    }
    // leaving: the viewer is switched off, and the panel's size no longer reaches anything
    EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 4), 0);
    EXPECT_FALSE(static_cast<bool>(Panel.OnResize));
    Panel.Resize(10, 10);
    // Still -1, the answer for a value not sent since the reset, so the resize did not reach the
    // viewer.
    EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 7), -1);
}

TEST_F(K3mbContainerTest, ExportOfTheOpenModel) {
    Tk3mb_Container c(&Files, &Panel, nullptr);
    ASSERT_NE(c.Api(), nullptr);
    TIplPtr<Ipl_Obj> root;
    ASSERT_GT(c.Api()->GetSet(K3mbSet::Root, root.put()), 0);
    // What gets exported is the library's export set, so the root is copied into it before
    // SaveToQuorvel is called.
    ASSERT_GT(static_cast<Ipl_Set*>(root.get())->CopyTo(K3mbSet::Export), 0);
    const auto drawing = Home / "room.qvdr";
    EXPECT_TRUE(c.SaveToQuorvel(drawing.string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(drawing));
    EXPECT_GT(std::filesystem::file_size(drawing), 0u);
    EXPECT_TRUE(Messages.empty());
    // a step the library refuses: its message with the library's answer, and false
    EXPECT_FALSE(c.SaveToQuorvel(""));
    EXPECT_EQ(Messages, std::vector<std::string>{"Ошибка экспорта в формат КВОРВЕЛ. Код ошибки \"0\""});
}

TEST_F(K3mbContainerTest, ASecondDriverComesAndGoesWhileTheFirstStaysUsable) {
    // the binding's driver, with a model of its own
    k3mb_drv binding;
    ASSERT_TRUE(binding.LoadLibraryFrom(StandinFolder()));
    binding.Create(0, 6, 11, 0);
    // The driver's two steps: Create must leave state at 0 before get_api fills the api pointer
    // used below.
    ASSERT_EQ(binding.state, 0u);
    ASSERT_TRUE(binding.get_api());
    TIplPtr<Ipl_Obj> name;
    ASSERT_GT(binding.api->GetObject(Npl_IID_STR, name.put()), 0);
    const std::u16string file = utf8::ToU16(Files[2]);
    static_cast<Ipl_StrObj*>(name.get())->ApiObjectSetText(file.c_str(), static_cast<std::int32_t>(file.size()));
    ASSERT_GT(binding.api->Open(name.get(), 0), 0);
    EXPECT_EQ(RootCount(binding.api.get()), 1);
    EXPECT_EQ(Control(k3mb::StandinCtl::LiveSessions, 0), 1);
    {
        const std::vector<std::string> two = {Files[0], Files[1]};
        Tk3mb_Container c(&two, &Panel, nullptr);
        ASSERT_NE(c.Api(), nullptr);
        EXPECT_EQ(Control(k3mb::StandinCtl::LiveSessions, 0), 2);
        EXPECT_EQ(RootCount(c.Api()), 2);
        EXPECT_EQ(RootCount(binding.api.get()), 1) << "each driver has its own model";
        // Cleared as the last step in the scope, so that the log read after it holds only what the
        // container's destructor sent.
        Control(k3mb::StandinCtl::ClearLog, 0);
    }
    EXPECT_EQ(Log(), std::vector<std::string>{"3,32"});
    EXPECT_EQ(Control(k3mb::StandinCtl::LiveSessions, 0), 1);
    // the binding's session and model are untouched, and it goes on working
    EXPECT_GE(binding.api->Status(), 0);
    EXPECT_EQ(RootCount(binding.api.get()), 1);
    TIplPtr<Ipl_Obj> again;
    ASSERT_GT(binding.api->GetObject(Npl_IID_STR, again.put()), 0);
    const std::u16string other = utf8::ToU16(Files[0]);
    static_cast<Ipl_StrObj*>(again.get())->ApiObjectSetText(other.c_str(), static_cast<std::int32_t>(other.size()));
    // Opened with 1, where the first file had 0, so this one is added and the root count goes from
    // 1 to 2.
    EXPECT_GT(binding.api->Open(again.get(), 1), 0);
    EXPECT_EQ(RootCount(binding.api.get()), 2);
}

TEST_F(K3mbContainerTest, WithoutTheLibraryTheContainerStaysUnconnected) {
    // An existing but empty folder: the library is looked for there and not found, which the
    // container reports in one message.
    Tk3mb_drv::SetLibraryFolder(Home / "empty");
    std::filesystem::create_directories(Home / "empty");
    int told = 0;
    {
        Tk3mb_Container c(&Files, &Panel, [&] { ++told; });
        EXPECT_EQ(c.k3mb(), nullptr);
        EXPECT_EQ(c.Api(), nullptr);
        EXPECT_EQ(c.WorkPanel()->Tag, 0);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_NE(Messages[0].find("1157"), std::string::npos) << Messages[0];
        // Both calls must do nothing without a driver. The open count at the end confirms that no
        // file was asked for.
        c.LoadFirstFile();
        c.LoadNextFile();  // an event nobody asked for: the list goes on from nothing
        Control(k3mb::StandinCtl::ClearLog, 0);
    }
    EXPECT_TRUE(Log().empty()) << "a container without a driver sends nothing when it goes";
    EXPECT_EQ(Control(k3mb::StandinCtl::OpenCount, 0), 0);
}

TEST_F(K3mbContainerTest, TheLibraryIsLoadedFromTheFolderBesideTheProgram) {
    EXPECT_EQ(Tk3mb_drv::LibraryFolder(), std::filesystem::path(CVP_BIN_DIR) / "k3mb");
    // The folder name matches the default one's last part, yet given as relative it must lead to
    // the not-found state.
    Tk3mb_drv::SetLibraryFolder("k3mb");  // a relative folder is never searched
    Tk3mb_drv drv(0, K3mbContainerSysKind, K3mbContainerConfig, 0);
    EXPECT_EQ(drv.state, K3mbStateLibraryNotFound);
    Tk3mb_drv::SetLibraryFolder({});
    // With the default folder restored a new driver loads the library, so the earlier failure does
    // not stick.
    Tk3mb_drv beside(0, K3mbContainerSysKind, K3mbContainerConfig, 0);
    EXPECT_EQ(beside.state, 0u);
    EXPECT_EQ(beside.cfg, 0x2640003u);
}

}  // namespace
}  // namespace cvp::test
