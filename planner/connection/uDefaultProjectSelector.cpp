/*
 * Keeps the connections in step in three places: the rows of the list, the sections of the ini
 * file, and two indexes by upper-case name. Init fills them and subscribes to the bus; from then
 * on each edit updates the row and the ini together. ConnectFocused sends the parameters and the
 * outcome returns through qsConnect or qsAuthException, which move to the UI thread before
 * touching the window. The enabled state of the buttons doubles as the rule for what the actions
 * may do. done ends the session: a null settingsIni marks the window as closed, and the editing
 * and connecting actions then return at once.
 */
#include "planner/connection/uDefaultProjectSelector.h"

#include "planner/connection/uInputBox.h"
#include "planner/connection/uQsPasswordDlg.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infrastructure/uHelpers.h"
#include "planner/kit/StyledDialogs.h"
#include "platform/DateTime.h"
#include "platform/Format.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cvp {

namespace {

const char* const kBaseUrl = "baseUrl";
const char* const kDescription = "description";
const char* const kLastUserName = "lastUserName";
// The key must stay spelled this way: files hold their times under it, and under another key
// LoadConnections would find none and date each connection now.
const char* const kLastSuccessTime = "lastSccessTime";
const char* const kDefaultUrl = "https://";

std::filesystem::path DefaultSettingsFile() {
    std::string folder = HostValueText(1, TQsVariant(int64_t{afSettings}));
    // The host's folder comes first; the application data folder serves when the host gives an
    // empty text.
    if (folder.empty()) folder = GetAppDataFolder("CV_Common", afSettings);
    return std::filesystem::path(folder) / "connectionSettings.ini";
}

// The list of connections; empty, it shows how to create one.
class TConnectionList : public QListWidget {
public:
    using QListWidget::QListWidget;
    QString EmptyHint;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first, so that the hint lies on top of the empty list's
        // background.
        QListWidget::paintEvent(event);
        if (count() > 0 || EmptyHint.isEmpty()) return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   EmptyHint);
    }
};

void ShowError(const std::string& text) { StyledMessageOk("Ошибка", text, sditError, sdatTalvir); }

// Runs f on the UI thread and waits for it.
void OnUiThread(const std::function<void()>& f) {
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call from the UI thread to itself would wait forever, so there f runs
    // directly, as it does without an application object.
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    // The call returns after f has run, which is why callers may capture their local variables by
    // reference.
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

}  // namespace

// The padding to three digits matters for reading back: 4 ms is written ".004", and
// ParseConnectionTime reads the digits as a whole number of milliseconds.
std::string ConnectionTimeText(double dateTime) {
    const TDateTimeParts p = DecodeDateTime(dateTime);
    return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second,
                  p.MilliSecond);
}

bool ParseConnectionTime(const std::string& text, double& dateTime) {
    TDateTimeParts p;
    char tail = 0;
    // The count tells the forms apart: "2024-03-05 07:08:09" gives 6, with ".123" it gives 7, and
    // a character after the milliseconds fills tail, gives 8 and is refused.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d%c", &p.Year, &p.Month, &p.Day, &p.Hour,
                              &p.Minute, &p.Second, &p.MilliSecond, &tail);
    if (n != 6 && n != 7) return false;
    if (n == 6) p.MilliSecond = 0;
    // The day is checked against 31 whatever the month; the date then goes to EncodeDateTime, and
    // a result that is not finite is refused. In that case dateTime has already been overwritten,
    // so a caller must not use it after false.
    if (p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > 31 || p.Hour > 23 || p.Minute > 59 || p.Second > 59 ||
        p.Hour < 0 || p.Minute < 0 || p.Second < 0 || p.MilliSecond < 0)
        return false;
    dateTime = EncodeDateTime(p);
    return std::isfinite(dateTime);
}

