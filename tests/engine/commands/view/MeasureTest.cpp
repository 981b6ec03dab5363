// Measurement in each of its seven modes on elements with known answers.
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/view/InspectionFormat.h"
#include "engine/commands/view/MeasureCommand.h"
#include "engine/cells/PLCell.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/geometry/PG_Polyline.h"

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Drives the measuring command as a user would, with key-ins and clicks, and compares the text in
// its form's rows with answers worked out by hand. The fixture registers the command before each
// test, Pick supplies the two clicks that selecting an element takes, and Values reads back the
// leading rows. The decimal separator is set through a free function and outlives a test, so SetUp
// chooses the comma and TearDown puts the dot back.
class MeasureTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterMeasureCommand(app().CommandManager());
        SetInspectionDecimalSeparator(',');
    }
    void TearDown() override {
        SetInspectionDecimalSeparator('.');
        CommandTest::TearDown();
    }
    // Looks the command up at each call, so a test always reads the instance that is running now.
    TMeasureCommand& Measure() {
        auto* m = RunningAs<TMeasureCommand>("Measure");
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Returns the first n values in row order. The number and meaning of rows depend on the mode,
    // so n must not exceed what the current mode shows.
    std::vector<std::string> Values(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(Measure().Form().Rows()[static_cast<std::size_t>(i)].Value);
        return v;
    }
    // A pick with its confirmation on the same point.
    void Pick(const TVector3D& p) {
        DataPoint(p);
        DataPoint(p);
    }
};

// Runs without the fixture, so it sets the separator itself and finishes with the dot in force.
TEST(InspectionNumber, RoundsToFourDecimalsWithTheLocaleSeparator) {
    SetInspectionDecimalSeparator(',');
    EXPECT_EQ(InspectionNumber(1234.56789), "1234,5679");
    EXPECT_EQ(InspectionNumber(5), "5");
    // A tiny negative rounds to zero and must lose its minus sign as well.
    EXPECT_EQ(InspectionNumber(-0.00001), "0");
    EXPECT_EQ(InspectionNumberExact(0.125), "0,125");
    SetInspectionDecimalSeparator('.');
    EXPECT_EQ(InspectionNumber(std::sqrt(2.0)), "1.4142");
}

TEST_F(MeasureTest, DistanceAlongAChainOfPoints) {
    KeyIn("Measure distance");
    ASSERT_EQ(Measure().MeasureType(), mDistance);
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    EXPECT_EQ(Measure().Form().Rows()[0].Label, "Последнее расстояние:");
    EXPECT_EQ(Measure().Form().Rows()[0].Unit, "мм") << "no styles manager without a unit";
    DataPoint({0, 0, 0});
    EXPECT_EQ(Prompt(), "Укажите следующую точку");
    DataPoint({3, 4, 0});
    // The rows are last step, total, then the step's x, y and z parts: (3, 4, 0) from the origin
    // gives 5, 5, 3, 4, 0.
    EXPECT_EQ(Values(5), (std::vector<std::string>{"5", "5", "3", "4", "0"}));
    DataPoint({3, 4, 12});
    // Only the total accumulates, 5 + 12 = 17; the three parts describe the last step alone.
    EXPECT_EQ(Values(5), (std::vector<std::string>{"12", "17", "0", "0", "12"}));
    // Held by reference, so the check after the reset sees the same chain emptied.
    const TPG_Polyline& chain = Measure().Chain();
    ASSERT_EQ(chain.VertsCount(), 3);
    EXPECT_EQ(chain.GetVertex(1).x, 3);
    EXPECT_EQ(chain.GetVertex(2).z, 12);

    ResetClick();
    EXPECT_FALSE(Measure().ChainStarted());
    EXPECT_EQ(chain.VertsCount(), 0);
    DataPoint({0, 0, 0});
    DataPoint({0, 2, 0});
    EXPECT_EQ(Values(2), (std::vector<std::string>{"2", "2"})) << "a new chain totals from its own start";
    // The first of these resets drops the chain; the second finds none and ends the command.
    ResetClick();
    ResetClick();
    EXPECT_EQ(Running("Measure"), nullptr) << "a reset while idle ends the command";
}

TEST_F(MeasureTest, AngleBetweenTwoSegments) {
    struct Case {
        TVector3D a0, a1, b0, b1;
        const char* angle;
    };
    // The segments of a pair do not touch, so the angle comes from their directions. In the third
    // pair the second line runs from x = 30 back to 20, which makes 180 rather than 0.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, "90"},
        {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, "0"},
        {{0, 0, 0}, {10, 0, 0}, {30, 5, 0}, {20, 5, 0}, "180"},
        {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 10, 0}, "45"},
    };
    KeyIn("Measure Angle");
    for (const Case& c : cases) {
        TPLElement* a = AddLine(c.a0, c.a1);
        TPLElement* b = AddLine(c.b0, c.b1);
        Pick({(c.a0.x + c.a1.x) / 2, (c.a0.y + c.a1.y) / 2, 0});
        EXPECT_EQ(Values(1)[0], "") << "nothing shown after the first segment";
        Pick({(c.b0.x + c.b1.x) / 2, (c.b0.y + c.b1.y) / 2, 0});
        EXPECT_EQ(Values(1)[0], c.angle) << c.angle;
        // Each case draws its first line in the same place, so a leftover would be a second
        // candidate under the next pick.
        Drawing().DeleteElement(a->ID());
        Drawing().DeleteElement(b->ID());
        // Blanked so that the next case's check after its first segment cannot meet this case's
        // answer.
        Measure().Form().SetValue(0, "");
    }
}

