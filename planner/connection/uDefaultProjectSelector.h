#pragma once
// `TformDefaultProjectSelector`: the connection manager of the information-system client. It
// lists the named connections of "connectionSettings.ini" (most recently used first), lets the
// user add, edit and delete them, and connects or disconnects one by sending the parameters on
// the bus; `TQsAuth` does the connecting. No password is stored.
//
// `RegisterQsConnectionDialogs` puts the manager and a message box of the kit in `TQsAuth`'s
// seams.
#include "infrastructure/MessageBus2.h"
#include "infosystem/uAdditionalGenerics.h"
#include "infosystem/uQsCustomTypes.h"
#include "platform/IniFile.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace cvp {

class TformDefaultProjectSelector : public QDialog {
public:
    static constexpr const char* kNoneName = "__None__";

    explicit TformDefaultProjectSelector(QWidget* parent = nullptr);
    ~TformDefaultProjectSelector() override;

    // Sets up, loads the connections, subscribes to the bus and shows the window modally.
    void InitAndShowModal(const std::string& activeName);
    // The same without showing (the window is ready for `exec`).
    void Init(const std::string& activeName);
    // The file of the connections; by default in the common settings folder.
    void SetSettingsFile(const std::filesystem::path& file) { FSettingsFile = file; }
    const std::filesystem::path& SettingsFile() const { return FSettingsFile; }

    // Replaceable questions (tests answer them): the name of a new connection, and the user
    // and password of a connection (true: connect).
    std::function<bool(const std::string& prompt, std::string& value, const std::string& caption)> AskName;
    std::function<bool(std::string& userName, std::string& password)> AskCredentials;

    // Actions of the window.
    void AddConnection();
    // Checks and adds a connection; false (with an error message) for an empty or known name.
    bool AddConnectionNamed(const std::string& name);
    void DeleteFocused();
    void ConnectFocused();
    void DisconnectActive();
    void SetFocusedUrl(const std::string& url);
    void SetFocusedDescription(const std::string& description);

    std::string FocusedName() const;
    const std::string& ActiveProjectName() const { return activeProjectName; }
    // The listed names, top to bottom.
    std::vector<std::string> ListedNames() const;
    QListWidget* GridProjects() const { return FGridProjects; }
    QLineEdit* RowUrlBase() const { return FRowUrlBase; }
    QLineEdit* RowDescription() const { return FRowDescription; }
    QPushButton* BtnConnect() const { return FBtnConnect; }
    QPushButton* BtnDisconnect() const { return FBtnDisconnect; }
    QPushButton* BtnCancel() const { return FBtnCancel; }
    QToolButton* BtnAdd() const { return FBtnAdd; }
    QToolButton* BtnDelete() const { return FBtnDelete; }
    // Where the focus goes on showing.
    QWidget* InitialFocus() const;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadConnections();
    void InsertRow(const std::string& name, const std::string& url, const std::string& description);
    void FocusedRowChanged();
    void PlaceButtons();
    void Unsubscribe();
    static std::string Upper(const std::string& text);

    void qsConnect(TMessageBus2& bus, const TQsAuthConnectNotify& msg);
    void qsAuthException(TMessageBus2& bus, const TQsExceptionNotify& msg);

    TDictionaryTListOfValues<double, std::string> projectsList;  // upper-case names by last use
    std::map<std::string, std::string> projectDict;              // upper-case name -> name
    bool initialLoad = false;
    std::unique_ptr<TIniFile> settingsIni;
    std::string activeProjectName;
    std::filesystem::path FSettingsFile;
    bool FSubscribed = false;
    bool FConnecting = false;

    QListWidget* FGridProjects = nullptr;
    QLineEdit* FRowUrlBase = nullptr;
    QLineEdit* FRowDescription = nullptr;
    QToolButton* FBtnAdd = nullptr;
    QToolButton* FBtnDelete = nullptr;
    QPushButton* FBtnConnect = nullptr;
    QPushButton* FBtnDisconnect = nullptr;
    QPushButton* FBtnCancel = nullptr;
};

// Date-time of "lastSccessTime" as written in the file: "yyyy-mm-dd hh:nn:ss.zzz".
std::string ConnectionTimeText(double dateTime);
// false for text that is not such a date-time.
bool ParseConnectionTime(const std::string& text, double& dateTime);

// Puts the connection manager and the kit's message box into `TQsAuth`.
void RegisterQsConnectionDialogs();

}  // namespace cvp
