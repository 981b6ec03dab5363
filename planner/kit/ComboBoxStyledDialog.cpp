#include "planner/kit/ComboBoxStyledDialog.h"

#include "planner/kit/KitStyle.h"

#include <QComboBox>
#include <QLineEdit>

namespace cvp {

TComboBoxStyledDialogForm::TComboBoxStyledDialogForm(const TStyledDialogComboBoxFormSettings& comboBoxFormSettings,
                                                     const TStyledDialogComboBoxOptions& comboBoxOptions,
                                                     const TStyledDialogFormSettings& styledFormSettings,
                                                     const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent),
      FComboBoxFormSettings(comboBoxFormSettings),
      FComboBoxOptions(comboBoxOptions) {
    FComboBox = new QComboBox(this);
    FComboBox->setCursor(Qt::PointingHandCursor);
    FComboBox->setFont(KitFont(12));
    FComboBox->setEditable(!FComboBoxOptions.ReadOnly);
    connect(FComboBox, &QComboBox::currentTextChanged, this, [this] { ComboBoxPropertiesChange(); });
}

int TComboBoxStyledDialogForm::SelectedIndex() const { return FComboBox->currentIndex(); }

std::string TComboBoxStyledDialogForm::EditMessage() const { return FromQString(FComboBox->currentText()); }

void TComboBoxStyledDialogForm::ComboBoxPropertiesChange() {
    SetButtonEnabled(FComboBoxOptions.HaveEmptyItem || !FComboBox->currentText().isEmpty(), 0);
}

void TComboBoxStyledDialogForm::InitCustomControls() {
    {
        // The list is filled as one update; the state of the first button follows the
        // changes of the text from here on.
        const QSignalBlocker block(FComboBox);
        FComboBox->clear();
        if (FComboBoxOptions.HaveEmptyItem) FComboBox->addItem(QString());
        for (const std::string& item : FComboBoxOptions.Items) FComboBox->addItem(ToQString(item));
        FComboBox->setCurrentIndex(-1);
    }
    if (!FComboBoxOptions.InitialText.empty()) {
        const QString text = ToQString(FComboBoxOptions.InitialText);
        if (FComboBox->isEditable())
            FComboBox->setEditText(text);
        else
            FComboBox->setCurrentIndex(FComboBox->findText(text, Qt::MatchExactly));
    }
}

void TComboBoxStyledDialogForm::PlaceCustomControls() {
    const int outer = FStyledFormSettings.TextBoxOuterIndent;
    FComboBox->setGeometry(outer, GetIconBlockHeight() + GetTextBlockHeight() + FComboBoxFormSettings.EditTopIndent,
                           ClientWidth() - 2 * outer, FComboBox->sizeHint().height());
}

int TComboBoxStyledDialogForm::GetRequiredHeight() const {
    return GetFixedBlocksHeight() + FComboBox->height() + FComboBoxFormSettings.EditTopIndent +
           FComboBoxFormSettings.EditBottomIndent;
}

}  // namespace cvp