TEST_F(MeasureTest, LengthWithTheSlopesToTheCoordinatePlanes) {
    AddLine({0, 0, 0}, {1, 1, 0});
    AddLine({0, 5, 0}, {0, 5, 2});
    KeyIn("Measure Length");
    Pick({0.5, 0.5, 0});
    // A horizontal line has no slope to OXY; its slopes to OXZ and OYZ are its y and x cosines.
    EXPECT_EQ(Values(4), (std::vector<std::string>{"1,4142", "0", "0,7071", "0,7071"}));
    EXPECT_EQ(Measure().Form().Rows()[1].Label, "Уклон к пл-ти OXY:");
    Pick({0, 5, 1});
    // The line is parallel to z, so its sine to OXY is 2 / 2 = 1 and it has no slope to the other
    // two planes.
    EXPECT_EQ(Values(4), (std::vector<std::string>{"2", "1", "0", "0"}));
}

TEST_F(MeasureTest, RadiiOfCirclesAndEllipses) {
    Add(TPLCurve::Circle({0, 0, 0}, {0, 0, 1}, 10));
    Add(TPLCurve::Ellipse({50, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10, 5));
    AddLine({0, 30, 0}, {10, 30, 0});
    KeyIn("Measure Radius");
    Pick({10, 0, 0});
    // A circle fills only the first radius and diameter; the second pair stays empty, while the
    // ellipse below fills it from its minor half-axis 5.
    EXPECT_EQ(Values(4), (std::vector<std::string>{"10", "20", "", ""}));
    Pick({60, 0, 0});
    EXPECT_EQ(Values(4), (std::vector<std::string>{"10", "20", "5", "10"}));
    Pick({5, 30, 0});  // not a conic: nothing picked
    EXPECT_EQ(Values(4), (std::vector<std::string>{"10", "20", "5", "10"}));
}

TEST_F(MeasureTest, AreaOnlyOfKindsThatHaveOne) {
    Add(std::make_unique<TPLShape>(TVector3DArray{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, TFillType::None));
    AddLine({0, 10, 0}, {5, 10, 0});
    KeyIn("Measure area");
    Pick({3, 10, 0});
    EXPECT_EQ(Values(1)[0], "") << "a line cannot be picked";
    Pick({1, 0, 0});
    EXPECT_EQ(Values(1)[0], "4");
    EXPECT_EQ(Measure().Form().Rows()[0].Unit, "кв мм");
}

TEST_F(MeasureTest, RangeAndVolume) {
    AddLine({1, 2, 0}, {4, 6, 0});
    Add(TPLSlab::Slab({10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 3, 4, true));
    KeyIn("Measure Range");
    Pick({2.5, 4, 0});
    // Three sizes come first, then the minimum and maximum on each axis: x runs from 1 to 4, size
    // 3, and y from 2 to 6, size 4.
    EXPECT_EQ(Values(9), (std::vector<std::string>{"3", "4", "0", "1", "4", "2", "6", "0", "0"}));
    KeyIn("Measure Volume");  // the running command switches its mode
    EXPECT_EQ(Measure().MeasureType(), mVolume);
    EXPECT_EQ(Measure().Form().Rows()[0].Label, "Объём элемента:");
    Pick({11, 0, 4});
    EXPECT_EQ(Values(1)[0], "24");
    KeyIn("Measure Range");
    // These are the line's extents from before the switch, although the slab was picked in
    // between.
    EXPECT_EQ(Values(2), (std::vector<std::string>{"3", "4"})) << "the stored extents are shown again";
    KeyIn("Measure");
    KeyIn("Measure sideways");
    EXPECT_EQ(Measure().MeasureType(), mRange) << "no mode word, or an unknown one, changes nothing";

    // A cell is measured as a whole, though the pick lands on one of its lines.
    auto cell = std::make_unique<TPLCell>("Шкаф", TVector3D{0, 20, 0});
    cell->AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 20, 0}, TVector3D{2, 20, 0}), true);
    cell->AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 22, 0}, TVector3D{5, 22, 0}), true);
    Add(std::move(cell));
    Pick({1, 20, 0});
    // The union of both lines spans x 0 to 5 and y 20 to 22. The clicked line alone would give 2
    // by 0.
    EXPECT_EQ(Values(9), (std::vector<std::string>{"5", "2", "0", "0", "5", "20", "22", "0", "0"}));
}

}  // namespace
}  // namespace cvp::test
