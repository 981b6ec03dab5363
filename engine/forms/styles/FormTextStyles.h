// The text styles window: font face, height and width with the proportion lock, bold, italic
// with its slant, underline, spacings, alignment, a fixed colour with its fill. A rename waits in
// the list until Save. The text commands drive it through UpdateForm, ChangeStyle and OnEdit.
#pragma once

#include "engine/annotation/TextStyleFields.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/forms/styles/FormStylesBase.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QPushButton;

namespace cvp {

class TColorField;

class TTextStylesForm : public TStylesForm {
public:
    explicit TTextStylesForm(QWidget* parentForm = nullptr);

    // The collection's active style shown, without OnEdit and without moving the list focus.
    void ChangeStyle();
    TTxtStyle* Style() const { return static_cast<TTxtStyle*>(FSelectedStyle.get()); }

    // The handlers of the editors.
    void FontNameChanged(const std::string& face);
    void HeightChanged(double v);
    void WidthChanged(double v);
    void LockToggled(bool down);
    void ColorChecked(bool on);
    void FillTypeChosen(int index);
    void TextColorPicked(int index);
    void FillColorPicked(int index);

    QFontComboBox* FontNameCB;
    QDoubleSpinBox *SpinHeight, *SpinWidth, *SpinSlantAngle, *SpinIntercharSpace, *SpinLineSpace;
    QPushButton* LockBtn2;
    QCheckBox *chbxBold, *chbxItalic, *chbxUnderline, *chbxColor;
    QComboBox *AlignmentCB, *FillTypeCB;
    TColorField *ColorCB, *FillColorCCB;

protected:
    TNamedObjectsCollection* Collection() const override;
    std::shared_ptr<TNamedObject> MakeStyle(const std::string& Name) override;
    void ShowStyle() override;

private:
    // The fields with the selected style, and what they show put into the editors.
    TTextStyleFields& Fields();
    void ShowFields();
    // An edit of the fields, then the editors and (with a style) the buttons and OnEdit.
    void Forward(const std::function<void(TTextStyleFields&)>& edit);
    TTextStyleFields FFields;
};

}  // namespace cvp