// Builds and wires the widgets but leaves the captions of the buttons to Init, which also sizes
// them. The two questions get their dialogs here and can be replaced before they are asked.
TformDefaultProjectSelector::TformDefaultProjectSelector(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(400, 300);
    AskName = [](const std::string& prompt, std::string& value, const std::string& caption) {
        return ShowInputBox(prompt, value, caption);
    };
    AskCredentials = [this](std::string& userName, std::string& password) {
        TformPasswordDlg dlg(this);
        dlg.Init(userName, password);
        // On cancel both arguments keep the values they came with.
        if (dlg.exec() != QDialog::Accepted) return false;
        userName = dlg.UserName();
        password = dlg.Password();
        return true;
    };

    FGridProjects = new TConnectionList(this);
    FBtnAdd = new QToolButton(this);
    FBtnAdd->setText(QStringLiteral("+"));
    FBtnDelete = new QToolButton(this);
    FBtnDelete->setText(QStringLiteral("\u2212"));
    FRowUrlBase = new QLineEdit(this);
    FRowDescription = new QLineEdit(this);
    FBtnConnect = new QPushButton(this);
    FBtnDisconnect = new QPushButton(this);
    FBtnCancel = new QPushButton(this);
    // Otherwise Enter in one of the edit fields would press a button of the dialog.
    for (QPushButton* b : {FBtnConnect, FBtnDisconnect, FBtnCancel}) b->setAutoDefault(false);

    auto* navigator = new QHBoxLayout;
    navigator->addWidget(FBtnAdd);
    navigator->addWidget(FBtnDelete);
    navigator->addStretch();
    auto* card = new QFormLayout;
    card->addRow(QStringLiteral("URL"), FRowUrlBase);
    card->addRow(QStringLiteral("Описание"), FRowDescription);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FGridProjects, 1);
    layout->addLayout(navigator);
    layout->addLayout(card);
    layout->addSpacing(FBtnConnect->sizeHint().height() + 16);  // the buttons are placed by hand

    connect(FGridProjects, &QListWidget::currentRowChanged, this, [this] { FocusedRowChanged(); });
    connect(FBtnAdd, &QToolButton::clicked, this, [this] { AddConnection(); });
    connect(FBtnDelete, &QToolButton::clicked, this, [this] { DeleteFocused(); });
    connect(FBtnConnect, &QPushButton::clicked, this, [this] { ConnectFocused(); });
    connect(FBtnDisconnect, &QPushButton::clicked, this, [this] { DisconnectActive(); });
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited reports what the user types and not setText, so filling the fields for another
    // row doesn't write to the ini.
    connect(FRowUrlBase, &QLineEdit::textEdited, this, [this](const QString& t) { SetFocusedUrl(t.toStdString()); });
    connect(FRowDescription, &QLineEdit::textEdited, this,
            [this](const QString& t) { SetFocusedDescription(t.toStdString()); });
}

// The bus holds a pointer to this window, so it must be withdrawn even if Init ran and the window
// was never closed through done.
TformDefaultProjectSelector::~TformDefaultProjectSelector() { Unsubscribe(); }

void TformDefaultProjectSelector::InitAndShowModal(const std::string& activeName) {
    Init(activeName);
    exec();
}

void TformDefaultProjectSelector::Init(const std::string& activeName) {
    activeProjectName = activeName;
    setWindowTitle(QStringLiteral("Менеджер подключений"));
    static_cast<TConnectionList*>(FGridProjects)->EmptyHint =
        QStringLiteral("Нажмите кнопку \"+\" для создания подключения");
    FBtnAdd->setToolTip(QStringLiteral("Добавить новое подключение"));
    FBtnDelete->setToolTip(QStringLiteral("Удалить выбранное подключение"));
    FBtnConnect->setText(QStringLiteral("Подключиться"));
    FBtnDisconnect->setText(QStringLiteral("Отключиться"));
    FBtnCancel->setText(QStringLiteral("Закрыть"));
    // The widths depend on the captions just set, and PlaceButtons computes with those widths.
    for (QPushButton* b : {FBtnConnect, FBtnDisconnect, FBtnCancel}) b->adjustSize();
    PlaceButtons();

    projectsList.Clear();
    projectDict.clear();
    initialLoad = true;
    // A file given through SetSettingsFile before Init takes precedence over the default one.
    if (FSettingsFile.empty()) FSettingsFile = DefaultSettingsFile();
    settingsIni = std::make_unique<TIniFile>(FSettingsFile);
    LoadConnections();
    initialLoad = false;

    // The flag keeps a second Init from subscribing the same window twice.
    if (!FSubscribed) {
        MessageBus().Subscribe<TQsAuthConnectNotify>(this, &TformDefaultProjectSelector::qsConnect, 10);
        MessageBus().Subscribe<TQsExceptionNotify>(this, &TformDefaultProjectSelector::qsAuthException);
        FSubscribed = true;
    }
    if (FGridProjects->count() > 0) FGridProjects->setCurrentRow(0);
    // Called directly as well, because no row change is signalled when the list is empty or the
    // row was already current, and the buttons must still follow activeProjectName.
    FocusedRowChanged();
}

