#pragma once
// "Place TextNode" places numbered text nodes in the active text style; "Edit TextNodeNumber" gives
// a node a number no other node of the drawing has. Their panels are models (TCommandPanel) that
// the Qt side shows.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/commands/panel/CommandPanel.h"

#include <cstdint>
#include <memory>

namespace cvp {

class TCommandManager;
class TPLTextNode;
class TTxtStyle;

class TPlaceTextNodeCommand;

// The panel "Установка текстового узла": the text style ("..." opens the text styles window) and
// the angle in degrees.
class TPlaceTextNodePanel final : public TCommandPanel {
public:
    explicit TPlaceTextNodePanel(TPlaceTextNodeCommand& command);
    TPanelList Style;
    TPanelNumber Angle{0, true, true, -360, 360, 2};
    bool StylesDown = false;
};

class TPlaceTextNodeCommand final : public TPLCommand {
public:
    TPlaceTextNodeCommand();
    ~TPlaceTextNodeCommand() override;

    void StyleChosen(int index);
    void AngleChanged(double degrees);
    void RefillStyles();
    TPlaceTextNodePanel& Panel() const { return *FPanel; }
    const TTxtStyle& WorkingStyle() const { return *FActiveStyle; }

private:
    void DataPoint(const TVector3D& pt, bool& Handled);
    void StylesWindowEdit();

    std::shared_ptr<TTxtStyle> FActiveStyle;  // the working copy of the active style's settings
    TPlaceTextNodePanel* FPanel = nullptr;
    double FRotateAngle = 0;
    commands::TCursorStack FCursors;
};

class TEditTextNodeNumberCommand;

// The panel "Изменение номера узла": the number, and "применить", which takes input while the
// number is free and a node waits for it.
class TEditTextNodeNumberPanel final : public TCommandPanel {
public:
    explicit TEditTextNodeNumberPanel(TEditTextNodeNumberCommand& command);
    TPanelNumber Number{1, true, true, 1, 1000000000, 0};
    bool ApplyEnabled = false;
    bool ApplyDown = false;
};

// What "Edit TextNodeNumber" waits for: a node picked, then the number applied to it.
enum class TNodeNumberStep { Pick, Apply };

class TEditTextNodeNumberCommand final : public TPickElementCommand {
public:
    TEditTextNodeNumberCommand();
    ~TEditTextNodeNumberCommand() override;

    // The start from a node's number grip.
    static void LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt);

    void NumberEntered(int n);
    void ApplyClick();
    TEditTextNodeNumberPanel& Panel() const { return *FPanel; }
    TPLTextNode* Node() const { return FTextNodeObj; }
    bool IsAccepted() const { return Accepted; }
    TNodeNumberStep Step() const { return FStep; }

private:
    void Activate();
    void PickElement();
    void Reset(bool& Handled);
    void StartNodePick();
    void ShowApply(bool enabled);

    TEditTextNodeNumberPanel* FPanel = nullptr;
    TPLTextNode* FTextNodeObj = nullptr;  // not owned
    TPLElement* FGiven = nullptr;         // the node of a grip start, not owned
    std::int32_t FCurrentNumber = 0;
    TNodeNumberStep FStep = TNodeNumberStep::Pick;
    bool Accepted = false, HandleMode = false;  // the number typed is free; started from a grip
    commands::TCursorStack FCursors;
};

// "Place TextNode" and "Edit TextNodeNumber" (also from a node's number grip).
void RegisterPlaceTextNode(TCommandManager& cm);
void RegisterEditTextNodeNumber(TCommandManager& cm);

}  // namespace cvp
