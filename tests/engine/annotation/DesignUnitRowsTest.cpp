// The design units window's state without widgets: the master and sub pair, the lists they are
// chosen from, the user's units and the checks of an edited one.
#include "engine/annotation/DesignUnitRows.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

class DesignUnitRowsTest : public ::testing::Test {
protected:
    void SetUp() override { rows.Build(stored, drawing); }
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        for (int r = 0; r < rows.Count(); ++r) v.push_back(rows.Row(r).Name);
        return v;
    }
    TDesignUnitsCollection stored{{"Миллиметры", "мм", 1},  {"Сантиметры", "см", 10}, {"Метры", "м", 1000},
                                  {"Километры", "км", 1e6}, {"Дюймы", "in", 25.4},    {"Футы", "ft", 304.8}};
    TDesignUnits drawing{{"Метры", "м", 1000}, {"Сантиметры", "см", 10}, 100};
    TDesignUnitRows rows;
};

TEST_F(DesignUnitRowsTest, TheUserUnitsFollowTheBuiltInOnesAndSubUnitsAreNeverLarger) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"Дюймы", "Футы"}));
    EXPECT_EQ(rows.MasterNames().size(), 6u);
    EXPECT_EQ(rows.SubNames(), (std::vector<std::string>{"Миллиметры", "Сантиметры", "Метры", "Дюймы", "Футы"}));
    EXPECT_EQ(rows.Focused(), -1);
    struct {
        int Master;
        const char* Sub;  // chosen after the master
        const char* ExpectMaster;
        const char* ExpectSub;
    } const cases[] = {
        {2, "Миллиметры", "Метры", "Миллиметры"},
        {2, "Метры", "Метры", "Метры"},
        // A master smaller than the sub unit makes the sub unit the master.
        {1, nullptr, "Сантиметры", "Сантиметры"},
        // From the fifth entry on, the rows: a user unit as master; a unit within the slack of
        // the master's size is no larger.
        {4, "Дюймы", "Дюймы", "Дюймы"},
        {5, "Дюймы", "Футы", "Дюймы"},
        // An unknown sub name keeps the sub unit.
        {5, "Ярды", "Футы", "Дюймы"},
    };
    for (const auto& k : cases) {
        rows.ChooseMaster(k.Master, stored);
        if (k.Sub) rows.ChooseSub(k.Sub, stored);
        EXPECT_EQ(rows.Master().Name, k.ExpectMaster) << k.Master;
        EXPECT_EQ(rows.Sub().Name, k.ExpectSub) << k.Master;
    }
    rows.ChooseMaster(1, stored);
    EXPECT_EQ(rows.SubNames(), (std::vector<std::string>{"Миллиметры", "Сантиметры"}));
    EXPECT_EQ(DesignUnitsRatioText(1, 1000000), "0.0000010");
    EXPECT_EQ(DesignUnitsRatioText(1000, 10), "100");
    EXPECT_EQ(DesignUnitsRatioText(1, 0), "0.0000000");
}

TEST_F(DesignUnitRowsTest, AnEditedUnitNeedsAFreeNameAndAPositiveSize) {
    // Nothing focused: nothing can be applied.
    rows.EditSize(5);
    EXPECT_FALSE(rows.CanApply());
    EXPECT_FALSE(rows.Apply("Ярды", "yd", 914.4));
    rows.Focus(0);
    struct {
        const char* Name;
        double Size;
        bool Taken, CanApply;
    } const edits[] = {
        {"Футы", 25.4, true, false},   // another row's name
        {"Дюймы", 25.4, false, true},  // its own
        {"Ярды", 914.4, false, true}, {"", 1, false, false}, {"Ярды", 0, false, false}, {"Ярды", -1, false, false},
    };
    for (const auto& e : edits) {
        rows.EditName(e.Name, e.Size);
        EXPECT_EQ(rows.NameTaken(), e.Taken) << e.Name << " " << e.Size;
        EXPECT_EQ(rows.CanApply(), e.CanApply) << e.Name << " " << e.Size;
    }
    // A taken name stays refused whatever the size or the symbol.
    rows.EditName("Футы", 25.4);
    rows.EditSize(30);
    EXPECT_FALSE(rows.CanApply());
    EXPECT_FALSE(rows.Apply("Футы", "ft", 30));
    EXPECT_EQ(rows.Row(0).Name, "Дюймы");
    // A size of 0 is never stored.
    rows.EditName("Ярды", 0);
    EXPECT_FALSE(rows.Apply("Ярды", "yd", 0));
    EXPECT_EQ(rows.Row(0).KWU, 25.4);
    rows.EditName("Ярды", 914.4);
    EXPECT_TRUE(rows.Apply("Ярды", "yd", 914.4));
    EXPECT_EQ(rows.Row(0).Name, "Ярды");
    EXPECT_EQ(rows.Row(0).ShortName, "yd");
    EXPECT_EQ(rows.Row(0).KWU, 914.4);
    EXPECT_FALSE(rows.CanApply());
    // Focusing another row clears the checks.
    rows.EditName("Футы", 1);
    rows.Focus(1);
    EXPECT_FALSE(rows.NameTaken());
    EXPECT_FALSE(rows.CanApply());
    // Nothing reached the application's list.
    EXPECT_EQ(stored[4].Name, "Дюймы");
    EXPECT_EQ(rows.Units(stored)[4].Name, "Ярды");
}

TEST_F(DesignUnitRowsTest, NewUnitsAreOfferedByBothListsAndDeleteTakesTheFocusedOneOut) {
    rows.Add("ЕдиницаИзмерения", "еи");
    rows.Add("ЕдиницаИзмерения", "еи");
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_EQ(rows.Row(3).Name, "ЕдиницаИзмерения2");
    EXPECT_EQ(rows.Row(3).ShortName, "еи2");
    EXPECT_EQ(rows.Row(3).KWU, 1);
    EXPECT_EQ(rows.Focused(), 3);
    EXPECT_EQ(rows.MasterNames().back(), "ЕдиницаИзмерения2");
    EXPECT_EQ(rows.SubNames().back(), "ЕдиницаИзмерения2");
    // Deleting the first new one frees its number and focuses the row below it.
    rows.Focus(2);
    rows.Delete();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Дюймы", "Футы", "ЕдиницаИзмерения2"}));
    EXPECT_EQ(rows.Focused(), 2);
    EXPECT_EQ(rows.MasterNames().size(), 7u);
    EXPECT_EQ(std::count(rows.SubNames().begin(), rows.SubNames().end(), "ЕдиницаИзмерения1"), 0);
    rows.Add("ЕдиницаИзмерения", "еи");
    EXPECT_EQ(rows.Row(3).Name, "ЕдиницаИзмерения1");
    // The last row deleted: the one above is focused; the applied list keeps the built-in units.
    rows.Delete();
    EXPECT_EQ(rows.Focused(), 2);
    const TDesignUnitsCollection units = rows.Units(stored);
    ASSERT_EQ(units.size(), 7u);
    EXPECT_EQ(units[3].Name, "Километры");
    EXPECT_EQ(units[6].Name, "ЕдиницаИзмерения2");
    for (int i = 0; i < 3; ++i) {
        rows.Focus(0);
        rows.Delete();
    }
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.Focused(), -1);
    EXPECT_EQ(rows.MasterNames().size(), 4u);
    EXPECT_EQ(rows.Units(stored).size(), 4u);
}

}  // namespace
}  // namespace cvp
