// The annotation commands that hold an element made with the active drawing's styles, when that
// drawing closes or another becomes active while they run: what they hold afterwards names the
// styles of the drawing active now (or none), never those of the drawing gone.
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/CalloutCommands.h"
#include "engine/commands/annotate/DimensionCommand.h"
#include "engine/commands/annotate/TableCommands.h"
#include "engine/commands/annotate/TextCommands.h"

#include <functional>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

class DrawingGoneTest : public AnnotateTest {
protected:
    // A new drawing of its own name; active when activate is set.
    std::int32_t NewDrawing(bool activate) {
        const std::int32_t active = app().ActiveFile() ? app().ActiveFile()->FileId() : -1;
        const std::int32_t id =
            app().CreateFile(Dir.Path("files/drawing-" + std::to_string(++FCreated) + ".qvdr"), ft3D, "", nullptr);
        app().SetActiveFile(activate || active < 0 ? id : active);
        return id;
    }
    int FCreated = 0;
};

// The elements a running command holds of a drawing (none yet: empty).
using THeld = std::function<std::vector<const TPLElement*>(TPLCommand&)>;

// The styles manager an element reaches, null for none.
const TStylesManager* StylesOf(const TPLElement& e) { return e.SM() ? e.SM()->NamedStyles() : nullptr; }

template <class C>
C& As(TPLCommand& c) {
    return dynamic_cast<C&>(c);
}

TEST_F(DrawingGoneTest, WhatARunningCommandHoldsFollowsTheActiveDrawing) {
    const struct {
        const char* keyIn;
        const char* name;
        int points;  // data points given before the drawing goes
        THeld held;
    } commands[] = {
        {"Place Callout", "Place Callout", 1,
         [](TPLCommand& c) {
             const TPLCallOut& e = As<TPlaceCalloutCommand>(c).Template();
             std::vector<const TPLElement*> out{&e};
             if (e.LabelObj()) out.push_back(e.LabelObj());
             return out;
         }},
        {"Place Text", "Place Text", 0,
         [](TPLCommand& c) { return std::vector<const TPLElement*>{&As<TPlaceTextCommand>(c).Template()}; }},
        {"Place Table", "Place Table", 1,
         [](TPLCommand& c) {
             std::vector<const TPLElement*> out;
             if (auto* t = As<TPlaceTableCommand>(c).Preview()) out.push_back(t);
             return out;
         }},
        {"Place Dimension Linear", "Place Dimension", 1,
         [](TPLCommand& c) {
             std::vector<const TPLElement*> out;
             if (auto* d = As<TPlaceDimensionCommand>(c).Preview()) out.push_back(d);
             return out;
         }},
    };
    enum TGoing { CloseWithAnotherOpen, CloseTheOnlyOne, ActivateAnother };
    const struct {
        const char* name;
        TGoing going;
    } ways[] = {
        {"closed, another drawing open", CloseWithAnotherOpen},
        {"closed, the only drawing", CloseTheOnlyOne},
        {"another drawing activated", ActivateAnother},
    };
    for (const auto& way : ways) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.keyIn) + ", " + way.name);
            // Each case begins with one drawing, active.
            while (TPLFile* f = app().ActiveFile()) app().CloseFile(f->FileId(), false, true, true);
            const std::int32_t first = NewDrawing(true);
            if (way.going == CloseWithAnotherOpen) NewDrawing(false);
            const TStylesManager* gone = &Drawing().StylesManager();

            KeyIn(c.keyIn);
            TPLCommand* cmd = Active();
            ASSERT_NE(cmd, nullptr);
            for (int i = 0; i < c.points; ++i) {
                MoveTo({10.0 + 20 * i, 5, 0});
                DataPoint({10.0 + 20 * i, 5, 0});
            }
            MoveTo({40, 30, 0});
            const std::vector<const TPLElement*> before = c.held(*cmd);
            ASSERT_FALSE(before.empty());
            for (const TPLElement* e : before) ASSERT_EQ(StylesOf(*e), gone);

            if (way.going == ActivateAnother)
                NewDrawing(true);
            else
                app().CloseFile(first, false, true, true);
            TPLFile* now = app().ActiveFile();
            if (now) FileId = now->FileId();
            ASSERT_EQ(now == nullptr, way.going == CloseTheOnlyOne);
            const TStylesManager* live = now ? &now->StylesManager() : nullptr;

            // The command goes on: the pointer moves, a point is given, the view is drawn. A command
            // that ended with its drawing (its text editor closed) holds nothing.
            MoveTo({60, 40, 0});
            if (now) DataPoint({60, 40, 0});
            MoveTo({80, 50, 0});
            Paint();
            TPLCommand* still = Running(c.name);
            if (way.going != CloseTheOnlyOne) {
                ASSERT_EQ(still, cmd);
            }
            if (still)
                for (const TPLElement* e : c.held(*still)) {
                    EXPECT_NE(StylesOf(*e), gone);
                    EXPECT_EQ(StylesOf(*e), live);
                }
            app().Listener().ResetEvent();
            app().Listener().ResetEvent();
            app().Listener().ResetEvent();
        }
    }
}

}  // namespace
}  // namespace cvp::test