void TformDefaultProjectSelector::LoadConnections() {
    for (const std::string& name : settingsIni->ReadSections()) {
        const std::string upper = Upper(name);
        // Names that differ only in case count as one connection: of "Office" and "OFFICE" the
        // section read first is listed.
        if (name.empty() || projectDict.count(upper)) continue;
        double time = 0;
        // A connection whose time is missing or unreadable is dated now, so it is listed near the
        // top and not dropped.
        if (!ParseConnectionTime(settingsIni->ReadString(name, kLastSuccessTime, ""), time)) time = NowDateTime();
        projectsList.AddValue(time, upper);
        projectDict[upper] = name;
    }
    // Oldest first, each inserted at the top: the most recent ends up first. Every name of a
    // time is listed, so that connections used at the very same moment all stay visible.
    for (double time : projectsList.Sort()) {
        for (const std::string& upper : *projectsList.TryGetValue(time)) {
            const std::string& name = projectDict[upper];
            InsertRow(name, settingsIni->ReadString(name, kBaseUrl, kDefaultUrl),
                      settingsIni->ReadString(name, kDescription, ""));
        }
    }
}

void TformDefaultProjectSelector::InsertRow(const std::string& name, const std::string& url,
                                            const std::string& description) {
    auto* item = new QListWidgetItem(QString::fromStdString(name));
    // The row carries its URL and description under these two roles; FocusedRowChanged fills the
    // edit fields from them and the setters write them back.
    item->setData(Qt::UserRole, QString::fromStdString(url));
    item->setData(Qt::UserRole + 1, QString::fromStdString(description));
    FGridProjects->insertItem(0, item);
}

std::string TformDefaultProjectSelector::Upper(const std::string& text) {
    // QString also converts letters outside ASCII, so "Подключение 1" and "ПОДКЛЮЧЕНИЕ 1" are the
    // same key.
    return QString::fromStdString(text).toUpper().toStdString();
}

std::string TformDefaultProjectSelector::FocusedName() const {
    const QListWidgetItem* item = FGridProjects->currentItem();
    // Callers get kNoneName and not an empty text, so they must compare with it before using the
    // result as an ini section.
    if (!item || item->text().isEmpty()) return kNoneName;
    return item->text().toStdString();
}

std::vector<std::string> TformDefaultProjectSelector::ListedNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < FGridProjects->count(); ++i) names.push_back(FGridProjects->item(i)->text().toStdString());
    return names;
}

// Brings buttons, fields and colours in line with the current row and activeProjectName. It must
// run after each change of either, since the actions test the buttons it enables.
void TformDefaultProjectSelector::FocusedRowChanged() {
    const QListWidgetItem* current = FGridProjects->currentItem();
    if (!current) {
        FBtnConnect->setEnabled(false);
        FBtnDisconnect->setEnabled(false);
        FBtnDelete->setEnabled(false);
    } else {
        // The active connection can be disconnected but neither connected again nor deleted.
        const bool active = FocusedName() == activeProjectName;
        FBtnConnect->setEnabled(!active);
        FBtnDelete->setEnabled(!active);
        FBtnDisconnect->setEnabled(active);
    }
    // The fields emit no signals while they are refilled, so showing a row is not taken for an
    // edit.
    const QSignalBlocker blockUrl(FRowUrlBase), blockDescription(FRowDescription);
    FRowUrlBase->setText(current ? current->data(Qt::UserRole).toString() : QString());
    FRowDescription->setText(current ? current->data(Qt::UserRole + 1).toString() : QString());
    // The URL is locked while its connection is active; the description stays editable for any
    // current row.
    FRowUrlBase->setReadOnly(!FBtnConnect->isEnabled());
    FRowDescription->setReadOnly(!current);
    // The active connection's name in green.
    for (int i = 0; i < FGridProjects->count(); ++i) {
        QListWidgetItem* item = FGridProjects->item(i);
        const bool active = !activeProjectName.empty() && item->text().toStdString() == activeProjectName;
        // The default brush takes the green off a row that was active before.
        item->setForeground(active ? QBrush(QColor(0, 128, 0)) : QBrush());
    }
}

