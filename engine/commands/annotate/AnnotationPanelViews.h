#pragma once
// The Qt views of the annotation commands' panels kept as models, and the link through which the
// commands reach the style windows.
#include <QWidget>

#include <memory>

class QComboBox;

namespace cvp {

class TPlaceDimensionPanel;

// "Размерный элемент": the style list with "...", and the group of the placement lists.
class TPlaceDimensionPanelView final : public QWidget {
public:
    TPlaceDimensionPanelView(TPlaceDimensionPanel& panel, QWidget* parent = nullptr);
    ~TPlaceDimensionPanelView() override;
    // Shows the model's values.
    void Refresh();
    QComboBox *StyleCombo, *AlignmentCombo, *TextPlacementCombo;

private:
    // The panel, or null once it is gone.
    TPlaceDimensionPanel* Panel() const;
    void Act(const char* label, int value);

    TPlaceDimensionPanel& FPanel;  // only through Panel() but in the constructor
    std::weak_ptr<const void> FLifetime;
};

// Registers the views of the annotation panels with the main window and installs the style-window
// link of the annotation commands.
void RegisterAnnotationPanelViews();

}  // namespace cvp
