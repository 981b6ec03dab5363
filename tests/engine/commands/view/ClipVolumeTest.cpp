// The clip volume defined by points, moved and resized by its grips, selected from an element, and
// its panel: switches, numbers with their corrections, and boxes saved by name.
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/view/ClipVolumeCommands.h"
#include "engine/commands/view/FormClipVolumes.h"
#include "engine/elements/PLHandle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

namespace cvp::test {
namespace {

// Drives the clip volume through the entry points a user has (key-ins, data points, resets, grips
// and the panel model) and reads the result back from App->ClipVolume. SetUp registers the
// commands and keys in the manager before anything else, because the panel exists for the tests
// only after that key-in. Panel() and Data() return references to the live objects, so a check
// reads the state left by the last action. Boxes saved by name land in Store under the ClipPlanes
// key, where the later tests read, damage and delete them.
class ClipVolumeTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterClipVolumeCommands(app().CommandManager());
        KeyIn("ClipVolumeManager");
        // A fatal failure in SetUp keeps the test body from running, which is why Panel() can
        // dereference the form without a check of its own.
        ASSERT_NE(ClipVolumesForm(), nullptr);
    }
    TClipVolumesForm& Panel() { return *ClipVolumesForm(); }
    const TClipVolumeData& Data() { return App->ClipVolume.Data(); }
    // The box is compared by its centre and full extents, not by corners or half sizes: a range
    // from 0 to 4 along x is centre 2 and length 4.
    void ExpectBox(const TVector3D& centre, double l, double w, double h) {
        EXPECT_NEAR(Data().Origin.x, centre.x, 1e-6);
        EXPECT_NEAR(Data().Origin.y, centre.y, 1e-6);
        EXPECT_NEAR(Data().Origin.z, centre.z, 1e-6);
        EXPECT_NEAR(Data().FLength, l, 1e-6);
        EXPECT_NEAR(Data().FWidth, w, 1e-6);
        EXPECT_NEAR(Data().FHeight, h, 1e-6);
    }
    // The box's grip of that kind (and face index), as the aux layer hands it to the grip launch.
    void DragGrip(THandleType kind, std::int32_t index, const TVector3D& to) {
        // A failed ASSERT inside TakeGrip returns from TakeGrip only. This wrapper stops DragGrip
        // as well, so no data point is sent when no grip was taken.
        ASSERT_NO_FATAL_FAILURE(TakeGrip(kind, index));
        DataPoint(to);
    }
    void TakeGrip(THandleType kind, std::int32_t index) {
        std::vector<std::unique_ptr<TPLHandle>> grips;
        // The vector owns the handles and h below is a plain pointer into it, so the handle is
        // gone once TakeGrip returns. The data point that ends the drag comes later, so the
        // command has to take what it needs from the handle during HLP.
        App->ClipVolume.ClipSlab().GetHandles(grips);
        TPLHandle* h = nullptr;
        // A negative index matches a grip of the kind whatever its number. The loop does not stop
        // at a match, so the last matching grip is used.
        for (auto& g : grips)
            if (g->HandleType() == kind && (index < 0 || g->HIndex() == index)) h = g.get();
        ASSERT_NE(h, nullptr);
        TCommandDef* cd = App->CommandManager().GetCommandDefByName("Define ClipVolume");
        ASSERT_NE(cd, nullptr);
        // The grip launch is called directly with the handle's own origin as the point, so the
        // drag starts exactly where the grip stands.
        cd->HLP(*cd, h, smNone, h->Origin());
        ASSERT_NE(Running("Define ClipVolume"), nullptr);
    }
};

