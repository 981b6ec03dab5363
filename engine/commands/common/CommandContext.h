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
class TCommandManager;
class TDrawAssistant;
class TPLElement;
class TPLFile;

namespace commands {

TCADApplication& App();
TCommandManager& CM();
// The active drawing; null without one.
TPLFile* ActiveFile();
// The elements registered in the active drawing as one operation (`RegisterNewElements` of
// engine/app/document/ChangeScope.h); empty (0) without an active drawing.
std::vector<std::int32_t> RegisterNewElements(const std::string& name,
                                              std::vector<std::unique_ptr<TPLElement>> elements);
std::int32_t RegisterNewElement(const std::string& name, std::unique_ptr<TPLElement> element);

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
