#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapSupport.h"
#include "engine/elements/PLLine.h"
#include "support/EngineExpect.h"

#include <cmath>
#include <string>

namespace cvp::test {
namespace {

// The aid started at the global origin in a painted top view (stick limit 0.08, symbol 0.35).
class DATest : public SnapTest {
protected:
    void SetUp() override {
        SnapTest::SetUp();
        RegisterDrawAssistantCommand(App->CommandManager());
        KeyIn("DrawAssistant");
        View.OnDynamics = [this] { App->Listener().DynamicDrawEvent(&View); };
        App->Listener().ViewMouseEnter(&View);
        DA().AnimateRotation = false;
        DA().Activate();
        DA().Start();
        App->Listener().AfterPaintEvent(&View);
    }
    TDrawAssistant& DA() { return *dynamic_cast<TDrawAssistant*>(App->DrawAssistant()); }
    // The point the command gets for a mouse move to model (x, y).
    TVector3D MovedTo(double x, double y) {
        Move(static_cast<std::int32_t>(std::lround(x / View.Upp)),
             static_cast<std::int32_t>(std::lround(y / View.Upp)));
        EXPECT_FALSE(Cmd->Moves.empty());
        return Cmd->Moves.empty() ? TVector3D{} : Cmd->Moves.back();
    }
};

TEST_F(DATest, StartsWithItsSettingsAndScale) {
    EXPECT_TRUE(DA().Active());
    EXPECT_TRUE(DA().Started());
    EXPECT_DOUBLE_EQ(DA().StickLimit(), 0.08);
    EXPECT_DOUBLE_EQ(DA().SymbolSize(), 0.35);
    EXPECT_DOUBLE_EQ(DA().AngleStep, Pi / 4);
    EXPECT_TRUE(DA().RepeatValues);
    EXPECT_TRUE(DA().StickToAxes);
    EXPECT_EQ(DA().StickTolerance, 8);
}

TEST_F(DATest, AngleInputSticksStepsAndOrthogonalises) {
    struct Row {
        const char* name;
        bool angleStep, ortho;
        double x, y;
        TVector3D expected;
    } rows[] = {
        {"FreeAngle", false, false, 1.0, 0.3, {1.0, 0.3, 0}},
        {"SticksToX", false, false, 1.0, 0.05, {std::hypot(1.0, 0.05), 0, 0}},
        {"SticksToY", false, false, -0.04, 1.5, {0, std::hypot(0.04, 1.5), 0}},
        {"AngleStep45",
         true,
         false,
         1.0,
         0.8,
         {std::hypot(1.0, 0.8) * std::sqrt(0.5), std::hypot(1.0, 0.8) * std::sqrt(0.5), 0}},
        {"OrthoIgnoresTheStep", true, true, 1.0, 0.8, {std::hypot(1.0, 0.8), 0, 0}},
        {"OrthoNearY", false, true, -0.6, 1.0, {0, std::hypot(0.6, 1.0), 0}},
    };
    KeyIn("DrawAssistant ChangeMode");
    ASSERT_TRUE(DA().AngleMode());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DA().UseAngleStep = r.angleStep;
        if (DA().OrthoMode() != r.ortho) KeyIn("DrawAssistant SetOrtho");
        ExpectNear(MovedTo(r.x, r.y), r.expected, 1e-9);
    }
}

TEST_F(DATest, CoordinateInputSticksAndOrthogonalises) {
    struct Row {
        const char* name;
        bool ortho, grid;
        double x, y;
        TVector3D expected;
        bool onX, onY;
    } rows[] = {
        {"Free", false, false, 1.0, 0.3, {1.0, 0.3, 0}, false, false},
        {"SticksToTheXLine", false, false, 1.0, 0.05, {1.0, 0, 0}, true, false},
        {"SnapToGridStopsSticking", false, true, 1.0, 0.05, {1.0, 0.05, 0}, false, false},
        {"OrthoLargerWins", true, false, 1.0, 0.8, {1.0, 0, 0}, true, false},
        {"OrthoTieGoesToY", true, false, 0.5, 0.5, {0, 0.5, 0}, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        View.Grid = r.grid;
        if (DA().OrthoMode() != r.ortho) KeyIn("DrawAssistant SetOrtho");
        ExpectNear(MovedTo(r.x, r.y), r.expected, 1e-9);
        EXPECT_EQ(DA().OnXLine(), r.onX);
        EXPECT_EQ(DA().OnYLine(), r.onY);
    }
}

TEST_F(DATest, LockedValuesHoldThePoint) {
    DA().SetParam(1, 2);
    EXPECT_TRUE(DA().GetLock(1));
    EXPECT_TRUE(DA().PlaneFixed());
    ExpectNear(MovedTo(0.3, 1.2), {2, 1.2, 0}, 1e-9);
    DA().UnlockAll();
    // Angle input: a locked distance, then a locked angle.
    KeyIn("DrawAssistant ChangeMode");
    DA().SetParam(5, 3);
    ExpectNear(MovedTo(1, 1), {3 * std::sqrt(0.5), 3 * std::sqrt(0.5), 0}, 1e-9);
    DA().UnlockAll();
    DA().SetParam(4, 90);
    EXPECT_DOUBLE_EQ(DA().GetParam(4), Pi / 2);
    ExpectNear(MovedTo(0.5, 2), {0, 2, 0}, 1e-9);
    // A locked slope lifts the point along Z by slope times distance.
    DA().UnlockAll();
    DA().SetParam(6, 0.5);
    ExpectNear(MovedTo(2, 0.3), {2, 0.3, 0.5 * std::hypot(2.0, 0.3)}, 1e-9);
}

TEST_F(DATest, WritingParametersFollowsTheirRules) {
    int lockEvents = 0;
    DA().OnChangeLocks = [&] { ++lockEvents; };
    DA().SetParam(1, 1.5);
    DA().SetParam(1, 1.5);
    EXPECT_EQ(lockEvents, 1) << "the same value again changes nothing";
    DA().SetParam(1, 2.5);
    EXPECT_EQ(lockEvents, 2);
    KeyIn("DrawAssistant ChangeMode");  // in coordinate input the next move recomputes the angle
    DA().SetParam(4, 360);
    EXPECT_EQ(DA().GetParam(4), 0);
    DA().SetParam(4, 90);
    EXPECT_DOUBLE_EQ(DA().GetParam(4), Pi / 2);
    // The lock key-ins toggle and switch the input mode.
    KeyIn("DrawAssistant LockDistance");
    EXPECT_TRUE(DA().AngleMode());
    EXPECT_TRUE(DA().GetLock(5));
    KeyIn("DrawAssistant LockDistance");
    EXPECT_FALSE(DA().GetLock(5));
    KeyIn("DrawAssistant LockY");
    EXPECT_FALSE(DA().AngleMode());
    EXPECT_TRUE(DA().GetLock(2));
}

TEST_F(DATest, DistanceStepsRoundHalvesToEven) {
    DA().UseDistanceStep = true;
    DA().DistanceStep = 0.5;
    ExpectNear(MovedTo(1.3, 0.74), {1.5, 0.5, 0}, 1e-9);
    DA().DistanceStep = 1;
    ExpectNear(MovedTo(2.5, 1.5), {2, 2, 0}, 1e-9);
    ExpectNear(MovedTo(3.5, -0.5), {4, 0, 0}, 1e-9);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    EXPECT_DOUBLE_EQ(RoundHalfEvenTo(0.00125, 4), 0.0012);
}

TEST_F(DATest, ALengthUsedBeforeIsRepeated) {
    DA().SetLastLength(2);
    // Coordinate input: on the X line within the stick limit of the length.
    ExpectNear(MovedTo(2.05, 0.02), {2, 0, 0}, 1e-9);
    EXPECT_TRUE(DA().LengthRepeated());
    ExpectNear(MovedTo(2.3, 0.02), {2.3, 0, 0}, 1e-9);
    EXPECT_FALSE(DA().LengthRepeated());
    // Angle input: any direction.
    KeyIn("DrawAssistant ChangeMode");
    const TVector3D p = MovedTo(1.45, 1.45);
    EXPECT_NEAR(Vec3DLength(p), 2, 1e-9);
    EXPECT_TRUE(DA().LengthRepeated());
}

TEST_F(DATest, ADataPointMovesTheOriginAndClearsTheLocks) {
    DA().SetParam(6, 0.25);  // the slope lock stays
    KeyIn("DrawAssistant ChangeMode");
    DA().SetParam(6, 0.25);
    DA().SetLock(5, true);
    DataClick(100, 100);
    ASSERT_EQ(Cmd->Data.size(), 1u);
    ExpectNear(DA().Origin(), Cmd->Data[0]);
    EXPECT_FALSE(DA().GetLock(5));
    EXPECT_TRUE(DA().GetLock(6));
    // Rotation per data point: the next point turns X towards it and records the length.
    DA().UnlockAll();
    DA().SetRotateOnDP(true);
    const TVector3D o = DA().Origin();
    DataClick(100, 300);
    ExpectNear(DA().Axe_X(), Vec3DNormalize(Vector3DFromTo(o, Cmd->Data[1])), 1e-9);
    EXPECT_NEAR(DA().LastSegmentLength(), Vec3DDistance(o, Cmd->Data[1]), 1e-9);
    DA().SetRotateOnDP(false);
    ExpectNear(DA().Axe_X(), {1, 0, 0});
}

TEST_F(DATest, EnterLocksTheSmallerCoordinate) {
    MovedTo(0.5, 0.5);
    std::uint16_t enter = 13;
    DA().KeyDown(enter, {});
    EXPECT_TRUE(DA().GetLock(1)) << "a tie locks X";
    EXPECT_FALSE(DA().GetLock(2));
    EXPECT_TRUE(DA().GetLock(3));
    EXPECT_EQ(DA().GetParam(1), 0);
    ExpectNear(DA().LockedDirection(), {0, 1, 0});
    DA().KeyDown(enter, {});
    EXPECT_FALSE(DA().GetLock(1)) << "a second Enter unlocks";
    // Angle input: the angle goes to the nearest quarter turn and is locked.
    KeyIn("DrawAssistant ChangeMode");
    MovedTo(-1, 0.9);
    DA().KeyDown(enter, {});
    EXPECT_TRUE(DA().GetLock(4));
    EXPECT_DOUBLE_EQ(DA().GetParam(4), Pi);
}

TEST_F(DATest, AKeyInPointIsTakenAsItIs) {
    Move(10, 10);
    KeyIn("1.234,5.678,0.5");
    ASSERT_EQ(Cmd->Data.size(), 1u);
    ExpectNear(Cmd->Data[0], {1.234, 5.678, 0.5}, 1e-12);
    EXPECT_FALSE(DA().KeyInPoint);
}

TEST_F(DATest, TwoDModeForcesZAndRefusesTurnsOutOfThePlane) {
    DA().SetMode2D(true);
    App->Listener().MouseMoveEvent(&View, {}, 100, 100, 1, 1, 7);
    ExpectNear(Cmd->Moves.back(), {1, 1, 0}, 1e-9);
    KeyIn("DrawAssistant RotateAroundX");
    KeyIn("DrawAssistant CycleRotate");
    ExpectNear(DA().RotMat(), IdentityMatrix, 1e-12);
    KeyIn("DrawAssistant RotateAroundZ");
    ExpectNear(DA().Axe_X(), {0, 1, 0}, 1e-12);
}

TEST_F(DATest, AHeldDirectionOrElementTurnKeepsAngleInput) {
    struct Row {
        const char* name;
        void (*hold)(TDrawAssistant&, bool);
    } rows[] = {
        {"DirectionLock",
         [](TDrawAssistant& da, bool on) {
             da.SetDirLock(on, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
         }},
        {"RotateElement",
         [](TDrawAssistant& da, bool on) {
             da.SetRotateElementMode(on, {1, 0, 0}, {0, 0, 1}, {1, 0, 0});
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(DA().AngleMode());
        r.hold(DA(), true);
        ASSERT_TRUE(DA().AngleMode());
        KeyIn("DrawAssistant ChangeMode");
        EXPECT_TRUE(DA().AngleMode()) << "the mode key-in is refused";
        KeyIn("DrawAssistant LockX");
        EXPECT_TRUE(DA().AngleMode()) << "a coordinate lock does not leave angle input";
        r.hold(DA(), false);
        KeyIn("DrawAssistant ChangeMode");
        EXPECT_FALSE(DA().AngleMode()) << "released, the key-in switches again";
        DA().UnlockAll();
    }
}

TEST_F(DATest, SettingsAreReadAndWrittenBack) {
    TDrawAssistant* running = &DA();
    const std::string key = App->AppSettingsRegistryKey();
    Store.WriteFloat(key, DASettingAngleStep, 30);
    Store.WriteBool(key, DASettingUseAngleStep, true);
    Store.WriteBool(key, DASettingUseDistanceStep, true);  // with a zero step: switched off
    Store.WriteInteger(key, DASettingStickTolerance, 12);
    {
        TDrawAssistant da;  // a second aid reads the store as it stands and writes it when it goes
        EXPECT_DOUBLE_EQ(da.AngleStep, Pi / 6);
        EXPECT_TRUE(da.UseAngleStep);
        EXPECT_FALSE(da.UseDistanceStep);
        EXPECT_EQ(da.StickTolerance, 12);
        da.AngleStep = Pi / 3;
        da.RepeatValues = false;
    }
    EXPECT_DOUBLE_EQ(Store.ReadFloatDef(key, DASettingAngleStep, 0), 60);
    EXPECT_FALSE(Store.ReadBoolDef(key, DASettingRepeatValues, true));
    App->SetDrawAssistant(running);
}

TEST_F(DATest, ASnapOnALockedLineGoesWhereTheCurveCrossesIt) {
    TPLElement* line = Keep(std::make_unique<TPLLine>(-1, 1, 0, 1, 3, 0));
    View.Hits = {Hit(line->Geometry())};
    KeyIn("Snap Nearest");
    DA().SetParam(1, 0);  // X locked at 0: the locked line is the local Y axis
    Tentative(50, 250);
    ASSERT_TRUE(Snap().SnapPointActive());
    ExpectNear(Snap().SnapPoint(), {0, 2, 0}, 1e-9);
}

TEST_F(DATest, FixedTurnsAndPlaneCycling) {
    KeyIn("DrawAssistant RotateAroundZ");
    ExpectNear(DA().Axe_X(), {0, 1, 0}, 1e-12);
    EXPECT_TRUE(DA().FrameFixed());
    KeyIn("DrawAssistant RotateAroundZ -45");
    ExpectNear(DA().Axe_X(), {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-12);
    KeyIn("DrawAssistant RotateAroundZ abc");  // not a number: nothing turns
    ExpectNear(DA().Axe_X(), {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-12);
    KeyIn("DrawAssistant SetGlobalOrientation");
    ExpectNear(DA().RotMat(), IdentityMatrix, 1e-12);
    // Three cycles: the XZ plane, the YZ plane, back.
    const TVector3D zs[] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const TVector3D& z : zs) {
        KeyIn("DrawAssistant CycleRotate");
        ExpectNear(DA().Axe_Z(), z, 1e-12);
    }
    ExpectNear(DA().RotMat(), IdentityMatrix, 1e-12);
}

TEST_F(DATest, ReorientationsAnimateOnTheTimer) {
    DA().AnimateRotation = true;
    KeyIn("DrawAssistant SetGlobalOrientation");
    EXPECT_FALSE(DA().Animating()) << "the frame is already global";
    KeyIn("DrawAssistant CycleRotate");
    ASSERT_TRUE(DA().Animating());
    ExpectNear(DA().Axe_Z(), {0, 0, 1}, 1e-12);
    for (int i = 0; i < 15; ++i) Clock.Advance(10);
    EXPECT_TRUE(DA().Animating());
    const TVector3D z = DA().Axe_Z();
    EXPECT_GT(z.z, 0.01);
    EXPECT_LT(z.y, -0.01) << "half way round";
    for (int i = 0; i < 20; ++i) Clock.Advance(10);
    EXPECT_FALSE(DA().Animating());
    ExpectNear(DA().Axe_Z(), {0, -1, 0}, 1e-12);
    EXPECT_TRUE(DA().FrameFixed());
    // A new reorientation during an animation first completes the running one.
    KeyIn("DrawAssistant CycleRotate");
    Clock.Advance(10);
    KeyIn("DrawAssistant CycleRotate");
    for (int i = 0; i < 40; ++i) Clock.Advance(10);
    ExpectNear(DA().RotMat(), IdentityMatrix, 1e-12);
    // Leaving the view finishes an animation at once.
    KeyIn("DrawAssistant CycleRotate");
    App->Listener().ViewMouseLeave(&View);
    EXPECT_FALSE(DA().Animating());
    ExpectNear(DA().Axe_Z(), {0, -1, 0}, 1e-12);
}

TEST_F(DATest, ThreeClicksDefineTheFrame) {
    const std::int32_t cursor = App->CommandManager().GetCursor();
    KeyIn("DrawAssistant DefineOrientation");
    ASSERT_TRUE(DA().OrientMode());
    DataClick(100, 100);
    ExpectNear(DA().Origin(), {1, 1, 0}, 1e-12);
    DataClick(100, 300);
    DataClick(-100, 100);
    EXPECT_FALSE(DA().OrientMode());
    EXPECT_TRUE(Cmd->Data.empty()) << "the clicks belong to the definition";
    ExpectNear(DA().Origin(), {1, 1, 0}, 1e-12);
    ExpectNear(DA().Axe_X(), {0, 1, 0}, 1e-12);
    ExpectNear(DA().Axe_Y(), {-1, 0, 0}, 1e-12);
    ExpectNear(DA().Axe_Z(), {0, 0, 1}, 1e-12);
    EXPECT_TRUE(DA().FrameFixed());
    EXPECT_EQ(App->CommandManager().GetCursor(), cursor);
}

TEST_F(DATest, AResetDuringTheDefinitionRestoresTheFrame) {
    const std::int32_t cursor = App->CommandManager().GetCursor();
    KeyIn("DrawAssistant DefineOrientation");
    DataClick(100, 100);
    App->Listener().ResetEvent();
    EXPECT_FALSE(DA().OrientMode());
    ExpectNear(DA().Origin(), {0, 0, 0}, 1e-12);
    KeyIn("DrawAssistant DefineOrientation");
    DataClick(100, 100);
    DataClick(100, 300);
    EXPECT_FALSE(Vec3DEqualTol(DA().Axe_X(), {1, 0, 0}, 1e-9)) << "the temporary frame turns about the new X";
    App->Listener().ResetEvent();
    ExpectNear(DA().Origin(), {0, 0, 0}, 1e-12);
    ExpectNear(DA().RotMat(), IdentityMatrix, 1e-12);
    EXPECT_EQ(App->CommandManager().GetCursor(), cursor);
    EXPECT_EQ(Cmd->Resets, 0) << "the resets ended the definition only";
}

TEST_F(DATest, InteractiveRotationTurnsXToTheNextPoint) {
    KeyIn("DrawAssistant ZRotation");
    ASSERT_TRUE(DA().InRotateMode());
    EXPECT_EQ(App->CommandManager().GetCursor(), DARotateCursor);
    DataClick(0, 200);
    EXPECT_FALSE(DA().InRotateMode());
    ExpectNear(DA().Axe_X(), {0, 1, 0}, 1e-12);
    EXPECT_TRUE(DA().FrameFixed());
    EXPECT_TRUE(Cmd->Data.empty());
    ExpectNear(DA().Origin(), {0, 0, 0}, 1e-12);
}

TEST_F(DATest, FixOriginTakesTheActivePointOrTheSnapPoint) {
    MovedTo(2, 3);
    KeyIn("DrawAssistant FixOrigin");
    ExpectNear(DA().Origin(), {2, 3, 0}, 1e-12);
    TPLElement* line = Keep(std::make_unique<TPLLine>(5, 5, 0, 6, 5, 0));
    View.Hits = {Hit(line->Geometry())};
    Tentative(510, 505);
    KeyIn("DrawAssistant FixOrigin");
    ExpectNear(DA().Origin(), {5, 5, 0}, 1e-12);
    EXPECT_FALSE(Snap().SnapPointActive()) << "the snap was taken";
}

TEST_F(DATest, TheKeyInRegistersOperationsAndShortcuts) {
    const TCommandDef* cd = App->CommandManager().GetCommandDefByName("DrawAssistant");
    ASSERT_NE(cd, nullptr);
    ASSERT_EQ(cd->Parameters.size(), 1u);
    EXPECT_EQ(cd->Parameters[0].Values.size(), 17u);
    ASSERT_EQ(cd->DefaultShortCuts.size(), 14u);
    EXPECT_EQ(cd->DefaultShortCuts[0].ShortCut(), ' ');
    EXPECT_EQ(cd->DefaultShortCuts[0].Command, "DrawAssistant ChangeMode");
    EXPECT_EQ(cd->DefaultShortCuts[13].Command, "DrawAssistant DefineOrientation");
    // An unknown word only activates the aid.
    DA().SetActive(false);
    const TMatrix4x4D before = DA().RotMat();
    KeyIn("DrawAssistant Whatever");
    EXPECT_TRUE(DA().Active());
    ExpectNear(DA().RotMat(), before, 0);
}

}  // namespace
}  // namespace cvp::test
