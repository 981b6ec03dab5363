/*
 * Checks how a command definition becomes command lines, descriptions and live command objects,
 * and how shortcuts are packed into numbers. A definition is made either as an action, without a
 * command class, or from a class. The tests then fill in its open fields, such as Parameters,
 * before asking it anything. CreateFromDef builds an object from the class and then copies the
 * definition's fields into it. Each test makes its own definitions, so they share no state and can
 * run in any order.
 */
#include "engine/app/commands/PCommand.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

TEST(CommandDefTest, AllCommandsExpandTheFirstTwoParametersOnly) {
    auto cd = TCommandDef::CreateActionDef("Snap", "Привязки", "Привязка", false);
    // A parameter holds its name, its values and their descriptions, matched by position. The
    // lines come level by level: the bare name, 2 with a Mode and 2 * 2 with a Sub as well, 7 in
    // all. Sub has no descriptions, so its lines keep the one of their Mode.
    cd->Parameters = {{"Mode", {"KeyPoint", "Middle"}, {"Ключевая точка", "Середина"}},
                      {"Sub", {"A", "B"}, {}},
                      {"Third", {"Z"}, {}}};
    TStringArray descr;
    EXPECT_EQ(cd->GetAllCommands(descr), (TStringArray{"Snap", "Snap KeyPoint", "Snap Middle", "Snap KeyPoint A",
                                                       "Snap KeyPoint B", "Snap Middle A", "Snap Middle B"}));
    EXPECT_EQ(descr, (TStringArray{"Привязка", "Ключевая точка", "Середина", "Ключевая точка", "Ключевая точка",
                                   "Середина", "Середина"}));

    auto bare = TCommandDef::CreateActionDef("Undo", "Правка", "Отменить", true);
    // descr still holds the seven texts of the first call, so a single entry here shows that the
    // list is replaced and not appended to.
    EXPECT_EQ(bare->GetAllCommands(descr), TStringArray{"Undo"});
    EXPECT_EQ(descr, TStringArray{"Отменить"});

    // Values without descriptions take the definition's own, once for the bare name and once for
    // each of the three values.
    bare->Parameters = {{"P", {"a", "b", "c"}, {}}};
    bare->GetAllCommands(descr);
    EXPECT_EQ(descr, (TStringArray(4, "Отменить")));
}

TEST(CommandDefTest, DescriptionOfALineTakesTheFirstMatchingValue) {
    auto cd = TCommandDef::CreateActionDef("Place", "Создание", "Размещение", true);
    cd->Parameters = {{"Kind", {"Arc", "ArcByCenter"}, {"Дуга", "Дуга по центру"}}};
    // The line is matched without regard to case. A value that is not listed, such as "Line"
    // below, falls back to the description of the definition.
    EXPECT_EQ(cd->GetCommandDescription("place arc"), "Дуга");
    // A shorter value that prefixes a longer one shadows it.
    EXPECT_EQ(cd->GetCommandDescription("Place ArcByCenter"), "Дуга");
    EXPECT_EQ(cd->GetCommandDescription("Place Line"), "Размещение");
    EXPECT_TRUE(cd->Enabled);
    EXPECT_TRUE(cd->FileRequired);
    // An action has no command class, and CreateFromDef returns null for such a definition.
    EXPECT_EQ(cd->CmdClass, nullptr);
}

// Records what its constructor could see. SeenIdInConstructor starts at -1, so a 0 proves that the
// constructor ran before the ID was copied in.
class TSampleCommand : public TPLCommand {
public:
    TSampleCommand() {
        FPriority = cpHigh;
        // The handler holds this, so the object must not be copied or moved while the handler may
        // be called.
        Events().OnReset = [this](bool&) { ++Resets; };
        SeenIdInConstructor = CommandId();
    }
    int Resets = 0;
    std::int32_t SeenIdInConstructor = -1;
};

