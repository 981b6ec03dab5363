#pragma once
// `TPopupColorSelectorForm`: the palette as a borderless popup. A click on a swatch reports its
// colour through `OnColorSelect` and closes the popup; a click elsewhere (the popup losing
// activation) closes it without a choice. A closed popup frees itself, so each choice uses a new one.
#include "planner/reports/Vexa.AdditionalPanelsForm.h"

#include <functional>

namespace cvp {

class TPopupColorSelectorForm : public TAdditionalPanelsForm {
    Q_OBJECT
public:
    using TColorSelectEvent = std::function<void(QObject* Sender, TColor AColor)>;

    explicit TPopupColorSelectorForm(QWidget* owner = nullptr);

    // Set before Init: the second row holds the fixed waste-flow colours instead of pastels.
    bool FlowColors() const { return FFlowColors; }
    void SetFlowColors(bool value) { FFlowColors = value; }
    TColorSelectEvent OnColorSelect;

    TPalette GetPalette() const override;
    void SwatchClick(QLabel& swatch) override;
    // Shows the popup with its top-left corner at the screen point, in front.
    void ShowAt(const QPoint& screenPos);

private:
    bool FFlowColors = false;
    bool FSelected = false;
};

}  // namespace cvp