void TformDefaultProjectSelector::PlaceButtons() {
    const int w1 = FBtnConnect->width(), w2 = FBtnDisconnect->width(), w3 = FBtnCancel->width();
    // The 16 is the two gaps of 8 between the buttons. For a width of 400 and buttons of 100, 90
    // and 70, x is (400 - 260 - 16) / 2 = 62; the others start at 170 and 268, and the row ends at
    // 338, again 62 from the edge.
    const int x = static_cast<int>(std::lround((width() - w1 - w2 - w3 - 16) / 2.0));
    const int y = height() - FBtnConnect->height() - 8;
    FBtnConnect->move(x, y);
    FBtnDisconnect->move(x + w1 + 8, y);
    FBtnCancel->move(x + w1 + 8 + w2 + 8, y);
}

void TformDefaultProjectSelector::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceButtons();
}

QWidget* TformDefaultProjectSelector::InitialFocus() const {
    // With no current row FocusedName gives kNoneName, the connect button is disabled, and null
    // leaves the focus where Qt puts it.
    if (FocusedName() != activeProjectName) return FBtnConnect->isEnabled() ? FBtnConnect : nullptr;
    return FBtnDisconnect->isEnabled() ? FBtnDisconnect : nullptr;
}

void TformDefaultProjectSelector::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FGridProjects->count() > 0) FGridProjects->setCurrentRow(0);
    if (QWidget* w = InitialFocus()) w->setFocus();
}

void TformDefaultProjectSelector::AddConnection() {
    std::string name = "Подключение 1";
    if (AskName && AskName("Имя подключения", name, "Введите имя для подключения")) AddConnectionNamed(name);
}

bool TformDefaultProjectSelector::AddConnectionNamed(const std::string& name) {
    if (!settingsIni)  // closed
        return false;
    if (name.empty()) {
        ShowError("Пустое имя для подключения запрещено!");
        return false;
    }
    const std::string upper = Upper(name);
    const auto known = projectsList.allValues();  // deleted names stay known until reopening
    // projectDict forgets a deleted name but projectsList keeps it, so both are searched and a
    // name deleted in this session is refused.
    if (projectDict.count(upper) || std::find(known.begin(), known.end(), upper) != known.end()) {
        ShowError(Format("Подключение с именем \"%s\" уже существует!", name));
        return false;
    }
    const double now = NowDateTime();
    projectsList.AddValue(now, upper);
    projectDict[upper] = name;
    // The time is written on creation, so a connection that was never used still has its place in
    // the order at the next loading.
    settingsIni->WriteString(name, kLastSuccessTime, ConnectionTimeText(now));
    settingsIni->WriteString(name, kBaseUrl, kDefaultUrl);
    InsertRow(name, kDefaultUrl, "");
    FGridProjects->setCurrentRow(0);
    FocusedRowChanged();
    return true;
}

void TformDefaultProjectSelector::DeleteFocused() {
    if (!settingsIni)  // closed
        return;
    QListWidgetItem* item = FGridProjects->currentItem();
    // The button is disabled for the active connection and while the whole window is disabled
    // during an attempt; both refuse the deletion.
    if (!item || !FBtnDelete->isEnabled()) return;
    // The name is copied first because the item that holds it is deleted on the next line.
    // takeItem hands the item over to the caller, hence the delete.
    const std::string name = item->text().toStdString();
    delete FGridProjects->takeItem(FGridProjects->row(item));
    settingsIni->EraseSection(name);
    // The time index keeps the name until the manager opens again.
    projectDict.erase(Upper(name));
    FocusedRowChanged();
}

void TformDefaultProjectSelector::SetFocusedUrl(const std::string& url) {
    if (!settingsIni)  // closed
        return;
    QListWidgetItem* item = FGridProjects->currentItem();
    if (!item || !FBtnConnect->isEnabled()) return;
    // Row and ini are updated together: the row feeds the edit field, while ConnectFocused reads
    // the URL from the ini.
    item->setData(Qt::UserRole, QString::fromStdString(url));
    settingsIni->WriteString(item->text().toStdString(), kBaseUrl, url);
}

void TformDefaultProjectSelector::SetFocusedDescription(const std::string& description) {
    if (!settingsIni)  // closed
        return;
    QListWidgetItem* item = FGridProjects->currentItem();
    if (!item) return;
    item->setData(Qt::UserRole + 1, QString::fromStdString(description));
    settingsIni->WriteString(item->text().toStdString(), kDescription, description);
}

