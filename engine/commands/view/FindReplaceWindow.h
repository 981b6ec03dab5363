#pragma once
// The Qt tool window "Найти и заменить" over the running find command's window model
// (`TFindReplaceForm`): the texts, the options, the element kinds and the text properties, the
// find, step, replace and pick buttons and the count of hits. Closing it ends the command.
#include "engine/views/AppChildForm.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cvp {

class TFindReplaceForm;

class TFindReplaceWindow final : public TAppChildForm {
public:
    explicit TFindReplaceWindow(QWidget* parentForm = nullptr);
    // Takes the running command's state into the controls; hides when none runs.
    void Refresh();

    QLineEdit* SearchEdit() const { return FSearch; }
    QLineEdit* ReplaceEdit() const { return FReplace; }
    QCheckBox* CaseBox() const { return FCase; }
    QPushButton* FindButton() const { return FFind; }
    QPushButton* NextButton() const { return FNext; }
    QPushButton* ReplaceButton() const { return FReplaceOne; }
    QPushButton* ReplaceAllButton() const { return FReplaceAll; }
    QLabel* ResultLabel() const { return FResult; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Hands the controls' options to the model, runs the action, shows the result.
    void Act(void (TFindReplaceForm::*action)());
    void Store(TFindReplaceForm& m) const;

    bool FRefreshing = false;
    QLineEdit *FSearch = nullptr, *FReplace = nullptr, *FFont = nullptr;
    QCheckBox *FCase = nullptr, *FRegex = nullptr, *FWhole = nullptr, *FAllFiles = nullptr, *FSelected = nullptr,
              *FFence = nullptr;
    QCheckBox *FText = nullptr, *FTextNode = nullptr, *FDimension = nullptr, *FCallout = nullptr, *FTable = nullptr;
    QCheckBox *FUseFont = nullptr, *FUseHeight = nullptr, *FUseWidth = nullptr, *FUseAlign = nullptr;
    QComboBox *FFenceMode = nullptr, *FAlign = nullptr, *FView = nullptr;
    QDoubleSpinBox *FHeight = nullptr, *FWidth = nullptr;
    QPushButton *FFind = nullptr, *FPrev = nullptr, *FNext = nullptr, *FReplaceOne = nullptr, *FReplaceAll = nullptr,
                *FPick = nullptr;
    QLabel* FResult = nullptr;
};

// Registers the window class "TFindReplaceForm" with the tool-window factory.
void RegisterFindReplaceWindow();

}  // namespace cvp
