// "Place Dimension": the six kinds with the clicks that place them and their labels, the key-in
// parameter, the restart by reset, segments that do not meet.
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/annotation/PLDimension.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/DimensionCommand.h"
#include "engine/elements/PLCurve.h"

namespace cvp::test {
namespace {

class DimensionTest : public AnnotateTest {
protected:
    void SetUp() override {
        AnnotateTest::SetUp();
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& s) { Info = s; };
    }
    std::vector<TPLDimension*> Dimensions() {
        std::vector<TPLDimension*> out;
        for (std::int32_t id = 1; id <= Drawing().LastId(); ++id)
            if (Drawing().ElementExist(id))
                if (auto* d = dynamic_cast<TPLDimension*>(Drawing().GetElement(id))) out.push_back(d);
        return out;
    }
    static std::string LabelOf(const TPLDimension& d) {
        auto* t = dynamic_cast<TPLText*>(d.LabelObj());
        return t ? t->GetText() : std::string();
    }
    std::string Info;
};

// Each kind with automatic labels: the clicks up to the one that places it (a pick is a click on
// the element and its confirmation), the kind placed, its undo name, and the measured value the
// label shows.
TEST_F(DimensionTest, EachKindIsPlacedByItsClicksWithItsMeasuredLabel) {
    AddLine({0, 0, 0}, {8, 0, 0});                    // a segment 8 long
    AddLine({20, 0, 0}, {20, 6, 0});                  // a second leg for the angle
    Add(TPLCurve::Circle({50, 0, 0}, {0, 0, 1}, 5));  // radius 5
    struct TCase {
        const char* keyIn;
        std::vector<TVector3D> clicks;
        TDimensionType kind;
        const char* undo;
        const char* value;
    };
    const TCase cases[] = {
        {"Place Dimension Linear",
         {{0, 20, 0}, {12, 20, 0}, {6, 25, 0}},
         dtLinear,
         "Установка линейного размера",
         "12"},
        {"Place Dimension AngularFrom3Points",
         {{10, 30, 0}, {0, 30, 0}, {0, 40, 0}, {3, 33, 0}},
         dtAngular,
         "Установка углового размера",
         "90"},
        {"Place Dimension Segment",
         {{4, 0, 0}, {4, 0, 0}, {4, 3, 0}},
         dtLinearSegment,
         "Установка линейного размера",
         "8"},
        {"Place Dimension Radial", {{55, 0, 0}, {55, 0, 0}, {58, 0, 0}}, dtRadial, "Установка размера радиуса", "5"},
        {"Place Dimension Diameter",
         {{45, 0, 0}, {45, 0, 0}, {58, 0, 0}},
         dtDiameter,
         "Установка размера диаметра",
         "10"},
        {"Place Dimension AngleBetween",
         {{6, 0, 0}, {6, 0, 0}, {20, 4, 0}, {20, 4, 0}, {16, 2, 0}},
         dtAngleBetween,
         "Установка углового размера между элементами",
         "90"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.keyIn);
        KeyIn(c.keyIn);
        auto* cmd = ActiveAs<TPlaceDimensionCommand>();
        ASSERT_NE(cmd, nullptr);
        ASSERT_EQ(cmd->Kind(), c.kind);
        const std::size_t before = Dimensions().size();
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            EXPECT_EQ(Dimensions().size(), before) << "placed early, at click " << i;
            MoveTo(c.clicks[i]);
            DataPoint(c.clicks[i]);
        }
        const auto dims = Dimensions();
        ASSERT_EQ(dims.size(), before + 1);
        // A segment's length is a linear dimension.
        EXPECT_EQ(dims.back()->DimType(), c.kind == dtLinearSegment ? dtLinear : c.kind);
        EXPECT_EQ(UndoJournal().back(), c.undo);
        const std::string label = LabelOf(*dims.back());
        EXPECT_NE(label.find(c.value), std::string::npos) << label;
        // The next dimension of the kind begins at once; a reset with nothing begun ends it.
        EXPECT_EQ(Active(), cmd);
        ResetClick();
        ResetClick();
        EXPECT_EQ(Running("Place Dimension"), nullptr);
    }
}

