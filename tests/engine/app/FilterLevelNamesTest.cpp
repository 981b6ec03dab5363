// The level names after the filter tree, without a window: each end of the tree that holds
// elements names a level from the descriptions of the values on its path, and the assignment puts
// a drawing's elements on those levels as one undo operation.
#include "engine/app/DocumentSupport.h"
#include "engine/app/application/PFilters.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

// Splits by a value of the element; an empty description where the text is empty, no value where
// the value function answers a negative number.
class TTestFilter final : public TPFilter {
public:
    TTestFilter(std::function<int(TPLElement&)> value, std::function<std::string(int)> text)
        : FValue(std::move(value)), FText(std::move(text)) {}
    bool FilterValue(TPLElement& e, TVariant& value, std::string& desc) override {
        const int v = FValue(e);
        if (v < 0) return false;
        value = TVariant(v);
        desc = FText(v);
        return true;
    }
    bool TestElement(TPLElement& e, const TVariant& value) override {
        TVariant v;
        std::string d;
        return FilterValue(e, v, d) && VarCompare(v, value) == 0;
    }

private:
    std::function<int(TPLElement&)> FValue;
    std::function<std::string(int)> FText;
};

struct FilteredDrawing {
    FilteredDrawing() {
        List.FindElement = [this](std::int32_t fid, std::int32_t eid) {
            return fid == D.File.FileId() ? D.File.GetElement(eid) : nullptr;
        };
        const auto colourName = [](int c) { return c == 0 ? std::string(" ") : "цвет " + std::to_string(c); };
        Colour = AddFilter([](TPLElement& e) { return int(e.DisplayHeader().Color); }, colourName);
        Kind = AddFilter([](TPLElement& e) { return dynamic_cast<TPLComplexElement*>(&e) ? 1 : 0; },
                         [](int k) { return std::string(k ? "Цепочка" : "Отрезок"); });
        Nothing = AddFilter([](TPLElement&) { return -1; }, [](int) { return std::string("никогда"); });
        Long = AddFilter([](TPLElement& e) { return int(e.DisplayHeader().Color); },
                         [](int c) { return std::string(3000, char('a' + c)); });
    }
    std::int32_t AddFilter(std::function<int(TPLElement&)> value, std::function<std::string(int)> text) {
        return List.AddFilter(std::make_unique<TTestFilter>(std::move(value), std::move(text)));
    }
    std::int32_t Add(std::unique_ptr<TPLElement> e, std::uint8_t colour) {
        e->SetColor(colour);
        const std::int32_t id = D.Add(std::move(e));
        List.CheckElement(TElemTask(D.File.FileId(), id));
        return id;
    }
    // The filters one below the other: the first at the top, each further one under every end.
    void Stack(const std::vector<std::int32_t>& filters) {
        for (std::size_t i = 0; i < filters.size(); ++i) {
            TStructTask t(opAddFilter, filters[i], i == 0 ? nullptr : List.GlobalNode().subNode.get());
            List.ChangeStructure(t);
        }
    }
    // Element id -> the level name it takes.
    std::map<std::int32_t, std::string> Names() const {
        std::map<std::int32_t, std::string> out;
        for (const TPFilterList::TLevelName& l : List.LevelNames())
            for (std::int64_t k : l.Node->GetElements()) out[FilterKeyElement(k)] = l.Name;
        return out;
    }
    Doc D;
    TPFilterList List;
    std::int32_t Colour = -1, Kind = -1, Nothing = -1, Long = -1;
};

