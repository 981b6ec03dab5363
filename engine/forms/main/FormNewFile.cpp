/*
 * Lets the user choose the path of a new drawing and whether it starts as 2D, as 3D or from a
 * template file. It creates no file: the choices are read back through the getters at the end.
 * Each showing clears the path and disables the accept button until a file is chosen. The last
 * folder and the last template are kept in the settings store under the key passed in, and offered
 * again next time.
 */
#include "engine/forms/main/FormNewFile.h"

#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <filesystem>

namespace cvp {

namespace {}  // namespace

TNewFileForm::TNewFileForm(IAppUi& ui, ISettingsStore& store, std::string settingsKey, std::string programFolder,
                           QWidget* parent)
    : QDialog(parent), FUi(ui), FStore(store), FKey(std::move(settingsKey)), FProgramFolder(std::move(programFolder)) {
    setObjectName("NewFileForm");
    setWindowTitle(Q("Новый файл"));
    resize(459, 194);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Q("Файл:"), this), 0, 0);
    LabeledEdit1 = new QLineEdit(this);
    // Read-only, so a path can come only from the file dialog, which also enables the accept
    // button.
    LabeledEdit1->setReadOnly(true);
    grid->addWidget(LabeledEdit1, 0, 1);
    cxButton3 = new QPushButton("...", this);
    grid->addWidget(cxButton3, 0, 2);

    auto* box = new QGroupBox(Q("Свойства"), this);
    auto* bl = new QGridLayout(box);
    RadioButton1 = new QRadioButton("2D", box);
    RadioButton2 = new QRadioButton("3D", box);
    RadioButton3 = new QRadioButton(Q("По шаблону"), box);
    // Checked before the toggled signals are connected, so KindChanged does not run here; the
    // template controls are therefore disabled by hand below.
    RadioButton2->setChecked(true);
    LabeledEdit2 = new QLineEdit(box);
    LabeledEdit2->setReadOnly(true);
    LabeledEdit2->setEnabled(false);
    cxButton4 = new QPushButton("...", box);
    cxButton4->setEnabled(false);
    bl->addWidget(RadioButton1, 0, 0);
    bl->addWidget(RadioButton2, 1, 0);
    bl->addWidget(RadioButton3, 2, 0);
    bl->addWidget(LabeledEdit2, 2, 1);
    bl->addWidget(cxButton4, 2, 2);
    grid->addWidget(box, 1, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(Q("Отмена"), this);
    cxButton2 = new QPushButton(Q("Принять"), this);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(cxButton3, &QPushButton::clicked, this, [this] { ChooseFile(); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { ChooseTemplate(); });
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxButton2, &QPushButton::clicked, this, [this] { AcceptClick(); });
    // Switching the choice toggles two buttons, so KindChanged runs twice; it reads the present
    // state, so the end result is the same.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::toggled, this, [this] { KindChanged(); });
    LocStrings().LocalizeForm(this);
}

std::string TNewFileForm::LastFolder() { return FStore.ReadStringDef(FKey, "LastFileDir", FProgramFolder); }

std::string TNewFileForm::LastTemplate() {
    // The empty last part adds a trailing separator: a program folder "/app" gives
    // "/app/workspace/", a folder and not a file name.
    const std::string def = (std::filesystem::path(FProgramFolder) / "workspace" / "").string();
    return FStore.ReadStringDef(FKey, "LastSeed", def);
}

// The 2D, 3D or template choice is not reset, so it carries over when the same dialog object is
// shown again.
void TNewFileForm::FormShow() {
    LabeledEdit2->setText(QString::fromStdString(LastTemplate()));
    LabeledEdit1->clear();
    cxButton2->setEnabled(false);
}

void TNewFileForm::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void TNewFileForm::ChooseFile() {
    const std::optional<std::string> name =
        FUi.SaveFileDialog(LocStrings().L("Новый файл"), "QVDR|*.qvdr", LastFolder(), "qvdr");
    // A cancelled dialog keeps the path chosen before and the button's state.
    if (!name || name->empty()) return;
    LabeledEdit1->setText(QString::fromStdString(*name));
    cxButton2->setEnabled(true);
}

void TNewFileForm::ChooseTemplate() {
    const std::optional<std::string> name =
        FUi.OpenFileDialog(LocStrings().L("Прототип"), "qvdr|*.qvdr", LabeledEdit2->text().toStdString());
    if (!name || name->empty()) return;
    LabeledEdit2->setText(QString::fromStdString(*name));
    // Stored at once, so the template is remembered even if the form is then cancelled; the folder
    // is stored only on acceptance.
    FStore.WriteString(FKey, "LastSeed", *name);
}

void TNewFileForm::KindChanged() {
    const bool seed = RadioButton3->isChecked();
    LabeledEdit2->setEnabled(seed);
    cxButton4->setEnabled(seed);
}

void TNewFileForm::AcceptClick() {
    const std::string path = FilePath();
    if (path.empty()) {
        reject();
        return;
    }
    // Only the folder is kept: "/work/a.qvdr" stores "/work".
    FStore.WriteString(FKey, "LastFileDir", std::filesystem::path(path).parent_path().string());
    accept();
}

std::string TNewFileForm::FilePath() const { return LabeledEdit1->text().toStdString(); }
// False for a template as well as for 3D; TemplatePath tells those two apart.
bool TNewFileForm::Is2D() const { return RadioButton1->isChecked(); }
std::optional<std::string> TNewFileForm::TemplatePath() const {
    // The radio button decides, since the edit holds a path even while another kind is chosen.
    if (!RadioButton3->isChecked()) return std::nullopt;
    return LabeledEdit2->text().toStdString();
}

}  // namespace cvp