TEST_F(ClipVolumeTest, TwoPointsGiveTheAxisAlignedBox) {
    Panel().ClickFrom2Points();
    EXPECT_EQ(Panel().DownButton(), TClipVolumesForm::tagFrom2Points);
    ASSERT_NE(Running("Define ClipVolume"), nullptr);
    EXPECT_FALSE(Panel().ParametersEnabled());
    // The larger corner comes first on purpose: (4,3,2) then (0,0,0) must still give positive
    // extents 4, 3, 2 and the centre (2, 1.5, 1), so the order of the corners does not matter.
    DataPoint({4, 3, 2});
    EXPECT_EQ(Prompt(), "Укажите размеры объёма отсечения");
    DataPoint({0, 0, 0});
    ExpectBox({2, 1.5, 1}, 4, 3, 2);
    EXPECT_EQ(Running("Define ClipVolume"), nullptr);
    EXPECT_EQ(App->CommandManager().GetCursor(), 0) << "the points cursor goes with the command";
    EXPECT_EQ(Panel().DownButton(), 0) << "the change of the data releases the buttons";
    EXPECT_TRUE(Panel().ParametersEnabled());
    EXPECT_NEAR(Panel().Shown(TClipVolumesForm::pLength), 4, 1e-9);
}

TEST_F(ClipVolumeTest, FourPointsTakeLengthWidthAndHeight) {
    struct Case {
        double height;
        double centreZ;
    };
    // The sign of the height only chooses the side of the base: -2 puts the box below it, with the
    // centre at z = -1, while the stored height stays 2.
    for (const Case c : {Case{2, 1}, Case{-2, -1}}) {
        KeyIn("Define ClipVolume From4Points");
        DataPoint({0, 0, 0});
        EXPECT_EQ(Prompt(), "Укажите длину");
        DataPoint({0.00001, 0, 0});  // within the tolerance: ignored
        EXPECT_EQ(Prompt(), "Укажите длину");
        DataPoint({4, 0, 0});
        EXPECT_EQ(Prompt(), "Укажите ширину");
        // The length already runs along x from 0 to 4, so only the distance of 3 from that line
        // counts as width; the 2 along x has no effect on the box.
        DataPoint({2, 3, 0});
        EXPECT_EQ(Prompt(), "Укажите высоту");
        App->Listener().BreakAcceptDataPointEvent = false;
        // Only the part at right angles to the base counts: from (1, 1, 2) the height is 2, not
        // the distance to the first point.
        DataPoint({1, 1, c.height});
        ExpectBox({2, 1.5, c.centreZ}, 4, 3, 2);
        EXPECT_EQ(Running("Define ClipVolume"), nullptr);
        EXPECT_EQ(App->CommandManager().GetCursor(), 0);
    }
}

TEST_F(ClipVolumeTest, ResetDropsThePointsThenEndsTheDefinition) {
    KeyIn("Define ClipVolume From2Points");
    DataPoint({1, 1, 1});
    // With a point taken, a reset goes back to the first prompt and the command keeps running.
    // Only the next reset, with no point left to drop, ends it.
    ResetClick();
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    auto* def = RunningAs<TDefineClipVolumeCommand>("Define ClipVolume");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->PointsTaken(), 0);
    ResetClick();
    EXPECT_EQ(Running("Define ClipVolume"), nullptr);
    EXPECT_EQ(App->CommandManager().GetCursor(), 0) << "every cursor pushed is popped";

    KeyIn("Define ClipVolume");  // no mode word: nothing starts
    EXPECT_EQ(Running("Define ClipVolume"), nullptr);
}

TEST_F(ClipVolumeTest, TheBoxIsMovedAndResizedByItsGrips) {
    // The range is the low corner followed by the high corner, so this box has its centre at (2,
    // 1, 1) and measures 4 by 2 by 2.
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    // The position grip carries the centre to the data point and leaves the three extents alone.
    DragGrip(htClipVolumePosition, -1, {10, 10, 1});
    ExpectBox({10, 10, 1}, 4, 2, 2);
    EXPECT_TRUE(App->ClipVolume.ClipSlab().IsSelected) << "the box ends with its grips";
    EXPECT_FALSE(App->Handles.empty());
    EXPECT_EQ(Running("Define ClipVolume"), nullptr);

    // The face on the positive side across the length: dragged out by 3.
    DragGrip(htPlanePosition, 1, {15, 10, 1});
    ExpectBox({11.5, 10, 1}, 7, 2, 2);
    // Dragged past the opposite face: the extent stays at 0.
    DragGrip(htPlanePosition, 1, {0, 10, 1});
    EXPECT_NEAR(Data().FLength, 0, 1e-9);
}