TEST(CommandBaseTest, CreateFromDefRunsTheSubclassFirstThenCopiesTheDefinition) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TSampleCommand>(), "Snap", "Привязки", "Привязка", false);
    cd->ID = 7;
    cd->ModuleCode = "KM3T";
    cd->DFClass = "TFormSnap";
    // There are three values but only two descriptions. "middle" finds the second one in spite of
    // its case, while "Center" has none at its position and gets the description of the
    // definition, as the unknown "Other" does.
    cd->Parameters = {{"Mode", {"KeyPoint", "Middle", "Center"}, {"Ключевая точка", "Середина"}}};

    const struct {
        const char* sub;
        const char* description;
    } rows[] = {{"", "Привязка"}, {"middle", "Середина"}, {"Center", "Привязка"}, {"Other", "Привязка"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sub);
        std::unique_ptr<TPLCommand> c = TPLCommand::CreateFromDef(*cd, r.sub);
        ASSERT_NE(c, nullptr);
        auto* s = dynamic_cast<TSampleCommand*>(c.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->SeenIdInConstructor, 0);
        // The priority set in the constructor is still there after the definition has been copied,
        // whereas the ID changes from 0 to 7.
        EXPECT_EQ(c->Priority(), cpHigh);
        EXPECT_EQ(c->CommandId(), 7);
        EXPECT_EQ(c->Name(), "Snap");
        EXPECT_EQ(c->Category(), "Привязки");
        EXPECT_EQ(c->ModuleCode(), "KM3T");
        EXPECT_EQ(c->UserFormClass(), "TFormSnap");
        EXPECT_EQ(c->Description(), r.description);
        EXPECT_EQ(c->ExceptionLimit(), 1);
        EXPECT_TRUE(c->UseDrawAssistant());
        bool brk = false;
        // The handler is called directly. Each row makes a new command, so the count is 1 every
        // time.
        c->Events().OnReset(brk);
        EXPECT_EQ(s->Resets, 1);
    }
    auto action = TCommandDef::CreateActionDef("Undo", "Правка", "", true);
    EXPECT_EQ(TPLCommand::CreateFromDef(*action, ""), nullptr);
}

TEST(CommandClassTest, InstanceTestAcceptsDerivedClasses) {
    class TDerived : public TSampleCommand {};
    TDerived derived;
    TPLCommand base;
    EXPECT_TRUE(CommandClassOf<TSampleCommand>()->IsInstance(derived));
    EXPECT_FALSE(CommandClassOf<TDerived>()->IsInstance(base));
    EXPECT_FALSE(CommandClassOf<TSampleCommand>()->IsInstance(base));
}

TEST(AppShortCutTest, ValuesFollowTheKeyAndShiftStateLayouts) {
    // The key code sits in the low part: 'S' is 83. Ctrl adds 0x4000, Shift 0x2000 and Alt 0x8000,
    // so Ctrl with Shift gives 0x6000 and Ctrl with Alt 0xC000. The mouse button ssLeft adds
    // nothing to a key.
    EXPECT_EQ(KeyShortCutValue('S', TShiftState{ssCtrl}), 0x4000 + 83);
    EXPECT_EQ(KeyShortCutValue('S', TShiftState{ssCtrl, ssShift, ssLeft}), 0x6000 + 83);
    EXPECT_EQ(KeyShortCutValue('S', TShiftState{ssCtrl, ssAlt}), 0xC000 + 83);
    EXPECT_EQ(KeyShortCutValue(192, TShiftState{}), 192);

    const TAppShortCut key = TAppShortCut::Create(0x4000 + 83, "FilesManager SaveActive", "Сохранить");
    EXPECT_FALSE(key.OnButtonDown);
    // A mouse shortcut stores the whole shift state, button included, as a number, and
    // MouseShortCut turns it back into the same set.
    const TAppShortCut mouse = TAppShortCut::CreateMouseSC(TShiftState{ssCtrl, ssLeft}, "Add Selection", "");
    EXPECT_EQ(mouse.SCData, 12);
    EXPECT_TRUE(mouse.OnButtonDown);
    EXPECT_EQ(mouse.MouseShortCut(), (TShiftState{ssCtrl, ssLeft}));
    EXPECT_EQ(mouse.NavigationMode, vnNone);
    EXPECT_EQ(mouse.SelectionMode, smNone);
}

}  // namespace
}  // namespace cvp
