// Per-object colours and their file "TavColors.ini"; the HSL conversion behind the random colours.
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.Util.ColorManager.h"
#include "infosystem/uQsObject.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace cvp::test {
namespace {

// The guid also serves as the name. The wrapper points to obj and is declared after it, so it is
// destroyed first and never outlives the object it wraps.
struct TempObject {
    explicit TempObject(const std::string& guid) {
        TQsObjectArgs args;
        args.Id = guid;
        args.Name = guid;
        args.AsTempObject = true;
        obj = TQsObject::CreateTemp(TQsObjectClass::Of<TQsObject>(), args);
        wrapper = std::make_unique<TCvPObject>(obj.get());
    }
    std::unique_ptr<TQsObject> obj;
    std::unique_ptr<TCvPObject> wrapper;
};

const std::string kA = "0a1b2c3d-0000-4000-8000-00000000000a";
const std::string kB = "0a1b2c3d-0000-4000-8000-00000000000b";

TEST(ColorConversion, HslAndWindowsColours) {
    struct Case {
        double h, s, l;
        TAlphaColor expected;
    };
    // Hue is a fraction of the full circle: 0 is red, a third green, two thirds blue. With
    // saturation 0 the hue has no effect, and lightness 0 is black whatever the rest. Half
    // lightness gives 127.5, which is rounded up to 128, or 0x80.
    for (const Case& c :
         {Case{0, 1, 0.5, 0xFFFF0000}, Case{1.0 / 3, 1, 0.5, 0xFF00FF00}, Case{2.0 / 3, 1, 0.5, 0xFF0000FF},
          Case{0.5, 0, 0.5, 0xFF808080}, Case{0, 0, 1, 0xFFFFFFFF}, Case{0.1, 0.5, 0, 0xFF000000}})
        EXPECT_EQ(HSLToAlphaColor(c.h, c.s, c.l), c.expected) << c.h << " " << c.s << " " << c.l;
    // A Windows colour has red in the lowest byte, so 11 22 33 turns into 33 22 11. Alpha is lost
    // on the way, and the way back sets it to FF.
    EXPECT_EQ(AlphaColorToColor(0xFF112233), 0x00332211);
    EXPECT_EQ(ColorToAlphaColor(0x00332211), 0xFF112233u);
    TColorManager manager;
    EXPECT_EQ(manager.Colors(scEngineerSystems), 15128749);
    EXPECT_EQ(manager.Colors(scEngineerSystems), AlphaColorToColor(0xFFADD8E6)) << "red 173, green 216, blue 230";
}

TEST(ColorCategory, OneRecordPerObjectOpaqueRandomColours) {
    TempObject a(kA), b(kB);
    TColorManager manager;
    TColorCategory& tree = manager.Category(cckProjectTree);
    // The first Get for an object makes its record with a random colour. Later calls return the
    // same record, so an object keeps its colour.
    PUColor first = tree.Get(*a.wrapper);
    EXPECT_EQ(tree.Get(*a.wrapper), first);
    EXPECT_EQ(first->Value >> 24, 0xFFu);
    const TAlphaColor kept = first->Value;
    EXPECT_EQ(tree.Get(*a.wrapper)->Value, kept);
    tree.Update(*a.wrapper, 0xFF010203);
    EXPECT_EQ(first->Value, 0xFF010203u) << "the record callers hold changes";
    // Update works without an earlier Get, and the given alpha is kept: only the random colours
    // are forced to be opaque.
    tree.Update(*b.wrapper, 0x80FFFFFF);
    EXPECT_EQ(tree.Get(*b.wrapper)->Value, 0x80FFFFFFu);
    EXPECT_NE(&manager.Category(cckWasteFlow), &tree);
}

TEST(ColorCategory, FileRoundTripKeepsOtherKeysAndReadsBadValuesAsWhite) {
    TempDir dir;
    const std::string file = (dir / "TavColors.ini").string();
    {
        TMemIniFile ini(file);
        // Colours are stored as signed decimal numbers: -16711936 is 0xFF00FF00 read as a signed
        // 32-bit value, the opaque green expected below.
        ini.WriteString("TProjectTreeColorCategory", "stale", "-16711936");
        ini.WriteString("TProjectTreeColorCategory", "bad", "not a number");
        ini.WriteString("TProjectTreeColorCategory", "wide", "8589934593");  // low 32 bits: 1
        // The entries have to be on disk before the manager reads the file by its name.
        ini.UpdateFile();
    }
    TempObject a(kA);
    {
        TColorManager manager;
        manager.LoadFromFile(file);
        TColorCategory& tree = manager.Category(cckProjectTree);
        // The keys in the file are object guids, so a temporary object with the guid "bad" picks
        // up the entry of that name.
        TempObject bad("bad"), wide("wide"), stale("stale");
        // An entry that cannot be read gives opaque white, not a random colour as a missing entry
        // would.
        EXPECT_EQ(tree.Get(*bad.wrapper)->Value, 0xFFFFFFFFu);
        EXPECT_EQ(tree.Get(*wide.wrapper)->Value, 1u);
        EXPECT_EQ(tree.Get(*stale.wrapper)->Value, 0xFF00FF00u);
        tree.Update(*a.wrapper, 0xFF123456);
        // The same object gets a different colour in each category, so the checks after loading
        // would notice if the two sections were mixed up.
        manager.Category(cckWasteFlow).Update(*a.wrapper, 0xFF654321);
        manager.SetColors(scEngineerSystems, 0);
        manager.SaveToFile(file);
    }
    TMemIniFile saved(file);
    // The value is written signed: 0xFF123456 becomes -15584170.
    EXPECT_EQ(saved.ReadString("TProjectTreeColorCategory", kA, ""), std::to_string(static_cast<int32_t>(0xFF123456)));
    EXPECT_EQ(saved.ReadString("TColorCategory", kA, ""), std::to_string(static_cast<int32_t>(0xFF654321)));
    TColorManager next;
    next.LoadFromFile(file);
    EXPECT_EQ(next.Category(cckProjectTree).Get(*a.wrapper)->Value, 0xFF123456u);
    EXPECT_EQ(next.Category(cckWasteFlow).Get(*a.wrapper)->Value, 0xFF654321u);
    EXPECT_EQ(next.Colors(scEngineerSystems), 15128749) << "the special colour is not stored";

    TColorManager missing;
    // Loading from a file that does not exist is no error. The categories start empty and hand out
    // random opaque colours.
    missing.LoadFromFile((dir / "none.ini").string());
    TempObject fresh(kB);
    EXPECT_EQ(missing.Category(cckWasteFlow).Get(*fresh.wrapper)->Value >> 24, 0xFFu);
}

TEST(ColorCategory, ASaveWithoutAChangeLeavesTheFileAlone) {
    TempDir dir;
    const std::string file = (dir / "TavColors.ini").string();
    TempObject a(kA), b(kB);
    TColorManager manager;
    manager.Category(cckProjectTree).Update(*a.wrapper, 0xFF123456);
    manager.Category(cckWasteFlow).Update(*b.wrapper, 0xFF654321);
    manager.SaveToFile(file);
    // Sets the file's time back by an hour, so a rewrite shows even where the file system keeps
    // coarse times.
    const auto before = std::filesystem::last_write_time(file) - std::chrono::hours(1);
    std::filesystem::last_write_time(file, before);
    manager.SaveToFile(file);
    EXPECT_EQ(std::filesystem::last_write_time(file), before) << "nothing changed, nothing written";
    // A change in either category is written, with the other category's section kept.
    for (TColorCategoryKind kind : {cckProjectTree, cckWasteFlow}) {
        // The colour depends on the category, so each round writes a value of its own and cannot
        // pass on what the round before left.
        manager.Category(kind).Update(*a.wrapper, 0xFF000000u + kind + 1);
        manager.SaveToFile(file);
        EXPECT_NE(std::filesystem::last_write_time(file), before) << kind;
        // Puts the old time back, so that the next round again starts from a file that looks
        // untouched.
        std::filesystem::last_write_time(file, before);
        TColorManager next;
        next.LoadFromFile(file);
        EXPECT_EQ(next.Category(kind).Get(*a.wrapper)->Value, 0xFF000000u + kind + 1) << kind;
        // In the first round only the project tree has changed, so this shows that saving one
        // category does not lose the other.
        EXPECT_EQ(next.Category(cckWasteFlow).Get(*b.wrapper)->Value, 0xFF654321u) << kind;
    }
}

}
}