TEST_F(ClipVolumeTest, AResetInAnEditingModeRestoresTheStartingBox) {
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    KeyIn("Define ClipVolume Size");
    ASSERT_NE(Running("Define ClipVolume"), nullptr);
    DataPoint({30, 30, 30});  // no mode: nothing changes
    ExpectBox({2, 1, 1}, 4, 2, 2);
    ResetClick();
    EXPECT_EQ(Running("Define ClipVolume"), nullptr);
    ExpectBox({2, 1, 1}, 4, 2, 2);
    EXPECT_TRUE(App->ClipVolume.Defined);
}

// A running definition started again takes only its new mode: a face drag keyed over with "Size"
// moves no face, and "По двум точкам" pressed again drops the point taken.
TEST_F(ClipVolumeTest, ARestartedDefinitionKeepsOnlyItsNewMode) {
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    // The grip is taken but no data point follows, so the face drag is still pending when the
    // key-in restarts the command. Had it survived, the point at x = 30 would stretch the length
    // from 4 to 30.
    ASSERT_NO_FATAL_FAILURE(TakeGrip(htPlanePosition, 1));
    KeyIn("Define ClipVolume Size");
    DataPoint({30, 1, 1});
    ExpectBox({2, 1, 1}, 4, 2, 2);
    ResetClick();
    EXPECT_EQ(Running("Define ClipVolume"), nullptr);
    ExpectBox({2, 1, 1}, 4, 2, 2);

    Panel().ClickFrom2Points();
    DataPoint({1, 1, 1});
    Panel().ClickFrom2Points();
    auto* def = RunningAs<TDefineClipVolumeCommand>("Define ClipVolume");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->PointsTaken(), 0) << "the point taken is dropped";
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    // Had (1, 1, 1) been kept, this point would already complete a box of 4 by 5 by 6. As it was
    // dropped, two more points are needed, and giving the same one twice is accepted as a box
    // without extent.
    DataPoint({5, 6, 7});
    DataPoint({5, 6, 7});
    ExpectBox({5, 6, 7}, 0, 0, 0);
    EXPECT_EQ(Running("Define ClipVolume"), nullptr);
    EXPECT_EQ(App->CommandManager().GetCursor(), 0) << "every cursor pushed is popped";
}

TEST_F(ClipVolumeTest, SelectClipElementTakesThePickedElementsRange) {
    AddLine({1, 2, 0}, {5, 8, 0});
    Panel().ClickFromElement();  // nothing selected: the picker starts
    ASSERT_NE(Running("Select ClipElement"), nullptr);
    // (3, 5, 0) is the middle of the line, so the point lies on the element. Its range, 1 to 5 by
    // 2 to 8, gives 4 by 6 around that same centre, and a flat line gives height 0.
    DataPoint({3, 5, 0});
    DataPoint({3, 5, 0});
    ExpectBox({3, 5, 0}, 4, 6, 0);
    ResetClick();
    ResetClick();
    EXPECT_EQ(Running("Select ClipElement"), nullptr);
    EXPECT_TRUE(Panel().ParametersEnabled());
}

TEST_F(ClipVolumeTest, SwitchesReachTheClipVolume) {
    Panel().SetClipModel(true);
    Panel().SetShowVolume(true);
    EXPECT_TRUE(App->ClipVolume.ClipElements);
    EXPECT_TRUE(App->ClipVolume.DrawBox);
    EXPECT_TRUE(ElementsLayer->UsesClip());
    // The selection is set by hand so that hiding the box has something to clear.
    App->ClipVolume.ClipSlab().IsSelected = true;
    Panel().SetShowVolume(false);
    EXPECT_FALSE(App->ClipVolume.ClipSlab().IsSelected) << "hiding the box drops its grips";
    Panel().SetClipActive(false);
    EXPECT_FALSE(App->ClipVolume.Active);
    EXPECT_FALSE(Panel().ParametersPanelEnabled());
}

