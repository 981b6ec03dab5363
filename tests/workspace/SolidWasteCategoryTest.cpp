// The solid-waste category rules over a small handbook held in memory: radioactive or not by the
// ratios to the solid-waste limits or by the sums per kind, the radioactive category by the
// handbook's upper bounds, the two other categories by the limits for unrestricted use.
#include "workspace/uFacilitySolidWasteCategory.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace cvp::test {
namespace {

using TCategory = TSolidWasteCategoryFinder::TCategory;
using TCategories = TSolidWasteCategoryFinder::TCategories;
const auto SortedCategories = &TSolidWasteCategoryFinder::SortedCategories;

// Objects of the fake are handles the rules never look into.
class FakeData final : public ISolidWasteData {
public:
    struct Obj {
        std::string Name;
        std::map<std::string, std::optional<double>> Numbers;  // none: Null
        std::map<std::string, TQsObject*> Links;
        std::map<std::string, std::vector<TQsObject*>> Collections;
        std::string Key;
    };

    TQsObject* Make(const std::string& name, const std::string& key = "") {
        FObjects.push_back({name, {}, {}, {}, key});
        auto* h = reinterpret_cast<TQsObject*>(&FObjects.back());
        if (!key.empty()) FKeys[key] = h;
        return h;
    }
    Obj& Of(TQsObject* h) { return *reinterpret_cast<Obj*>(h); }

    std::string Caption(TQsObject* obj) override { return obj ? Of(obj).Name : "[nil]"; }
    std::optional<double> Number(TQsObject* obj, const char* att) override {
        if (!obj) return std::nullopt;
        auto it = Of(obj).Numbers.find(att);
        return it == Of(obj).Numbers.end() ? std::nullopt : it->second;
    }
    TQsObject* Link(TQsObject* obj, const char* att) override {
        if (!obj) return nullptr;
        auto it = Of(obj).Links.find(att);
        return it == Of(obj).Links.end() ? nullptr : it->second;
    }
    std::vector<TQsObject*> Collection(TQsObject* obj, const char* att) override {
        if (!obj) return {};
        auto it = Of(obj).Collections.find(att);
        return it == Of(obj).Collections.end() ? std::vector<TQsObject*>{} : it->second;
    }
    TQsObject* Object(const char* key) override {
        auto it = FKeys.find(key);
        if (it == FKeys.end()) throw std::runtime_error(std::string("no object ") + key);
        return it->second;
    }
    bool IsObject(TQsObject* obj, const char* key) override { return obj && Of(obj).Key == key; }
    TQsObject* Room(TQsObject* element) override { return Link(element, "site"); }
    TQsObject* RoomRO(TQsObject* room) override { return Link(room, "RoomRO"); }
    const TCategories& Categories() override { return Table; }

    TCategories Table;

private:
    std::deque<Obj> FObjects;
    std::map<std::string, TQsObject*> FKeys;
};

struct Nuclide {
    const char* name;
    const char* kind;  // object key of its kind, or "" for none
    std::optional<double> limSolid, limUnlimited;
    double percent;
};

class SolidWasteCategoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* k : {"oNuclideTritium", "oNuclide", "oNuclideAlpha", "oNuclideBeta"}) D.Make(k, k);
        SEZ = D.Make("СЭЗ", "oOIAECategorySEZ");
        FreeUse = D.Make("Свободное использование", "oOIAECategoryFreeUse");
        Element = D.Make("Насос");
        Room = D.Make("Помещение");
        RO = D.Make("РО помещения");
        D.Of(Element).Links["site"] = Room;
        D.Of(Room).Links["RoomRO"] = RO;
    }
    // The element of total activity k with a vector of the nuclides on its room.
    void Vector(double k, const std::vector<Nuclide>& nuclides, const char* link = "nuclideVector") {
        D.Of(Element).Numbers["calculatedSpecificActivity"] = k;
        TQsObject* vector = D.Make("Вектор");
        D.Of(RO).Links[link] = vector;
        for (const Nuclide& n : nuclides) {
            TQsObject* nuc = D.Make(n.name);
            if (*n.kind) D.Of(nuc).Links["kindRadionuclide"] = D.Object(n.kind);
            D.Of(nuc).Numbers["limActivitySolid"] = n.limSolid;
            D.Of(nuc).Numbers["limUnlimitedActivity"] = n.limUnlimited;
            TQsObject* item = D.Make(std::string("доля ") + n.name);
            D.Of(item).Links["radionuclide"] = nuc;
            D.Of(item).Numbers["activityContributionPercentage"] = n.percent;
            D.Of(vector).Collections["isotopicCompositionElements"].push_back(item);
        }
    }
    TCategory Category(const char* name, std::vector<std::pair<const char*, std::pair<double, double>>> limits) {
        TCategory c;
        c.Category = D.Make(name);
        for (auto& [kind, bounds] : limits) c.Limits.push_back({D.Object(kind), bounds.first, bounds.second});
        return c;
    }
    std::pair<TQsObject*, TQsObject*> Run() {
        TQsObject* category = Element;  // overwritten: both results start null
        TQsObject* nuclide = Element;
        TSolidWasteCategoryFinder::Calculate(D, Element, category, nuclide);
        return {category, nuclide};
    }
    std::string NameOf(TQsObject* o) { return D.Caption(o); }

    FakeData D;
    TQsObject *SEZ, *FreeUse, *Element, *Room, *RO;
};