// Runs one attempt: asks for the credentials, disables the window, sends the parameters and
// enables the window again unless a notification has already settled the outcome.
void TformDefaultProjectSelector::ConnectFocused() {
    if (!settingsIni)  // closed
        return;
    if (!FGridProjects->currentItem() || !FBtnConnect->isEnabled()) return;
    const std::string name = FocusedName();
    std::string userName = settingsIni->ReadString(name, kLastUserName, "");
    std::string password;  // the field starts empty every time
    if (!AskCredentials || !AskCredentials(userName, password)) return;
    // Both are set before sending, because the answer may arrive while Send is still running. The
    // disabled window also keeps the user from changing the row that qsConnect will record.
    setEnabled(false);
    FConnecting = true;
    TDefaultProjectSelectorConnectParamNotify params{name, settingsIni->ReadString(name, kBaseUrl, kDefaultUrl),
                                                     userName, password};
    // params holds its own copy by now, so this one is overwritten at once; the copy in params
    // follows after the sending, whether or not it threw.
    std::fill(password.begin(), password.end(), '\0');
    try {
        MessageBus().Send(params);
    } catch (...) {
        // The exception ends here as a message, since it must not pass through Qt's event
        // handling.
        const std::string text = QsExceptionText(std::current_exception());
        // HasInstance is asked first, so the handler is looked up just in an instance that already
        // exists.
        if (TSingleton::HasInstance<TOstrand>() && TOstrand::GetInstance().onDefaultProjectSelectorExceptMessage)
            TOstrand::GetInstance().onDefaultProjectSelectorExceptMessage(text);
        else
            TQsAuth::GetInstance().ShowQsAuthExceptionMessage(text);
    }
    // If the connection succeeded during Send, the window may already be closed and settingsIni
    // null, so the code below must not use it.
    std::fill(params.pswd.begin(), params.pswd.end(), '\0');
    // An attempt that ended with neither notification leaves the window usable again.
    if (FConnecting) {
        FConnecting = false;
        setEnabled(true);
    }
}

void TformDefaultProjectSelector::DisconnectActive() {
    MessageBus().Send(TExternalQsDisconectNotify{});
    // Cleared after sending, so if Send throws, the connection stays marked as active.
    activeProjectName.clear();
    FocusedRowChanged();
    // Follows the refresh, because a button that is still disabled can't take the focus.
    FBtnConnect->setFocus();
}

void TformDefaultProjectSelector::qsConnect(TMessageBus2&, const TQsAuthConnectNotify& msg) {
    // Other values are ignored; the code below records a connection that was made.
    if (msg.Value != 2) return;
    OnUiThread([this] {
        const std::string name = FocusedName();
        const std::string user = HostValueText(3);
        if (settingsIni && name != kNoneName) {
            // The new time puts this connection first at the next Init, and the user name becomes
            // the suggestion in the next credentials question.
            settingsIni->WriteString(name, kLastSuccessTime, ConnectionTimeText(NowDateTime()));
            settingsIni->WriteString(name, kLastUserName, user);
        }
        FConnecting = false;
        activeProjectName = name;
        Unsubscribe();
        accept();
    });
}

// Leaves the window open and usable for another attempt. With FConnecting cleared, ConnectFocused
// has nothing left to restore.
void TformDefaultProjectSelector::qsAuthException(TMessageBus2&, const TQsExceptionNotify&) {
    OnUiThread([this] {
        FConnecting = false;
        setEnabled(true);
    });
}

void TformDefaultProjectSelector::Unsubscribe() {
    // qsConnect, done and the destructor can all come here for one session; the flag lets the
    // first call act and the others pass.
    if (FSubscribed) {
        MessageBus().Unsubscribe(this);
        FSubscribed = false;
    }
}

void TformDefaultProjectSelector::done(int result) {
    // Comes first, so that no notification reaches a window that is closing. accept and reject
    // both end in done, so each way of closing passes here.
    Unsubscribe();
    QDialog::done(result);
    settingsIni.reset();
    projectsList.Clear();
    projectDict.clear();
}

void RegisterQsConnectionDialogs() {
    TQsAuth::SetDefaultConnectionManager([](const std::string& activeName) {
        // The caller waits until the manager is closed, even from another thread, so the reference
        // to activeName stays valid. Each call gets a new window.
        OnUiThread([&activeName] {
            TformDefaultProjectSelector manager;
            manager.InitAndShowModal(activeName);
        });
    });
    TQsAuth::SetMessageBox([](const std::string& caption, const std::string& text) {
        OnUiThread([&] { StyledMessageOk(caption, text, sditError, sdatTalvir); });
    });
}

}  // namespace cvp
