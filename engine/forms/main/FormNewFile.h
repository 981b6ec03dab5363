#pragma once
// `TNewFileForm`, the new-drawing dialog: the path of the new file (chosen through the save dialog),
// its kind (empty 2D, empty 3D, or a copy of a template drawing) and the template's path. It only
// collects the answers; it remembers the last folder ("LastFileDir") and the last template
// ("LastSeed") under the application's settings key.
#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cvp {

class IAppUi;
class ISettingsStore;

class TNewFileForm final : public QDialog {
public:
    // ui: the file dialogs; store and settingsKey: where the remembered values live; programFolder:
    // their defaults.
    TNewFileForm(IAppUi& ui, ISettingsStore& store, std::string settingsKey, std::string programFolder,
                 QWidget* parent = nullptr);

    // What showing does: the template path from the settings, the file path emptied, "Принять" off.
    void FormShow();
    // "..." beside the file path, beside the template path; "Принять".
    void ChooseFile();
    void ChooseTemplate();
    void AcceptClick();
    // The kind radio buttons.
    void KindChanged();

    std::string FilePath() const;
    bool Is2D() const;
    // The template path when "По шаблону" is chosen.
    std::optional<std::string> TemplatePath() const;

    QLineEdit* LabeledEdit1 = nullptr;     // file
    QRadioButton* RadioButton1 = nullptr;  // 2D
    QRadioButton* RadioButton2 = nullptr;  // 3D
    QRadioButton* RadioButton3 = nullptr;  // template
    QLineEdit* LabeledEdit2 = nullptr;     // template path
    QPushButton* cxButton1 = nullptr;      // Отмена
    QPushButton* cxButton2 = nullptr;      // Принять
    QPushButton* cxButton3 = nullptr;      // ... file
    QPushButton* cxButton4 = nullptr;      // ... template

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::string LastFolder();
    std::string LastTemplate();

    IAppUi& FUi;
    ISettingsStore& FStore;
    std::string FKey, FProgramFolder;
};

}  // namespace cvp