// Not radioactive throughout (the unrestricted-use limits decide), or radioactive with a
// one-category handbook (which then is the answer).
TEST_F(SolidWasteCategoryTest, RadioactiveOrNotAndTheOtherCategories) {
    struct Row {
        const char* what;
        double k;
        std::vector<Nuclide> nuclides;
        const char* expected;  // "RAO" for the handbook's category
    };
    const std::optional<double> none;
    const Row rows[] = {
        // ratios to the solid-waste limits 0.6 + 0.5 = 1.1 > 1
        {"sum above 1", 100, {{"Cs-137", "oNuclideBeta", 50, 1e9, 30}, {"Co-60", "oNuclideBeta", 140, 1e9, 70}}, "RAO"},
        // 0.5 + 0.5 = 1 is not above 1; the unrestricted-use ratios stay below 1: free use
        {"sum exactly 1",
         100,
         {{"Cs-137", "oNuclideBeta", 100, 1000, 50}, {"Co-60", "oNuclideBeta", 100, 1000, 50}},
         "Свободное использование"},
        {"limit 0 with activity",
         100,
         {{"Sr-90", "oNuclideBeta", 0, 1000, 1}, {"Cs-137", "oNuclideBeta", 1e9, 1000, 99}},
         "RAO"},
        {"limit 0 without activity is skipped",
         0,
         {{"Sr-90", "oNuclideBeta", 0, 1000, 100}},
         "Свободное использование"},
        // the first nuclide without a solid-waste limit: the kind rule over all activities
        {"tritium", 0.001, {{"H-3", "oNuclideTritium", none, 1000, 100}}, "RAO"},
        {"alpha summing to 1", 1, {{"Pu-239", "oNuclideAlpha", none, 1000, 100}}, "Свободное использование"},
        {"alpha summing to 1.01", 1.01, {{"Pu-239", "oNuclideAlpha", none, 1000, 100}}, "RAO"},
        {"beta summing to 100", 100, {{"Cs-137", "oNuclideBeta", none, 1000, 100}}, "Свободное использование"},
        {"beta summing to 100.5", 100.5, {{"Cs-137", "oNuclideBeta", none, 1000, 100}}, "RAO"},
        {"a nuclide of no kind counts to no sum", 5000, {{"X", "", none, 1e9, 100}}, "Свободное использование"},
        // not radioactive: the unrestricted-use ratios
        {"unrestricted ratio above 1", 100, {{"Cs-137", "oNuclideBeta", 1e9, 90, 100}}, "СЭЗ"},
        {"no unrestricted limit", 1, {{"Cs-137", "oNuclideBeta", 1e9, none, 100}}, "СЭЗ"},
        {"unrestricted limit 0 with activity", 1, {{"Cs-137", "oNuclideBeta", 1e9, 0, 100}}, "СЭЗ"},
        {"unrestricted limit 0 without activity",
         0,
         {{"Cs-137", "oNuclideBeta", 1e9, 0, 100}},
         "Свободное использование"},
        {"a vector without items", 100, {}, "Свободное использование"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        D.Table = {Category("Единственная", {{"oNuclideBeta", {0, 1e12}}})};
        Vector(r.k, r.nuclides);
        const auto [category, nuclide] = Run();
        const std::string expected = std::string(r.expected) == "RAO" ? "Единственная" : r.expected;
        EXPECT_EQ(NameOf(category), expected);
        if (expected != "Единственная") {
            EXPECT_EQ(nuclide, nullptr);
        }
    }
}

TEST_F(SolidWasteCategoryTest, TheRadioactiveCategoryIsTheOneAboveTheExceededUpperBound) {
    struct Row {
        const char* what;
        double alpha, beta;  // activities of the two kinds (Bq/g); every nuclide is radioactive (limit 0)
        const char* category;
        const char* kind;  // "" for none
    };
    const Row rows[] = {
        {"no exceedance: the lowest", 50, 500, "ОНАО", ""},
        {"beta above the intermediate upper bound: high", 0.5, 2e7, "САО", "oNuclideBeta"},
        // beta exceeds the intermediate category, alpha only the low one: the smaller total wins
        {"the smaller exceeding total wins", 200, 2e7, "НАО", "oNuclideAlpha"},
        {"alpha above the low upper bound", 150, 10, "НАО", "oNuclideAlpha"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        // handbook order is not the table's: the table is sorted by the lower bounds
        std::vector<TCategory> handbook = {
            Category("САО", {{"oNuclideBeta", {1e7, 1e12}}, {"oNuclideAlpha", {1e5, 1e12}}}),
            Category("ОНАО", {{"oNuclideBeta", {0, 1e3}}, {"oNuclideAlpha", {0, 1e2}}}),
            Category("НАО", {{"oNuclideBeta", {1e3, 1e7}}, {"oNuclideAlpha", {1e2, 1e5}}}),
        };
        D.Table = SortedCategories(handbook);
        const double k = r.alpha + r.beta;
        Vector(k, {{"Pu-239", "oNuclideAlpha", 0, 0, 100 * r.alpha / k},
                   {"Sr-90", "oNuclideBeta", 0, 0, 100 * r.beta / k}});
        const auto [category, nuclide] = Run();
        EXPECT_EQ(NameOf(category), r.category);
        EXPECT_EQ(nuclide, *r.kind ? D.Object(r.kind) : nullptr);
    }
}

TEST_F(SolidWasteCategoryTest, TheTableIsSortedByTheBoundsThemselvesAndKeepsTiesInOrder) {
    // lower bounds 0.2, 0.5 and 0.5 would all compare equal when truncated to whole numbers
    const TCategories table =
        SortedCategories({Category("c", {{"oNuclideBeta", {0.5, 1}}}), Category("a", {{"oNuclideBeta", {0.2, 0.5}}}),
                          Category("d", {{"oNuclideBeta", {0.5, 2}}}), Category("без критериев", {})});
    std::vector<std::string> names;
    for (const TCategory& c : table) names.push_back(NameOf(c.Category));
    EXPECT_EQ(names, (std::vector<std::string>{"без критериев", "a", "c", "d"}));

    // with fractional bounds the category follows from them: 0.7 exceeds "a" (up to 0.5) only
    SetUp();
    D.Table =
        SortedCategories({Category("c", {{"oNuclideBeta", {0.5, 1}}}), Category("a", {{"oNuclideBeta", {0.2, 0.5}}}),
                          Category("e", {{"oNuclideBeta", {1, 9}}})});
    Vector(0.7, {{"Sr-90", "oNuclideBeta", 0, 0, 100}});
    EXPECT_EQ(NameOf(Run().first), "c");
}

TEST_F(SolidWasteCategoryTest, AnEmptyHandbookGivesNoCategoryInsteadOfAnError) {
    Vector(100, {{"H-3", "oNuclideTritium", std::nullopt, 1000, 100}});
    std::pair<TQsObject*, TQsObject*> result;
    EXPECT_NO_THROW(result = Run());
    EXPECT_EQ(result.first, nullptr);
    EXPECT_EQ(result.second, nullptr);
}

TEST_F(SolidWasteCategoryTest, WhereTheNuclideDataComesFrom) {
    // no vector and no gamma composition: nothing, and no error
    D.Table = {Category("Единственная", {{"oNuclideBeta", {0, 1e12}}})};
    EXPECT_EQ(Run(), (std::pair<TQsObject*, TQsObject*>{nullptr, nullptr}));
    // no room at all
    D.Of(Element).Links.erase("site");
    EXPECT_EQ(Run(), (std::pair<TQsObject*, TQsObject*>{nullptr, nullptr}));
    D.Of(Element).Links["site"] = Room;
    // the gamma-emitting isotopes of the room's radiation environment stand in for a vector
    Vector(100, {{"Cs-137", "oNuclideBeta", 1e9, 10, 100}}, "compositionGammaEmittingIsotopes");
    EXPECT_EQ(Run().first, SEZ);
    // a vector wins over them
    TQsObject* gamma = D.Of(RO).Links["compositionGammaEmittingIsotopes"];
    Vector(100, {{"Cs-137", "oNuclideBeta", 1e9, 1e6, 100}});
    ASSERT_NE(D.Of(RO).Links["nuclideVector"], gamma);
    EXPECT_EQ(Run().first, FreeUse);
}

}  // namespace
}  // namespace cvp::test
