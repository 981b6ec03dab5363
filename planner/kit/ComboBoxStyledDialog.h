#pragma once
// `TComboBoxStyledDialogForm`: the styled dialog with a choice from a list (a fixed list
// when read-only, else an editable one); the first button is enabled while the text is not
// empty, or always when the list offers an empty entry.
#include "planner/kit/BaseStyledDialog.h"

class QComboBox;

namespace cvp {

class TComboBoxStyledDialogForm : public TBaseStyledDialogForm {
public:
    TComboBoxStyledDialogForm(const TStyledDialogComboBoxFormSettings& comboBoxFormSettings,
                              const TStyledDialogComboBoxOptions& comboBoxOptions,
                              const TStyledDialogFormSettings& styledFormSettings,
                              const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);

    int SelectedIndex() const;
    std::string EditMessage() const;
    QComboBox* ComboBox() const { return FComboBox; }
    void ComboBoxPropertiesChange();

protected:
    void InitCustomControls() override;
    void PlaceCustomControls() override;
    int GetRequiredHeight() const override;

private:
    TStyledDialogComboBoxFormSettings FComboBoxFormSettings;
    TStyledDialogComboBoxOptions FComboBoxOptions;
    QComboBox* FComboBox = nullptr;
};

}  // namespace cvp
