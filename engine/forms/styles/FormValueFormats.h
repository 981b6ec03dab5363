// The value formats window: the kind (number, date-time, text), prefix and suffix, the digits
// and flags of numbers, the parts of dates and times, or a format string of the user's own with
// the help text of the specifiers, and the result on a sample value. The collection has no
// default entry; while it is empty the window edits a scratch format that New adds.
#pragma once

#include "engine/annotation/ValueFormat.h"
#include "engine/annotation/ValueFormatFields.h"
#include "engine/forms/styles/FormStylesBase.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace cvp {

class TValueFormatsForm : public TStylesForm {
public:
    explicit TValueFormatsForm(QWidget* parentForm = nullptr);
    TValueFormat* Format() const { return static_cast<TValueFormat*>(FSelectedStyle.get()); }

    // The collection's active format shown.
    void ChangeFormat();
    // The kind chosen: its page, the window's settings written into the format.
    void FormatTypeChosen(int kind);
    void CustomStringClicked(bool on);
    // The result on the sample editors' value, and the settings shown.
    void UpdateResult();

    QComboBox *cbFormatType, *cbDays, *cbMonths, *cbYears, *cbHours, *cbMinutes, *cbSeconds;
    QLineEdit *tePrefix, *teSuffix, *teFormatString, *teInput, *teResult;
    QSpinBox *seIntegerDigits, *seDecimalDigits;
    QCheckBox *chbThousands, *chbTrailingZeros, *chbScientific, *chbDateDelimeter, *chbTimeDelimeter, *chbAM_PM,
        *chbCustomString;
    QDoubleSpinBox* ceInput;
    QDateEdit* deInput;
    QTimeEdit* tmeInput;
    QStackedWidget* Pages;
    QPlainTextEdit *mmNumeric, *mmDateTime;

protected:
    TNamedObjectsCollection* Collection() const override;
    std::shared_ptr<TNamedObject> MakeStyle(const std::string& Name) override;
    void ShowStyle() override;
    std::shared_ptr<TNamedObject> ChooseSelected() const override;

private:
    // The settings with the selected format, and what they hold put into the editors.
    TValueFormatFields& Fields();
    void ShowFields();
    // A setting stored by its control: then the buttons, the result and OnEdit.
    void SettingEdited(QObject* sender);
    TValueFormatFields FFields;
    mutable std::shared_ptr<TValueFormat> FScratch;
};

}  // namespace cvp
