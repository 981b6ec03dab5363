#pragma once
// The graphic attributes of elements (level, colour, line width, line style, transparency):
// "Match Attributes" (`TMatchAttributesCommand`) makes those of picked elements the application's
// active attributes; "Change Attributes" (`TChangeAttributesCommand`) writes its own set into
// picked elements or the selection, or reads a picked element's attributes into its set. Its
// panel is `TMatchAttributesForm` (FormMatchAttributes.h).
#include "engine/app/commands/PCommand.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/app/application/ElementsManager.h"
#include "engine/commands/common/PickElementCommand.h"

#include <functional>

namespace cvp {

class TCommandManager;
class TMatchAttributesForm;

// The panel "Атрибуты": which attributes are matched, and the hint of a level the active drawing
// lacks (the level box then shows red).
class TMatchPanel final : public TCommandPanel {
public:
    TMatchPanel();
    TPanelCheck Level, Color, Style, Weight;
    bool LevelMissing = false;
    TPanelText LevelHint;  // shown while the level is missing
};

class TMatchAttributesCommand final : public TPickElementCommand {
public:
    TMatchAttributesCommand();
    TMatchPanel& Panel() const { return *FPanel; }

private:
    void Picked();
    TMatchPanel* FPanel = nullptr;
};

class TChangeAttributesCommand final : public TPickElementCommand {
public:
    TChangeAttributesCommand();
    ~TChangeAttributesCommand() override;

    TMatchAttributesForm& Form() const { return *FForm; }
    // The panel's mode buttons: read (true) or change (false).
    void ChangeMode(bool readMode);
    // What the panel edits.
    bool ReadMode() const { return FReadMode; }
    bool LevelFlag = true, ColorFlag = true, LinewidthFlag = true, LinestyleFlag = true, TransparancyFlag = true;
    TAppGraphicAttributes att;
    std::function<void()> OnReadAttributes;
    std::function<void()> OnActivate;

private:
    void Activate();
    void Deactivate();
    void ApplyToSelection();
    void Picked();
    void RestartPick(bool actFileOnly);

    TMatchAttributesForm* FForm = nullptr;
    bool selected = false;
    bool FReadMode = false;
    TElementsArray ea;
    commands::TCursorStack FCursors;
};

void RegisterMatchCommands(TCommandManager& cm);

}  // namespace cvp
