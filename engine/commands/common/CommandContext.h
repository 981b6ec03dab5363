#pragma once
// What every command reaches through the application: the application and its command manager,
// the active drawing, the drawing aid (typed, in place of casting the application's `IDrawAid`),
// the snapper, the prompt line, and the frame a click works in.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class IView;
class TCADApplication;
class TChangeScope;
class TCommandManager;
class TDrawAssistant;
class TPLElement;
class TPLFile;

namespace commands {

TCADApplication& App();
TCommandManager& CM();
// The active drawing; null without one.
TPLFile* ActiveFile();
// What a new element of a command takes of the active attributes, decided here for every command.
// Every new element stands on the active drawing's active level. Its look (colour, line width, line
// style, transparency; a region also its fill; a text the active text colour, or the colour its
// style fixes) is the active one, unless it keeps the look it was made with.
enum class TTakes : std::uint8_t {
    LevelAndLook,  // the active level and look
    Level,         // the active level, its parts too; the look it was made with
    OwnLevel,      // the active level for the element alone; its parts keep their levels and looks
};
void TakeActiveAttributes(TPLElement& element, TTakes takes = TTakes::LevelAndLook);

// The new elements of a command, each having taken the active attributes, registered in the active
// drawing as one operation (`RegisterNewElements` of engine/app/document/ChangeScope.h); empty (0)
// without an active drawing.
std::vector<std::int32_t> RegisterNewElements(const std::string& name,
                                              std::vector<std::unique_ptr<TPLElement>> elements,
                                              TTakes takes = TTakes::LevelAndLook);
std::int32_t RegisterNewElement(const std::string& name, std::unique_ptr<TPLElement> element,
                                TTakes takes = TTakes::LevelAndLook);
// The same within a change of the command's own (scope.Add): its id, or 0.
std::int32_t AddNewElement(TChangeScope& scope, std::unique_ptr<TPLElement>& element,
                           TTakes takes = TTakes::LevelAndLook);

// The drawing aid when it runs, active or not; null otherwise.
TDrawAssistant* DrawAid();
// The drawing aid when it runs and is active, else null.
TDrawAssistant* ActiveDrawAid();
// Releases the snapper's snap point (nothing when no snapper runs).
void Unsnap();
// The prompt line of the active command.
void Prompt(const std::string& text);

// The frame a click works in: the drawing aid's axes when it is active, else the view's (the top
// view's axes for a view without any).
struct TClickFrame {
    TVector3D X{1, 0, 0}, Y{0, 1, 0}, N{0, 0, 1};
};
TClickFrame ViewFrame(IView* view);
TClickFrame ActiveFrame(IView* view);

}  // namespace commands
}  // namespace cvp
