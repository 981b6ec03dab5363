// The application object headless: start and close-down, settings and auto-save, variables.
#include "engine/app/ApplicationSupport.h"
#include "platform/DateTime.h"
#include "engine/app/application/AppVariables.h"
#include "engine/app/application/StringListText.h"
#include "engine/elements/ElementFactory.h"

#include <cstdlib>

namespace cvp::test {
namespace {

// Walks one application through its whole life: the start fills the empty settings store, a
// drawing and a view are opened, and FinishApplication must leave neither files nor a listener.
// CADApplication follows the object and is null once it is destroyed.
TEST_F(AppTest, StartsHeadlessAndFinishesCleanly) {
    TCADApplication& app = Start();
    EXPECT_EQ(CADApplication(), &app);
    app.StartHeadless();
    EXPECT_EQ(app.ActiveFile(), nullptr);
    // Drawings read through it know texts, dimensions, callouts, cells and tables.
    for (std::uint8_t kind : {etText, etTextNode, etDimension, etCallout, etCell, etKM3TCell, etPort, etTable})
        EXPECT_TRUE(TElementFactory::Instance().IsRegistered(kind)) << int(kind);
    // The first start writes every default.
    struct Row {
        const char* name;
        std::int32_t value;
    };
    for (const Row& r :
         {Row{"ASPECTS", 1}, Row{"DrawType", 1}, Row{"SelectionColor", 0xFF00FF}, Row{"HighlightColor", 0xFFFF00},
          Row{"GridColor", 0xFFFFFF}, Row{"OPENGL11", 0}, Row{"AUTOSAVE", 0}, Row{"BACKUPFILES", 0},
          Row{"DynamicGridSize", 1}, Row{"GridOrientation", 0}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Store.ReadInteger(SettingsKey, r.name), r.value);
    }
    EXPECT_DOUBLE_EQ(Store.ReadFloat(SettingsKey, "GeometryTolerance"), 5);
    EXPECT_DOUBLE_EQ(Store.ReadFloat(SettingsKey, "BACKUPPERIOD"), 5);
    // The built-in lists hold eight line styles and four design units. Tests below count from
    // these numbers, such as nine styles after one is converted and five units after one is added.
    ASSERT_EQ(app.AppStyles.LineStyles.size(), 8u);
    EXPECT_EQ(app.AppStyles.LineStyles[1].Name, "Dashed");
    EXPECT_EQ(app.AppStyles.LineStyles[1].Pattern, 0xEEEE);
    ASSERT_EQ(app.AppStyles.DesignUnits.size(), 4u);
    EXPECT_EQ(app.AppStyles.DesignUnits[2].KWU, 1000);
    // Variable names are found in any letter case. The value is the folder of the ExePath that
    // Start passes in, without the program's name.
    EXPECT_EQ(app.GetVar("apppath"), (Dir.Root / "bin").string());

    const std::string name = Dir.Path("files/a.qvdr");
    WriteDrawing(name, {{0, 0, 1, 1}});
    const std::int32_t id = app.OpenFile(name, false, false, false);
    ASSERT_GE(id, 0);
    IView* v = app.CreateView(0, 0, 100, 100, 0, true);
    ASSERT_NE(v, nullptr);
    // Copied by value, so the handlers can still be called after FinishApplication has taken down
    // the view and the listener.
    TViewHandlers handlers = Views.Made.back()->Handlers;
    app.FinishApplication();
    EXPECT_EQ(app.FileListMainGroup().Count(), 0);
    EXPECT_EQ(app.Files.Count(), 0);
    EXPECT_FALSE(app.ListenerAlive());
    // A view event that arrives after the listener is gone reaches nothing.
    handlers.MouseLeave(nullptr);
    App.reset();
    EXPECT_EQ(CADApplication(), nullptr);
}

// The desktop's association of drawing files is written by the install step only.
TEST_F(AppTest, FileAssociationIsAnExplicitInstallStep) {
    // Sets an environment variable for one scope and puts the former state back at its end, so
    // that later tests in the process see the old environment.
    struct TEnv {
        TEnv(const char* name, const std::filesystem::path& value) : Name(name) {
            const char* old = std::getenv(name);
            Had = old != nullptr;
            // The text is copied because setenv may invalidate the pointer that getenv returned.
            // Had keeps a variable that was unset apart from one that was empty.
            Old = old ? old : "";
            setenv(name, value.c_str(), 1);
        }
        ~TEnv() { Had ? setenv(Name, Old.c_str(), 1) : unsetenv(Name); }
        const char* Name;
        bool Had;
        std::string Old;
    };
    // Both folders are redirected into the temporary folder before the application starts, so the
    // install step writes nothing into the user's own desktop settings.
    TEnv data("XDG_DATA_HOME", Dir.Root / "data");
    TEnv config("XDG_CONFIG_HOME", Dir.Root / "config");
    const std::filesystem::path desktop = Dir.Root / "data" / "applications" / "cvp-qvdr.desktop";
    TCADApplication& app = Start();
    app.StartApplication({});
    EXPECT_FALSE(std::filesystem::exists(desktop));
    app.InstallFileAssociation();
    EXPECT_TRUE(std::filesystem::exists(desktop));
    EXPECT_TRUE(std::filesystem::exists(Dir.Root / "data" / "mime" / "packages" / "cvp-qvdr.xml"));
}

TEST_F(AppTest, StartReadsTheCommandLine) {
    WriteDrawing(Dir.Path("files/My plan.qvdr"), {{0, 0, 1, 0}});
    struct Row {
        std::vector<std::string> args;
        bool active;
        std::string file;
    };
    const std::string made = Dir.Path("bin/files/без имени1.qvdr");
    // A file name that was split at a space is joined again: "files/My" and "plan.qvdr" open "My
    // plan.qvdr". The word "start" opens nothing, and "-Embedding" makes a new document under the
    // program's folder.
    for (const Row& r : {Row{{}, false, ""}, Row{{"start"}, false, ""},
                         Row{{Dir.Path("files/My"), "plan.qvdr"}, true, Dir.Path("files/My plan.qvdr")},
                         Row{{"-Embedding"}, true, made}}) {
        SCOPED_TRACE(r.args.empty() ? "none" : r.args[0]);
        TCADApplication& app = Start();
        app.StartApplication(r.args);
        ASSERT_EQ(app.ActiveFile() != nullptr, r.active);
        if (r.active) {
            EXPECT_EQ(app.ActiveFile()->FileName(), r.file);
        }
        // Start builds the new application before its assignment releases the old one, so the old
        // one is destroyed here to keep two from being alive at once.
        App.reset();
    }
}

// Once the start has opened the command line's drawing it turns no event loop (the start returns
// to one); a drawing opened afterwards lets the window's events run once it is listed.
TEST_F(AppTest, TheStartsOpeningLeavesTheEventsToTheLoopItReturnsTo) {
    WriteDrawing(Dir.Path("files/first.qvdr"), {{0, 0, 1, 0}});
    WriteDrawing(Dir.Path("files/second.qvdr"), {{0, 0, 2, 0}});
    TCADApplication& app = Start();
    int listed = 0, turnsListed = 0;
    // Counts the event turns made while more files are listed than listed says. At 0 this catches
    // any turn after the first drawing is in the list; turns before that are not counted.
    Ui.OnProcessEvents = [&] {
        if (app.Files.Count() > listed) ++turnsListed;
    };
    app.StartApplication({Dir.Path("files/first.qvdr")});
    ASSERT_NE(app.ActiveFile(), nullptr);
    EXPECT_EQ(turnsListed, 0);
    // Raises the mark to the present number of files, so from here on only turns made after the
    // second drawing is listed are counted.
    listed = app.Files.Count();
    ASSERT_GE(app.OpenFile(Dir.Path("files/second.qvdr"), false, false, true), 0);
    EXPECT_GT(turnsListed, 0);
    // The callback refers to local variables, and the application is closed in TearDown after
    // these are gone, so it has to be taken off first.
    Ui.OnProcessEvents = nullptr;
}

TEST_F(AppTest, CloseQuestionDecidesWhetherFilesAreSaved) {
    TCADApplication& app = Start();
    // With nothing to save the application may close without a question.
    EXPECT_TRUE(app.CanFinishApplication());
    EXPECT_TRUE(Ui.Messages.empty());
    const std::int32_t id = app.CreateFile(Dir.Path("files/n.qvdr"), ft3D, "", nullptr);
    auto e = Line(0, 0, 5, 5);
    // The added element makes the new document unsaved, which is what brings up the question
    // below.
    app.FileByID(id)->RegisterElement(e);
    // The answers are used in order. Cancel stops the closing and leaves NotSaveFiles false; No
    // allows it and sets NotSaveFiles, so FinishApplication does not ask again.
    Ui.Answers = {TMessageAnswer::Cancel, TMessageAnswer::No};
    EXPECT_FALSE(app.CanFinishApplication());
    EXPECT_FALSE(app.Files.NotSaveFiles);
    EXPECT_TRUE(app.CanFinishApplication());
    EXPECT_TRUE(app.Files.NotSaveFiles);
    const std::size_t asked = Ui.Messages.size();
    app.FinishApplication();
    EXPECT_EQ(Ui.Messages.size(), asked);  // closing neither asks nor saves
}

TEST_F(AppTest, OlderSettingsAreConverted) {
    std::vector<std::uint8_t> table;
    for (int i = 0; i < 10; ++i) {
        // Builds ten floats, 0.5 to 9.5, as 40 bytes with the lowest byte first. For example 0.5
        // has the bits 0x3F000000 and is stored as 00 00 00 3F.
        const auto u = std::bit_cast<std::uint32_t>(0.5f + i);
        for (int b = 0; b < 4; ++b) table.push_back(static_cast<std::uint8_t>(u >> (8 * b)));
    }
    Store.WriteBinary(SettingsKey, "PrintTable", table);
    Store.WriteInteger(SettingsPath(SettingsKey, "CustomLineStyles\\Thin"), "LineDef", 0xF0F0);
    // The old values have to be in the store before this, because the conversion runs during
    // construction.
    TCADApplication& app = Start();
    EXPECT_FLOAT_EQ(app.RenderSettings.LineWidthsMapping[3], 3.5f);
    // Entry 3 comes from the table as 3.5. Entry 12 lies beyond the ten converted values and is 1.
    EXPECT_FLOAT_EQ(app.RenderSettings.LineWidthsMapping[12], 1.0f);
    EXPECT_FALSE(Store.ValueExists(SettingsKey, "PrintTable"));
    ASSERT_EQ(app.AppStyles.LineStyles.size(), 9u);
    // The old key's name "Thin" becomes the description, and the style gets a numbered name. It
    // follows the eight built-in styles, hence index 8.
    EXPECT_EQ(app.AppStyles.LineStyles[8].Name, "Style1");
    EXPECT_EQ(app.AppStyles.LineStyles[8].Description, "Thin");
    EXPECT_EQ(app.AppStyles.LineStyles[8].Pattern, 0xF0F0);
    EXPECT_FALSE(Store.KeyExists(SettingsPath(SettingsKey, "CustomLineStyles")));
    // Written and read back, a shorter list leaves no stale style behind.
    app.AppStyles.LineStyles.resize(3);
    app.WriteLinesSettings();
    App.reset();
    // The stored list replaces the built-in one on the next start, so three styles come back and
    // not eight.
    EXPECT_EQ(Start().AppStyles.LineStyles.size(), 3u);
}

TEST_F(AppTest, WritesSettingsBack) {
    TCADApplication& app = Start();
    for (int i = 0; i < 14; ++i) app.RCommands.push_back("Cmd " + std::to_string(i));
    app.AddVar("Mine", "", "1");
    app.AddVar("Theirs", "OTHER", "2");
    app.AppStyles.DesignUnits.push_back({"Дюймы", "in", 25.4});
    app.WriteAppSettings();
    // Writing cuts the list of 14 recent commands to ten in memory as well as in the store, where
    // they form one string separated by "~".
    EXPECT_EQ(app.RCommands.size(), 10u);
    EXPECT_EQ(SplitDelimited(Store.ReadString(SettingsKey, "LastCMD"), '~').size(), 10u);
    const std::string vars = SettingsPath(SettingsKey, "Vars");
    EXPECT_TRUE(Store.ValueExists(vars, "Mine"));
    EXPECT_TRUE(Store.ValueExists(vars, "AppPath"));
    // A variable that belongs to another application is not written to the settings; those with an
    // empty application name are.
    EXPECT_FALSE(Store.ValueExists(vars, "Theirs"));
    App.reset();
    TCADApplication& again = Start();
    ASSERT_EQ(again.AppStyles.DesignUnits.size(), 5u);
    EXPECT_DOUBLE_EQ(again.AppStyles.DesignUnits[4].KWU, 25.4);
    EXPECT_EQ(again.GetVar("MINE"), "1");
}

TEST_F(AppTest, AutoSaveTimerFollowsThePeriod) {
    struct Row {
        double period;
        std::uint32_t ms;
    };
    // The period is rounded to whole minutes, with halves going to the even number: 2.5 gives 2
    // minutes and 3.5 gives 4. The result is at least one minute, so 0.2 and 0 both give 60000 ms.
    for (const Row& r : {Row{2.5, 120000}, Row{3.5, 240000}, Row{5, 300000}, Row{0.2, 60000}, Row{0, 60000}}) {
        SCOPED_TRACE(r.period);
        Store.WriteBool(SettingsKey, "AUTOSAVE", true);
        Store.WriteFloat(SettingsKey, "BACKUPPERIOD", r.period);
        TCADApplication& app = Start();
        ASSERT_NE(app.AutoSaveTimer(), nullptr);
        EXPECT_TRUE(app.AutoSaveTimer()->Enabled());
        EXPECT_EQ(app.AutoSaveTimer()->Interval(), r.ms);
        App.reset();
    }
}

TEST_F(AppTest, AutoSaveBacksUpAndSavesAChangedDocument) {
    Store.WriteBool(SettingsKey, "AUTOSAVE", true);
    Store.WriteBool(SettingsKey, "BACKUPFILES", true);
    TCADApplication& app = Start();
    const std::string name = Dir.Path("files/Plan.QVDR");
    WriteDrawing(name, {{0, 0, 1, 0}});
    const std::int32_t id = app.OpenFile(name, false, false, false);
    TPLFile& f = *app.FileByID(id);
    auto e = Line(0, 0, 2, 2);
    f.RegisterElement(e);
    ASSERT_TRUE(f.isNeedSave());
    // The clock counts in days of local time, so the time of the last save is converted before
    // minutes are added as parts of 1440.
    const double saved = LocalDateTime(f.LastSave());
    const std::string backup = Dir.Path("files/Plan.~qvdr");

    // Four minutes is less than the default period of five, so this tick neither saves nor makes a
    // backup. The tick at six minutes does both.
    Clock.FNow = saved + 4.0 / 1440;
    app.AutoSaveTimerTick();
    EXPECT_TRUE(f.isNeedSave());
    EXPECT_FALSE(std::filesystem::exists(backup));

    Clock.FNow = saved + 6.0 / 1440;
    app.AutoSaveTimerTick();
    EXPECT_FALSE(f.isNeedSave());
    ASSERT_TRUE(std::filesystem::exists(backup));
    TPLFile old(ft3D);
    ASSERT_TRUE(old.LoadFromFile(backup, true, false));
    TPLFile now(ft3D);
    ASSERT_TRUE(now.LoadFromFile(name, true, false));
    EXPECT_EQ(now.Count(), old.Count() + 1);  // the backup is the file before this save
}

// A new document counts the auto-save period from its creation, by the application's clock.
TEST_F(AppTest, AutoSaveCountsFromTheCreationOfADocument) {
    Store.WriteBool(SettingsKey, "AUTOSAVE", true);
    TCADApplication& app = Start();
    Clock.FNow = EncodeDateTime({2026, 3, 1, 10, 0, 0, 0});
    const std::int32_t id = app.CreateFile(Dir.Path("files/New.qvdr"), ft3D, "", nullptr);
    TPLFile& f = *app.FileByID(id);
    // The tolerance of 1e-8 days is a little under a millisecond, so the creation time must come
    // from the manual clock and not from the system's.
    EXPECT_NEAR(LocalDateTime(f.LastSave()), Clock.FNow, 1e-8);
    auto e = Line(0, 0, 2, 2);
    f.RegisterElement(e);
    ASSERT_TRUE(f.isNeedSave());
    const double created = Clock.FNow;
    Clock.FNow = created + 4.0 / 1440;
    app.AutoSaveTimerTick();
    EXPECT_TRUE(f.isNeedSave());
    Clock.FNow = created + 6.0 / 1440;
    app.AutoSaveTimerTick();
    EXPECT_FALSE(f.isNeedSave());
}

TEST(BackupFileName, ReplacesOnlyTheFinalExtension) {
    struct Row {
        const char* name;
        const char* backup;  // "" for none
    };
    // The extension is matched in any letter case and written in lower case. A folder named
    // "old.qvdr" is left as it is, and a name that does not end in the drawing extension has no
    // backup name.
    for (const Row& r :
         {Row{"/d/a.qvdr", "/d/a.~qvdr"}, Row{"/d/X.QVDR", "/d/X.~qvdr"},
          Row{"/d/old.qvdr/b.qvdr", "/d/old.qvdr/b.~qvdr"}, Row{"/d/c.qvdr.txt", ""}, Row{"/d/cells.qvcl", ""}}) {
        SCOPED_TRACE(r.name);
        const auto b = TCADApplication::BackupFileName(r.name);
        EXPECT_EQ(b.value_or(""), r.backup);
    }
}

TEST(AppVariables, ReferencesAreExpanded) {
    TCFGVars vars;
    AddVar(vars, "A", "", "x$(b)y");
    AddVar(vars, "B", "", "1");
    AddVar(vars, "Loop1", "", "<$(loop2)>");
    AddVar(vars, "Loop2", "", "[$(LOOP1)]");
    AddVar(vars, "Self", "", "s$(self)");
    AddVar(vars, "Long", "", "$(B)" + std::string(6000, 'z'));
    struct Row {
        const char* text;
        std::string result;
    };
    // An unknown name expands to nothing, while a reference without a closing bracket stays as
    // text. A name that is already being expanded also stays as text: loop1 gives "<", then loop2
    // gives "[$(LOOP1)]", and there the cycle ends.
    for (const Row& r : {Row{"$(a)", "x1y"}, Row{"p$(nothing)q", "pq"}, Row{"open $( never", "open $( never"},
                         Row{"$(B)$(B)", "11"}, Row{"$(loop1)!", "<[$(LOOP1)]>!"}, Row{"$(self)", "s$(self)"}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(UpdateVar(vars, r.text), r.result);
    }
    // Text after a reference is cut at MaxVarTailLength. The value keeps the "1" from $(B) and
    // that many of the 6000 letters.
    EXPECT_EQ(GetVar(vars, "long").size(), 1u + MaxVarTailLength);
    // A name of 600 characters is too long to count as a reference, so the text is kept whole and
    // not dropped like an unknown name.
    EXPECT_EQ(UpdateVar(vars, "$(" + std::string(600, 'n') + ")"), "$(" + std::string(600, 'n') + ")");
}

TEST(AppVariables, AddRenameDelete) {
    TCFGVars vars;
    AddVar(vars, "One", "APP1", "1", true, true, false);
    AddVar(vars, "Two", "APP2", "2");
    AddVar(vars, "Three", "APP3", "3", true, false, true);
    // Matches "One" in any letter case and updates it in place: the value and application change,
    // while the first spelling and the read-only mark stay.
    AddVar(vars, "ONE", "APP9", "10");
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_EQ(vars[0].Name, "One");
    EXPECT_EQ(vars[0].Def, "10");
    EXPECT_EQ(vars[0].AppName, "APP9");
    EXPECT_TRUE(vars[0].ReadOnly);
    // The new name also finds the variable, since the two differ only in letter case; just the
    // spelling changes.
    RenameVar(vars, "tWo");
    EXPECT_EQ(vars[1].Name, "tWo");
    DeleteVar(vars, "two");
    ASSERT_EQ(vars.size(), 2u);
    // The entries after the deleted one move up, and each must bring all its fields along, not
    // only its name.
    EXPECT_EQ(vars[1].Name, "Three");
    EXPECT_EQ(vars[1].AppName, "APP3");
    EXPECT_TRUE(vars[1].notDeletable);
}

TEST(StringListText, DelimitedFormRoundTrips) {
    struct Row {
        std::vector<std::string> items;
        const char* text;
    };
    // Items that contain the delimiter or a quote are put in quotes, with inner quotes doubled. A
    // single empty item is written as a pair of quotes, while an empty item after another needs
    // only the delimiter.
    for (const Row& r : {Row{{"a", "b c"}, "a|b c"}, Row{{"x|y", "q\"t"}, "\"x|y\"|\"q\"\"t\""}, Row{{""}, "\"\""},
                         Row{{"a", ""}, "a|"}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(JoinDelimited(r.items, '|'), r.text);
        EXPECT_EQ(SplitDelimited(r.text, '|'), r.items);
    }
}

}  // namespace
}  // namespace cvp::test