// The steps of each kind with the label placed by hand, click by click (a pick is a click on the
// element and its confirmation): what the construction waits for after each click, and the
// dimensions placed by then. After the placement the next dimension of the kind begins.
TEST_F(DimensionTest, EachKindWalksThroughItsSteps) {
    AddLine({0, 0, 0}, {8, 0, 0});
    AddLine({20, 0, 0}, {20, 6, 0});
    Add(TPLCurve::Circle({50, 0, 0}, {0, 0, 1}, 5));
    using S = TDimensionStep;
    struct TRow {
        TVector3D click;
        S step;
    };
    struct TCase {
        const char* keyIn;
        S first;
        std::vector<TRow> rows;
    };
    const TCase cases[] = {
        {"Place Dimension Linear",
         S::StartPoint,
         {{{0, 20, 0}, S::EndPoint},
          {{12, 20, 0}, S::ExtensionPoint},
          {{6, 25, 0}, S::LabelPoint},
          {{7, 27, 0}, S::StartPoint}}},
        {"Place Dimension AngularFrom3Points",
         S::StartPoint,
         {{{10, 30, 0}, S::CentrePoint},
          {{0, 30, 0}, S::EndPoint},
          {{0, 40, 0}, S::ExtensionPoint},
          {{3, 33, 0}, S::LabelPoint},
          {{4, 35, 0}, S::StartPoint}}},
        {"Place Dimension Segment",
         S::Element,
         {{{4, 0, 0}, S::Element},
          {{4, 0, 0}, S::ExtensionPoint},
          {{4, 3, 0}, S::LabelPoint},
          {{5, 5, 0}, S::Element}}},
        // Without a callout the label stays where the pointer put it: the extension click places it.
        {"Place Dimension Radial",
         S::Element,
         {{{55, 0, 0}, S::Element}, {{55, 0, 0}, S::ExtensionPoint}, {{58, 0, 0}, S::Element}}},
        {"Place Dimension AngleBetween",
         S::Element,
         {{{6, 0, 0}, S::Element},
          {{6, 0, 0}, S::SecondElement},
          {{20, 4, 0}, S::SecondElement},
          {{20, 4, 0}, S::ExtensionPoint},
          {{16, 2, 0}, S::LabelPoint},
          {{15, 3, 0}, S::Element}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.keyIn);
        KeyIn(c.keyIn);
        auto* cmd = ActiveAs<TPlaceDimensionCommand>();
        ASSERT_NE(cmd, nullptr);
        cmd->TextPlacementChosen(tpManual);
        EXPECT_EQ(cmd->Step(), c.first);
        const std::size_t before = Dimensions().size();
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            MoveTo(c.rows[i].click);
            DataPoint(c.rows[i].click);
            EXPECT_EQ(cmd->Step(), c.rows[i].step) << "after click " << i;
            EXPECT_EQ(Dimensions().size(), before + (i + 1 == c.rows.size() ? 1 : 0)) << "after click " << i;
        }
        ResetClick();
        EXPECT_EQ(Running("Place Dimension"), nullptr);
    }
}

TEST_F(DimensionTest, ALabelByHandTakesOneClickMore) {
    KeyIn("Place Dimension Linear");
    auto* cmd = ActiveAs<TPlaceDimensionCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->TextPlacementChosen(tpManual);
    for (const TVector3D& p : {TVector3D{0, 0, 0}, TVector3D{10, 0, 0}, TVector3D{5, 3, 0}}) DataPoint(p);
    EXPECT_TRUE(Dimensions().empty());
    EXPECT_EQ(Prompt(), "Укажите положение подписи");
    MoveTo({7, 6, 0});
    DataPoint({7, 6, 0});
    ASSERT_EQ(Dimensions().size(), 1u);
    const TPLDimension& d = *Dimensions().front();
    EXPECT_DOUBLE_EQ(d.LabelP().x, 7);
    EXPECT_DOUBLE_EQ(d.LabelP().y, 6);
    // Kept for the next run of the command.
    EXPECT_EQ(VarToDouble(app().CommandManager().CommandsSettings.VarByName("ActiveDimTextPlacement")->Value()), 1);
}

