/*
 * Puts a line edit between the text block and the bottom of the styled dialog and ties the button
 * at index 0 to its content. The hooks fill, place and measure the edit for the base class.
 */
#include "planner/kit/InputStyledDialog.h"

#include <QLineEdit>

namespace cvp {

TInputStyledDialogForm::TInputStyledDialogForm(const std::string& editText,
                                               const TStyledDialogInputFormSettings& inputFormSettings,
                                               const TStyledDialogFormSettings& styledFormSettings,
                                               const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent),
      FEditText(editText),
      FInputFormSettings(inputFormSettings) {
    FTextEdit = new QLineEdit(this);
    connect(FTextEdit, &QLineEdit::textChanged, this, [this] { TextEditPropertiesChange(); });
}

std::string TInputStyledDialogForm::EditMessage() const { return FromQString(FTextEdit->text()); }

void TInputStyledDialogForm::TextEditPropertiesChange() { SetButtonEnabled(!FTextEdit->text().isEmpty(), 0); }

void TInputStyledDialogForm::InitCustomControls() {
    // The blocker silences `textChanged` while the initial text goes in, so the button's state is
    // set by the direct call below; an empty initial text leaves it disabled.
    const QSignalBlocker block(FTextEdit);
    FTextEdit->setText(ToQString(FEditText));
    TextEditPropertiesChange();
    FTextEdit->selectAll();
}

void TInputStyledDialogForm::PlaceCustomControls() {
    const int outer = FStyledFormSettings.TextBoxOuterIndent;
    // The indent applies on both sides: a client width of 400 with an indent of 20 leaves 360.
    FTextEdit->setGeometry(outer, GetIconBlockHeight() + GetTextBlockHeight() + FInputFormSettings.EditTopIndent,
                           ClientWidth() - 2 * outer, FTextEdit->sizeHint().height());
}

int TInputStyledDialogForm::GetRequiredHeight() const {
    return GetFixedBlocksHeight() + FTextEdit->height() + FInputFormSettings.EditTopIndent +
           FInputFormSettings.EditBottomIndent;
}

}  // namespace cvp