TEST_F(ClipVolumeTest, TypedNumbersAreCorrectedInTheEdit) {
    struct Case {
        TClipVolumesForm::TParam param;
        // The edit and the clip volume can hold different numbers. 370 becomes 10 and -90 becomes
        // 270 in both, but a full turn typed as 360 stays in the edit while 0 is stored, and
        // 359.99995 is close enough to a full turn to be stored as 0 too. A negative length is
        // raised to 0.01, whereas a centre coordinate may be negative.
        double typed, shown, kept;
    };
    const Case cases[] = {
        {TClipVolumesForm::pAngleX, 370, 10, 10},    {TClipVolumesForm::pAngleY, -90, 270, 270},
        {TClipVolumesForm::pAngleZ, 360, 360, 0},    {TClipVolumesForm::pAngleZ, 359.99995, 359.99995, 0},
        {TClipVolumesForm::pLength, -5, 0.01, 0.01}, {TClipVolumesForm::pCx, -5, -5, -5},
    };
    for (const Case& c : cases) {
        Panel().EditValue(c.param, c.typed);
        EXPECT_NEAR(Panel().Shown(c.param), c.shown, 1e-6) << c.typed;
        const TClipVolumeData& d = Data();
        // The parameter is used as an index here, so this order has to follow TParam: centre,
        // extents, then angles. Reordering one without the other would compare the wrong numbers.
        const double stored[] = {d.Origin.x, d.Origin.y, d.Origin.z, d.FLength, d.FWidth, d.FHeight, d.ax, d.ay, d.az};
        EXPECT_NEAR(stored[c.param], c.kept, 1e-6) << c.typed << ": the clip volume takes the number";
    }
}

TEST_F(ClipVolumeTest, BoxesAreSavedLoadedAndDeletedByName) {
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    Panel().NameChanged("Room 1");
    EXPECT_TRUE(Panel().AddEnabled());
    Panel().ClickNew();
    const std::string key = std::string(AppKey) + "\\ClipPlanes\\Room 1";
    ASSERT_TRUE(Store.KeyExists(key));
    // Each number is kept as the 8 bytes of a double, which is the size the loading code insists
    // on.
    EXPECT_EQ(Store.ReadBinary(key, "l").size(), 8u);
    EXPECT_NEAR(Store.ReadFloat(key, "ox"), 2, 1e-12);
    EXPECT_EQ(Panel().Names(), (std::vector<std::string>{"Room 1"}));

    Panel().EditValue(TClipVolumesForm::pCx, 2.00000001);
    EXPECT_FALSE(Panel().Modified()) << "a change within 1e-7 is none";
    Panel().EditValue(TClipVolumesForm::pCx, 7);
    EXPECT_TRUE(Panel().Modified());
    EXPECT_TRUE(Panel().SaveEnabled());
    // An edited number reaches the clip volume at once; Modified and SaveEnabled concern only the
    // difference from the stored box.
    EXPECT_NEAR(Data().Origin.x, 7, 1e-12);

    Panel().NameChosen("Room 1");  // loaded back: the clip volume takes it
    EXPECT_NEAR(Data().Origin.x, 2, 1e-12);
    EXPECT_NEAR(Panel().Shown(TClipVolumesForm::pCx), 2, 1e-12);

    // The answer is queued before the click because the question is asked, and answered, inside
    // ClickDelete.
    Ui.Answers.push_back(TMessageAnswer::No);
    Panel().ClickDelete();
    EXPECT_TRUE(Store.KeyExists(key)) << "anything but yes keeps the box";
    Ui.Answers.push_back(TMessageAnswer::Yes);
    Panel().ClickDelete();
    EXPECT_FALSE(Store.KeyExists(key));
    EXPECT_NE(Ui.Messages.back().Text.find("\"Room 1\"?"), std::string::npos);
    EXPECT_TRUE(Panel().Names().empty());
}

