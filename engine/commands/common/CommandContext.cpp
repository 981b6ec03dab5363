/*
 * Reaches the application on each call and keeps nothing between calls, so every answer follows
 * the drawing and the drawing aid active at that moment. New elements go through
 * TakeActiveAttributes before they are registered, either as one operation on the active drawing
 * or inside a change the command already holds. A click's frame comes from the drawing aid while
 * that is active and from the view otherwise.
 */
#include "engine/commands/common/CommandContext.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLElement.h"

namespace cvp::commands {

// Dereferences the application unchecked, so whatever may run after the application is gone must
// test CADApplication() first, as the destructor of TCursorStack does.
TCADApplication& App() { return *CADApplication(); }
TCommandManager& CM() { return App().CommandManager(); }
TPLFile* ActiveFile() { return App().ActiveFile(); }

void TakeActiveAttributes(TPLElement& element, TTakes takes) {
    TCADApplication& app = App();
    TPLFile* f = ActiveFile();
    // The active level is the active drawing's.
    const std::uint16_t level = f ? f->LevelsInfo().ActiveLevel : 0;
    if (takes == TTakes::OwnLevel) {
        // The qualified call goes past an override of SetLevel, so a complex element's parts keep
        // their levels.
        element.TPLElement::SetLevel(level);
        return;
    }
    if (takes == TTakes::LevelAndLook) {
        // A copy, so that putting in the drawing's level leaves the application's own attributes
        // unchanged.
        TAppGraphicAttributes ga = app.GAttributes;
        ga.Level = level;
        element.SetGraphicAttributes(ga);
        if (auto* text = dynamic_cast<TPLText*>(&element)) {
            // Follows SetGraphicAttributes so that this colour is the one that stays; a text
            // without a style takes the active text colour.
            const TTxtStyle* style = text->TextStyle().get();
            text->SetColor(style && style->FixedColor() ? style->TextColor() : ga.TextColor);
        }
    }
    // A complex element's own header as well as its parts'.
    element.SetLevel(level);
}

std::vector<std::int32_t> RegisterNewElements(const std::string& name,
                                              std::vector<std::unique_ptr<TPLElement>> elements, TTakes takes) {
    TPLFile* f = ActiveFile();
    if (!f) return {};
    // Null entries take no attributes but are still passed on with the rest.
    for (const auto& e : elements)
        if (e) TakeActiveAttributes(*e, takes);
    return cvp::RegisterNewElements(*f, name, std::move(elements));
}

std::int32_t RegisterNewElement(const std::string& name, std::unique_ptr<TPLElement> element, TTakes takes) {
    TPLFile* f = ActiveFile();
    if (!f || !element) return 0;
    TakeActiveAttributes(*element, takes);
    return cvp::RegisterNewElement(*f, name, std::move(element));
}

std::int32_t AddNewElement(TChangeScope& scope, std::unique_ptr<TPLElement>& element, TTakes takes) {
    if (!element) return 0;
    TakeActiveAttributes(*element, takes);
    return scope.Add(element);
}

TDrawAssistant* DrawAid() { return dynamic_cast<TDrawAssistant*>(App().DrawAssistant()); }

TDrawAssistant* ActiveDrawAid() {
    TDrawAssistant* da = DrawAid();
    return da && da->Active() ? da : nullptr;
}

void Unsnap() {
    if (auto* s = dynamic_cast<TSnapCommand*>(App().Snapper())) s->Unsnap();
}

void Prompt(const std::string& text) { CM().CommandMessage(text); }

TClickFrame ViewFrame(IView* view) {
    TClickFrame f;
    if (ISnapView* sv = SnapViewOf(view)) {
        f.X = sv->ViewXVector();
        f.Y = sv->ViewYVector();
        f.N = sv->ViewVector();
    }
    return f;
}

TClickFrame ActiveFrame(IView* view) {
    if (TDrawAssistant* da = ActiveDrawAid()) return {da->Axe_X(), da->Axe_Y(), da->Axe_Z()};
    return ViewFrame(view);
}

}  // namespace cvp::commands
