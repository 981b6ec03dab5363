#pragma once
// `TInputStyledDialogForm`: the styled dialog with a one-line text entry; the first button
// is enabled only while the entry is not empty.
#include "planner/kit/BaseStyledDialog.h"

class QLineEdit;

namespace cvp {

class TInputStyledDialogForm : public TBaseStyledDialogForm {
public:
    TInputStyledDialogForm(const std::string& editText, const TStyledDialogInputFormSettings& inputFormSettings,
                           const TStyledDialogFormSettings& styledFormSettings,
                           const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);

    std::string EditMessage() const;
    QLineEdit* TextEdit() const { return FTextEdit; }
    void TextEditPropertiesChange();

protected:
    void InitCustomControls() override;
    void PlaceCustomControls() override;
    int GetRequiredHeight() const override;

private:
    std::string FEditText;
    TStyledDialogInputFormSettings FInputFormSettings;
    QLineEdit* FTextEdit = nullptr;
};

}  // namespace cvp
