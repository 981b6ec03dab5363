#pragma once
// `TOstrandPasswordDialog`: the planner's start dialog. It logs in to an information-system server,
// lists the server's projects, lets the user choose one or create a new one for a facility object,
// and hands the chosen project to the main window (messages 2040/2041 to the receiver set with
// `SetLoginMainReceiver`). It also serves as the "loading" splash while a project loads.
// Server work runs on the shared thread pool; each task posts its result back (2025-2028) and
// the dialog reacts on the UI thread. Servers and users used before are kept in "AuthDialog.ini"
// in the per-user folder; a password sealed for the user there is filled in.
#include "infosystem/QsJson.h"
#include "planner/kit/CvP.Common.Form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidgetItem;

namespace cvp {

class TLoadPercentPage;
class TMessageReceiver;
class TOIAEBuilding;
class TOIAEProject;
class TQsObject;
class TSearchTreeFrame;
struct TPostedMessage;

enum TTabMode { tmLogin, tmProject, tmProjectLogin };
// Scoped: the engine's terminator kinds use the same short names.
enum class TTabType { ttNone, ttAuth, ttProject, ttLoading, ttNewProject, ttLoadingPercent };

namespace LoginMessage {
constexpr uint32_t Next = 1025;             // acts as "Далее"
constexpr uint32_t LoginDone = 2025;        // WParam 0 success, 1 error
constexpr uint32_t ProjectListDone = 2026;  // WParam 0 success, 1 error
constexpr uint32_t TreeDone = 2027;         // WParam 0 success, 1 error
constexpr uint32_t CreateDone = 2028;       // WParam 0 created, 1 error, 2 cancelled
constexpr uint32_t ValidateProject = 2040;  // to the main window: check, then load
constexpr uint32_t LoadProject = 2041;      // to the main window: load without a check
}  // namespace LoginMessage

// Where the chosen project goes: WParam the project object, LParam the opening mode in bits 16-23.
void SetLoginMainReceiver(std::weak_ptr<TMessageReceiver> receiver);

// The password stored for the user in the per-user folder ("AuthPassword.dat", sealed with the
// per-user data protection), or empty when there is none or it does not open. Never written here.
std::string StoredPassword();
std::string StoredPasswordFileName();

// The lines naming the missing data-scheme constants of a code-8 detail ("[Классы] a, b" ...).
std::string MissingConstsText(const TQsJson& detail);
// The text a failed login shows for the exception's message.
std::string LoginErrorText(const std::string& exceptionMessage);
// The name of a new project for a facility node's text.
std::string NewProjectName(const std::string& nodeText);

class TOstrandPasswordDialog : public TCommonCvPForm {
    Q_OBJECT
public:
    enum TNodeType { ntYaroo, ntEmpty };

    explicit TOstrandPasswordDialog(TTabMode mode, QWidget* parent = nullptr);
    ~TOstrandPasswordDialog() override;

    // The opening steps of the mode: history and password, the first page, the project-list task.
    void Open(const std::string& projectName);

    TTabType TabType() const { return FTabType; }
    void SetTabType(TTabType value);
    // 2 "Загрузка проекта", 3 "Авторизация", 4 "Получение списка проектов", 5 "Создание проекта".
    void SetLoadingCaption(int code);

    void btnOKClick();
    void btnCancelClick();
    void btnAddProjectClick();
    void TextEditororChange();

    // "AuthDialog.ini": read into the two lists; remember the typed pair; write (errors ignored).
    void LoadHistory();
    void RememberHistory();
    void SaveHistory();
    static std::string HistoryFileName();

    // The new-project page.
    void BuildNewProgectTree();
    void FillYarooTree();
    std::string UniqueProjectName(const std::string& Name) const;
    // Creates a complete empty project below the project list object; false when cancelled (the
    // project object made is deleted again); raises on errors. Runs on a worker.
    bool CreateNewProject(const std::string& YarooGUID, const std::string& ProjectName, int Year,
                          const std::string& Contract);

    bool CancelOperation() const;
    const std::string& NewPrjName() const { return FNewPrjName; }
    TQsObject* SelectedProjectObj() const { return FSelectedProjectObj; }
    TTabMode TabMode() const { return FTabMode; }

    QStackedWidget* PageMain;
    QWidget* PageAuth;
    QWidget* PageProject;
    QWidget* PageLoading;
    // The new-project page (with SearchTree, WaitPanel, SpinDate, MemoContract) and the progress
    // page are made when first shown: null before. A login or a loading page never shows them.
    QWidget* PageNewProject = nullptr;
    TLoadPercentPage* PageLoadingPercent = nullptr;
    QComboBox* cbURL;
    QComboBox* edtUser;
    QLineEdit* edtPassword;
    QComboBox* cbProject;
    QPushButton* btnAddProject;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* lblLoading;
    TSearchTreeFrame* SearchTree = nullptr;
    QLabel* WaitPanel = nullptr;
    QSpinBox* SpinDate = nullptr;
    QPlainTextEdit* MemoContract = nullptr;

    struct TShared;  // what the pool tasks share with the dialog

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnMessage(const TPostedMessage& message);
    void StartLogin();
    void StartProjectList();
    void FillProjectCombo();
    void ChooseProject();
    void CreateProjectClick();
    void UpdateOKState();
    void PlaceButtons(QWidget* panel, int logoTop);
    void MakeNewProjectPage();
    void MakeLoadingPercentPage();
    void CloseDialog();
    void YAROOTreeFocusedNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    std::shared_ptr<TShared> FShared;
    std::shared_ptr<TMessageReceiver> FReceiver;
    TTabMode FTabMode;
    TTabType FTabType = TTabType::ttNone;
    std::string FSelectedProjectName;
    std::string FNewPrjName;
    TQsObject* FSelectedProjectObj = nullptr;
    std::vector<std::unique_ptr<TOIAEProject>> FYAROOTree;
    bool FClosing = false;
    bool FRefocusing = false;
};

// Runs the dialog modally over the disabled main window; the main window is enabled again afterwards.
void PasswordDialogExecute(TTabMode Mode, const std::string& ProjectName);
// The modeless "loading" splash with the caption of Code.
void PasswordDialogShowLoading(int Code);
void PasswordDialogClose();
// The one dialog shown, or null.
TOstrandPasswordDialog* PasswordDialog();

}  // namespace cvp