TEST_F(DimensionTest, TheKeyInParameterChoosesTheKindAndARelaunchSwitchesIt) {
    // Without a kind word, or with one it does not know, it starts nothing and names the words it takes.
    const struct {
        const char* line;
        const char* why;
    } refused[] = {
        {"Place Dimension", "не указан тип размера"},
        {"Place Dimension Nonsense", "неизвестный тип размера \"Nonsense\""},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        Ui.Messages.clear();
        KeyIn(r.line);
        EXPECT_EQ(Running("Place Dimension"), nullptr);
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Warning);
        EXPECT_EQ(Ui.Messages[0].Text, std::string("Команда \"Place Dimension\" не запущена: ") + r.why +
                                           ". Типы размеров: AngularFrom3Points, AngleBetween, Diameter, Segment, "
                                           "Linear, Radial");
    }
    Ui.Messages.clear();
    KeyIn("Place Dimension linear");
    auto* cmd = ActiveAs<TPlaceDimensionCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Kind(), dtLinear);
    DataPoint({0, 0, 0});  // a construction begun
    KeyIn("Place Dimension RADIAL");
    EXPECT_EQ(ActiveAs<TPlaceDimensionCommand>(), cmd);
    EXPECT_EQ(cmd->Kind(), dtRadial);
    EXPECT_EQ(cmd->Description(), "Установка размера радиуса");
    EXPECT_EQ(cmd->Preview(), nullptr);
    EXPECT_TRUE(cmd->PickMode());
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(DimensionTest, AResetAfterTheFirstPointRestartsWithoutPlacing) {
    const std::int32_t cursor = app().CommandManager().GetCursor();
    KeyIn("Place Dimension Linear");
    DataPoint({0, 0, 0});
    DataPoint({10, 0, 0});
    ResetClick();
    EXPECT_TRUE(Dimensions().empty());
    ASSERT_NE(Running("Place Dimension"), nullptr);
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    ResetClick();
    EXPECT_EQ(Running("Place Dimension"), nullptr);
    EXPECT_EQ(app().CommandManager().GetCursor(), cursor);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
}

TEST_F(DimensionTest, ParallelSegmentsDoNotMeet) {
    AddLine({0, 0, 0}, {10, 0, 0});
    AddLine({0, 5, 0}, {10, 5, 0});
    KeyIn("Place Dimension AngleBetween");
    for (const TVector3D& p : {TVector3D{5, 0, 0}, TVector3D{5, 0, 0}, TVector3D{5, 5, 0}, TVector3D{5, 5, 0}})
        DataPoint(p);
    EXPECT_EQ(Info, "Элементы не пересекаются");
    auto* cmd = ActiveAs<TPlaceDimensionCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Preview(), nullptr);
    EXPECT_TRUE(cmd->PickMode());
}

// The placed dimension keeps a private copy of the chosen style: editing the named style
// afterwards does not reach it through the command.
TEST_F(DimensionTest, APlacedDimensionHasItsOwnStyleCopy) {
    auto ds = std::make_shared<TDimensionStyle>();
    ds->SetName("Основной");
    Styles().DimensionStyles.AddObject(ds);
    Styles().DimensionStyles.SetActive("Основной", true);
    KeyIn("Place Dimension Linear");
    for (const TVector3D& p : {TVector3D{0, 0, 0}, TVector3D{10, 0, 0}, TVector3D{5, 3, 0}}) DataPoint(p);
    ASSERT_EQ(Dimensions().size(), 1u);
    const auto& style = Dimensions().front()->Style();
    ASSERT_NE(style, nullptr);
    EXPECT_NE(style, Styles().DimensionStyles.GetStyle("Основной"));
    EXPECT_TRUE(style->Name().empty());
}

}  // namespace
}  // namespace cvp::test