TEST(FilterLevelNames, EachEndOfTheTreeNamesTheLevelOfItsElements) {
    const std::string longA(3000, 'a'), longB(3000, 'b');
    const struct {
        const char* tree;
        std::function<std::vector<std::int32_t>(const FilteredDrawing&)> filters;
        std::vector<std::string> names;  // of the red line, the blue line, the red chain, the line of colour 0
    } cases[] = {
        {"by colour",
         [](const FilteredDrawing& f) { return std::vector{f.Colour}; },
         {"цвет 1", "цвет 2", "цвет 1", ""}},
        {"by colour, then by kind",
         [](const FilteredDrawing& f) {
             return std::vector{f.Colour, f.Kind};
         },
         {"цвет 1\\Отрезок", "цвет 2\\Отрезок", "цвет 1\\Цепочка", "Отрезок"}},
        {"by kind, then by colour",
         [](const FilteredDrawing& f) {
             return std::vector{f.Kind, f.Colour};
         },
         {"Отрезок\\цвет 1", "Отрезок\\цвет 2", "Цепочка\\цвет 1", "Отрезок"}},
        {"a filter no element has a value for ends the tree",
         [](const FilteredDrawing& f) {
             return std::vector{f.Kind, f.Nothing};
         },
         {"Отрезок", "Отрезок", "Цепочка", "Отрезок"}},
        {"names cut at 4096 characters",
         [](const FilteredDrawing& f) {
             return std::vector{f.Long, f.Long};
         },
         {longB + "\\" + std::string(1095, 'b'), std::string(3000, 'c') + "\\" + std::string(1095, 'c'),
          longB + "\\" + std::string(1095, 'b'), longA + "\\" + std::string(1095, 'a')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        FilteredDrawing f;
        const std::int32_t red = f.Add(Line(0, 0, 1, 0), 1);
        const std::int32_t blue = f.Add(Line(0, 1, 1, 1), 2);
        const std::int32_t chain = f.Add(Chain(2, 0, 3), 1);
        const std::int32_t plain = f.Add(Line(0, 2, 1, 2), 0);
        f.Stack(c.filters(f));
        const std::map<std::int32_t, std::string> names = f.Names();
        EXPECT_EQ(names.size(), 4u);
        const std::int32_t ids[] = {red, blue, chain, plain};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(names.count(ids[i]) ? names.at(ids[i]) : "?", c.names[i]) << i;
    }
}

TEST(FilterLevelNames, NoFilterNamesNoLevel) {
    FilteredDrawing f;
    f.Add(Line(0, 0, 1, 0), 1);
    EXPECT_TRUE(f.List.LevelNames().empty());
}

TEST(FilterLevelNames, TheDrawingsElementsTakeTheirLevelsAsOneOperation) {
    FilteredDrawing f;
    const std::int32_t red = f.Add(Line(0, 0, 1, 0), 1);
    const std::int32_t chain = f.Add(Chain(2, 0, 3), 1);
    const std::int32_t blue = f.Add(Line(0, 1, 1, 1), 2);
    f.Stack({f.Colour, f.Kind});
    f.List.AssignLevelNames(f.D.File);
    const auto levelOf = [&](std::int32_t id) {
        std::unique_ptr<TPLElement> stored = f.D.File.getElementFromFile(id);
        return stored ? f.D.File.LevelsInfo().Levels[stored->Level()].Name : std::string("?");
    };
    EXPECT_EQ(levelOf(red), "цвет 1\\Отрезок");
    EXPECT_EQ(levelOf(chain), "цвет 1\\Цепочка");
    EXPECT_EQ(levelOf(blue), "цвет 2\\Отрезок");
    ASSERT_EQ(f.D.File.History().OperationsCount(), 1);
    EXPECT_EQ(f.D.File.History().Operation(0)->Name, "Назначение слоя");
    ASSERT_TRUE(f.D.File.Undo());
    for (std::int32_t id : {red, chain, blue}) EXPECT_EQ(f.D.File.getElementFromFile(id)->Level(), 0) << id;
}

// Elements of another drawing in the tree keep their levels.
TEST(FilterLevelNames, OnlyTheGivenDrawingIsChanged) {
    FilteredDrawing f;
    Doc other;
    const std::int32_t mine = f.Add(Line(0, 0, 1, 0), 1);
    const std::int32_t theirs = other.Add(Line(0, 0, 1, 0));
    const auto find = f.List.FindElement;
    f.List.FindElement = [&](std::int32_t fid, std::int32_t eid) {
        return fid == -7 ? other.File.GetElement(eid) : find(fid, eid);
    };
    f.List.CheckElement(TElemTask(-7, theirs));
    f.Stack({f.Kind});
    f.List.AssignLevelNames(f.D.File);
    EXPECT_EQ(f.D.File.LevelsInfo().Levels[f.D.File.getElementFromFile(mine)->Level()].Name, "Отрезок");
    EXPECT_EQ(other.File.getElementFromFile(theirs)->Level(), 0);
    EXPECT_EQ(other.File.History().OperationsCount(), 0);
}

}  // namespace
}  // namespace cvp::test
