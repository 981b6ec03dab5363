#pragma once
// The Qt side of the annotation commands: the views of their panels kept as models (TCommandPanel), each laid out
// as the panel was drawn by hand, and the link through which the commands reach the style windows.
// A user's action goes to the control's handler, then the view shows the model again, as it does
// when the model announces a change; once the panel is gone the view shows and reports nothing.
#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace cvp {

class TCommandPanel;
class TCalcEdit;
class TEditTextNodeNumberPanel;
class TEditTextPanel;
class TPlaceTextPanel;
class TPlaceCalloutPanel;
class TPlaceDimensionPanel;
class TPlaceTextNodePanel;

class TAnnotationPanelView : public QWidget {
public:
    TAnnotationPanelView(TCommandPanel& panel, QWidget* parent);
    // Shows the model's values.
    virtual void Refresh() = 0;

protected:
    // Wires the model's announcements and shows it: the last step of a view's constructor; with
    // fit the view takes its layout's size as its least size.
    void Bind(bool fit = true);
    // The action of the control of that label (as the panel names it before translation).
    void Act(const char* label, double value);
    void ActText(const char* label, const std::string& text);
    bool Gone() const { return FLifetime.expired(); }

private:
    TCommandPanel& FPanel;  // only while the panel lives
    std::weak_ptr<const void> FLifetime;
};

// "Размерный элемент": the style list with "...", and the group of the placement lists.
class TPlaceDimensionPanelView final : public TAnnotationPanelView {
public:
    TPlaceDimensionPanelView(TPlaceDimensionPanel& panel, QWidget* parent = nullptr);
    void Refresh() override;
    QComboBox *StyleCombo, *AlignmentCombo, *TextPlacementCombo;

private:
    TPlaceDimensionPanel& FModel;
};

// "Установка текста": the placement, the angle and the width.
class TPlaceTextPanelView final : public TAnnotationPanelView {
public:
    TPlaceTextPanelView(TPlaceTextPanel& panel, QWidget* parent = nullptr);
    void Refresh() override;
    QComboBox* TextPlacementCombo;
    QDoubleSpinBox* ActiveAngleSE;
    TCalcEdit* TextWidthCE;

private:
    TPlaceTextPanel& FModel;
};

// "Редактирование текста": the angle and the width, shown for free texts only.
class TEditTextPanelView final : public TAnnotationPanelView {
public:
    TEditTextPanelView(TEditTextPanel& panel, QWidget* parent = nullptr);
    void Refresh() override;
    QWidget* pnlGeneral;
    QDoubleSpinBox* ActiveAngleSE;
    TCalcEdit* TextWidthCE;

private:
    TEditTextPanel& FModel;
};

// "Установка выноски": the style list with "..." and the starting point.
class TPlaceCalloutPanelView final : public TAnnotationPanelView {
public:
    TPlaceCalloutPanelView(TPlaceCalloutPanel& panel, QWidget* parent = nullptr);
    void Refresh() override;
    QComboBox *StyleCombo, *StartingPoint;

private:
    TPlaceCalloutPanel& FModel;
};

// "Установка текстового узла": the style list with "..." and the angle.
class TPlaceTextNodePanelView final : public TAnnotationPanelView {
public:
    TPlaceTextNodePanelView(TPlaceTextNodePanel& panel, QWidget* parent = nullptr);
    void Refresh() override;
    QComboBox* StyleCombo;
    QPushButton* StylesBtn;
    QDoubleSpinBox* ActiveAngleSE;

private:
    TPlaceTextNodePanel& FModel;
};

// "Изменение номера узла": the number and "применить".
class TEditTextNodeNumberPanelView final : public TAnnotationPanelView {
public:
    TEditTextNodeNumberPanelView(TEditTextNodeNumberPanel& panel, QWidget* parent = nullptr);
    void Refresh() override;
    QSpinBox* ActiveNumberSE;
    QPushButton* StylesBtn;  // "применить"

private:
    TEditTextNodeNumberPanel& FModel;
};

// Registers the tool-window classes of the text editor ("TFormTextDialog") and the table
// properties dialog ("TTablePropertiesForm") and the views of the annotation panels with the main
// window, and installs the style-window link of the annotation commands.
void RegisterAnnotationWindows();

}  // namespace cvp