TEST_F(ClipVolumeTest, ADamagedBoxIsRefusedAndTheVolumeKept) {
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    Panel().NameChanged("Room 1");
    Panel().ClickNew();
    const std::string key = std::string(AppKey) + "\\ClipPlanes\\Room 1";
    const std::vector<std::uint8_t> good = Store.ReadBinary(key, "l");
    // Turns a double into its 8 bytes, lowest byte first, so the NaN and infinity cases have a
    // valid size and can be refused only for their content.
    auto bits = [](double v) {
        std::vector<std::uint8_t> b(8);
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        // The damage is a callable rather than a step done in the table, because it has to run
        // after the sound box has been written again in each round.
        std::function<void()> damage;
        const char* why;
    };
    const Case cases[] = {
        {"short",
         [&] {
             Store.WriteBinary(key, "l", {1, 2, 3, 4});
         },
         "\"l\" занимает 4 байта вместо 8"},
        {"long", [&] { Store.WriteBinary(key, "l", std::vector<std::uint8_t>(9, 0)); }, "\"l\" занимает 9 байт"},
        {"nan", [&] { Store.WriteBinary(key, "ay", bits(std::nan(""))); }, "\"ay\" не является конечным"},
        {"inf", [&] { Store.WriteBinary(key, "oz", bits(-INFINITY)); }, "\"oz\" не является конечным"},
        {"text", [&] { Store.WriteString(key, "w", "wide"); }, "\"w\" не двоичное"},
        {"missing", [&] { Store.DeleteValue(key, "h"); }, "нет значения \"h\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saving under a name already in Store overwrites it, so the damage of one case does not
        // reach the next.
        Panel().ClickNew();  // the sound box again
        c.damage();
        // In the first round the stored centre is at 2 and the volume now at 7, so a load that
        // took some numbers before refusing the box would show.
        Panel().EditValue(TClipVolumesForm::pCx, 7);
        Ui.Messages.clear();
        Panel().NameChosen("Room 1");
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Error);
        EXPECT_NE(Ui.Messages[0].Text.find("\"Room 1\""), std::string::npos) << Ui.Messages[0].Text;
        EXPECT_NE(Ui.Messages[0].Text.find(c.why), std::string::npos) << Ui.Messages[0].Text;
        EXPECT_NEAR(Data().Origin.x, 7, 1e-12) << "the volume keeps what it had";
        // The NaN and infinity cases damage exactly these two values, ay and oz.
        EXPECT_TRUE(std::isfinite(Data().ay) && std::isfinite(Data().Origin.z));
        EXPECT_NEAR(Data().FLength, 4, 1e-12);
    }
    // The last case removes only "h", so "l" must be back to its first bytes after the rewriting.
    EXPECT_EQ(Store.ReadBinary(key, "l"), good);
}

TEST_F(ClipVolumeTest, ANameCannotReachOtherSettings) {
    // This key lies beside ClipPlanes, where the name "..\Settings" would lead if it were joined
    // to the path unchecked.
    Store.WriteString(std::string(AppKey) + "\\Settings", "LastFileDir", "/home");
    for (const char* name : {"..\\Settings", "a/b", "..", ""}) {
        Panel().NameChanged(name);
        EXPECT_FALSE(Panel().AddEnabled()) << name;
        // Called although the button is disabled: the refusal has to hold in the action itself,
        // not only in the state of the button.
        Panel().ClickNew();
        EXPECT_FALSE(Panel().LoadVolumeData(name)) << name;
    }
    EXPECT_EQ(Store.ReadString(std::string(AppKey) + "\\Settings", "LastFileDir"), "/home");
    EXPECT_FALSE(Store.KeyExists(std::string(AppKey) + "\\Settings\\ox"));
    EXPECT_TRUE(Store.SubKeyNames(std::string(AppKey) + "\\ClipPlanes").empty());
}

}  // namespace
}  // namespace cvp::test
