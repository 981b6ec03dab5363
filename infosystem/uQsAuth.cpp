/*
 * Runs the login to the server and keeps its outcome for the rest of the client. Parameters arrive
 * over the bus or by a direct call, pass through the token exchange and the branding request, and
 * end up as a token, a flag and a title under fLock, from which later bus requests are answered.
 * fLock is not recursive, so messages go out with it released and handlers can take it again.
 */
#include "infosystem/uQsAuth.h"

#include "infosystem/QsHttp.h"
#include "infosystem/QsSettings.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsExceptionManager.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "infrastructure/uHelpers.h"
#include "platform/DateTime.h"
#include "platform/Format.h"

#include <openssl/evp.h>

namespace cvp {

namespace {

constexpr const char* kTokenPath = "connect/token";

// Callbacks set by the host, both guarded by Lock. Users copy the function out and call it after
// unlocking, so a callback that registers another one does not deadlock.
struct THooks {
    std::mutex Lock;
    std::function<void(const std::string&)> ConnectionManager;
    std::function<void(const std::string&, const std::string&)> MessageBox;
};

THooks& Hooks() {
    static THooks hooks;
    return hooks;
}

std::string Base64(const std::string& text) {
    // Four characters for each group of three bytes begun, plus one for the NUL that
    // EVP_EncodeBlock writes. Five bytes need 4 * 2 + 1 = 9; the returned length is 8, and the
    // resize drops the NUL.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                 reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Absent and null members both read as empty, so callers can test with empty() alone. A value of
// another kind comes back as its JSON text: the number 5 gives "5".
std::string StringMember(const TQsJson& value, const char* name) {
    auto it = value.find(name);
    if (it == value.end() || it->is_null()) return std::string();
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string RowText(int32_t code) {
    int32_t parsed = 0;
    std::string caption, text;
    TQsExceptionManager::ParseExceptionMessage(TQsExceptionManager::GetInstance().Row(code)->Message, parsed, caption,
                                               text);
    return text;
}

}  // namespace

void TQsAuth::Init() {
    auto& bus = MessageBus();
    bus.Subscribe<TExternalQsDisconectNotify>(this, &TQsAuth::ConnectionFormDisconnectNotify);
    bus.Subscribe<TDefaultProjectSelectorConnectParamNotify>(this, &TQsAuth::ConnectionParamNotify);
    bus.Subscribe<TQsExceptionNotify>(this, &TQsAuth::qsAuthException);
    bus.Subscribe<TgvkQsCommonFolderRequest>(this, &TQsAuth::QsCommonFolderRequest);
    bus.Subscribe<TgvkQsBaseUrlRequest>(this, &TQsAuth::QsBaseUrlRequest);
    bus.Subscribe<TgvkQsUserNameRequest>(this, &TQsAuth::QsUserNameRequest);
    bus.Subscribe<TgvkQsConnectedRequest>(this, &TQsAuth::QsConnectedRequest);
    bus.Subscribe<TgvkQsAccessTokenRequest>(this, &TQsAuth::QsAccessTokenRequest);
    bus.Subscribe<TgvkQsProjectNameRequest>(this, &TQsAuth::QsProjectNameRequest);
}

void TQsAuth::Finalyze() { MessageBus().Unsubscribe(this); }

// The caller must hold fLock. Locking here would deadlock, since both callers already own the
// mutex.
void TQsAuth::ClearState() {
    fConnected = false;
    fPojectName.clear();
    fUserName.clear();
    fBaseUrl.clear();
    fTitle.clear();
    tokenRecord = RtokenRecord{};
}

void TQsAuth::SetParamsAndConnect(const std::string& projectName, const std::string& baseUrl,
                                  const std::string& userName, const std::string& password) {
    // Must come before the new parameters are stored, because ClearState wipes the project,
    // address and user along with the token.
    Disconnect();
    {
        std::lock_guard lock(fLock);
        fPojectName = projectName;
        fBaseUrl = baseUrl;
        fUserName = userName;
    }
    MessageBus().Send(TQsAuthConnectNotify{1});
    try {
        RequestToken(baseUrl, userName, password);
        MessageBus().Send(TQsAuthConnectNotify{2});
    } catch (...) {
        std::string message = QsExceptionText(std::current_exception());
        // A failure after the token was stored, such as a missing branding answer, leaves
        // fConnected true, and this message makes Disconnect announce the end and clear the state.
        // After an earlier failure Disconnect returns at once and qsAuthException clears the
        // parameters on the next message. In the reverse order the flag would already be false and
        // the disconnect notifications would not go out.
        MessageBus().Send(TExternalQsDisconectNotify{0});
        MessageBus().Send(TQsExceptionNotify{message});
        TQsExceptionManager::GetInstance().ReRaiseException(message);
    }
}

// Leaves the previous token and fConnected in place until a new token has been accepted. A failure
// goes straight to the caller.
void TQsAuth::SetParamsAndReConnect(const std::string& projectName, const std::string& baseUrl,
                                    const std::string& userName, const std::string& password) {
    {
        std::lock_guard lock(fLock);
        fPojectName = projectName;
        fBaseUrl = baseUrl;
        fUserName = userName;
    }
    RequestToken(baseUrl, userName, password);
}

// Checks that need no network come first, then the token exchange, then the branding request. The
// token and fConnected are written between the last two, so a branding failure raises with the
// connection already marked as open.
void TQsAuth::RequestToken(const std::string& baseUrl, const std::string& userName, const std::string& password) {
    TQsClientSettings settings = LoadQsClientSettings();
    SetCurrentQsClientSettings(settings);

    std::string scheme = QsUrlScheme(baseUrl);
    // The password travels in the request body, so plain http is refused before anything is sent.
    // The exceptions are the setting and a loopback address, whose traffic stays on this machine.
    if (scheme == "http" && !settings.AllowPlainHttp && !QsIsLoopbackUrl(baseUrl))
        throw EAuthError(
            Format("Подключение к \"%s\" по протоколу http запрещено: пароль был бы передан "
                   "в открытом виде.\r\nИспользуйте адрес https:// или разрешите http в настройке "
                   "AllowPlainHttp файла %s.",
                   baseUrl, QsUserSettingsFile().string()));
    if (scheme == "https") {
        std::vector<std::string> missing = QsMissingTlsLibraries();
        if (!missing.empty()) TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::NoTls, TQsJson(missing));
    }
    if (settings.ClientSecret.empty())
        throw EAuthError(
            Format("Не задан секрет клиента ЦИМ: настройка ClientSecret в разделе [Connection] "
                   "файла %s.",
                   QsUserSettingsFile().string()));

    // The client identifies itself in the header, the user in the body. The header carries
    // "id:secret" in Base64; "a:b" would give "YTpi".
    THeaders headers = {"Authorization: Basic " + Base64(std::string(kClientId) + ":" + settings.ClientSecret)};
    // Both values are percent-encoded because & and = separate the form fields: a password "a&b"
    // sent raw would end at "a" and start a new field.
    std::string body = Format("%s&%s%s&%s%s", "grant_type=password", "username=", QsUrlEncodeComponent(userName),
                              "password=", QsUrlEncodeComponent(password));
    std::optional<TQsAnswer> answer =
        ApiExecute(kTokenPath, "POST", "application/x-www-form-urlencoded", body, headers);
    if (!answer) throw EAuthError("Сервер авторизации не ответил (connect/token).");
    // An OAuth error comes as JSON with a failure status; any other failure (a gateway's page)
    // fails by its status, not as text that is no JSON.
    TQsJson token;
    if (answer->IsSuccess())
        token = ApiParseAnswer(answer->Text, kTokenPath);
    else if (!QsParseJson(answer->Text, token) || !token.is_object())
        ApiRaiseStatus(*answer, "POST", kTokenPath);
    // Only a success status can bring a non-object this far, for instance the body [], which is
    // valid JSON but has no members to read.
    if (!token.is_object())
        throw EConvertStrToSuperObject(
            Format("Ответ сервера авторизации не является объектом JSON.\r\nURL-запроса: %s\r\nСтрока ответа: %s",
                   kTokenPath, answer->Text));

    if (!StringMember(token, "Message").empty())
        TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::WrongUrl);
    std::string error = StringMember(token, "error");
    if (!error.empty()) {
        // invalid_client refuses this program's own id or secret, invalid_grant the user's name or
        // password, so they lead to different texts.
        if (error == "invalid_client") throw EAuthError(Format(RowText(QsErrorCode::AccessDenied), baseUrl, kClientId));
        if (error == "invalid_grant") TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::WrongCredentials);
        std::string description = StringMember(token, "error_description");
        throw EAuthError(Format("Сервер авторизации отказал во входе: %s",
                                description.empty() ? error : error + " (" + description + ")"));
    }
    // Catches a failure status whose JSON object named no error, which would otherwise be reported
    // as a missing token.
    ApiCheckStatus(*answer, "POST", kTokenPath);

    RtokenRecord record;
    record.accessToken = StringMember(token, "access_token");
    if (record.accessToken.empty()) throw EAuthError("Сервер авторизации не выдал маркер доступа (access_token).");
    double seconds = 0;
    if (auto it = token.find("expires_in"); it != token.end()) {
        if (it->is_number())
            seconds = it->get<double>();
        else if (it->is_string())
            seconds = std::atof(it->get<std::string>().c_str());
    }
    // Date-times count in days, so a lifetime of 3600 seconds adds 1/24. Without a readable
    // expires_in the expiry is the current moment.
    record.expiresDateTime = NowDateTime() + seconds / 86400.0;
    record.tokenType = StringMember(token, "token_type");
    record.refreshToken = StringMember(token, "refresh_token");
    record.scope = StringMember(token, "scope");
    {
        std::lock_guard lock(fLock);
        tokenRecord = record;
        fConnected = true;
    }
    std::optional<TQsJson> branding = ApiGetSettings(QsApiTail::Branding());
    if (!branding || !branding->is_object())
        throw EAuthError("Сервер не ответил на запрос оформления (api/settings/branding).");
    std::lock_guard lock(fLock);
    fTitle = StringMember(*branding, "Name");
}

// Sends nothing when not connected, so a second call in a row has no effect. Subscribers to
// notification 1 can still read the token and names; by notification 2 they are cleared.
void TQsAuth::Disconnect() {
    {
        std::lock_guard lock(fLock);
        if (!fConnected) return;
    }
    MessageBus().Send(TQsAuthDisconnectNotify{1});
    {
        std::lock_guard lock(fLock);
        ClearState();
    }
    MessageBus().Send(TQsAuthDisconnectNotify{2});
}

void TQsAuth::PrepareConnect() {
    std::vector<std::string> missing = QsMissingTlsLibraries();
    if (!missing.empty()) TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::NoTls, TQsJson(missing));
    auto& bus = MessageBus();
    // The fallback is added only when nobody listens for TQsAuth*, and it stays subscribed, so
    // later calls add no second one. A host with its own window must subscribe before the first
    // call, or the fallback will answer as well.
    if (bus.SubscriberCount<TQsAuth*>() == 0) {
        bus.Subscribe<TQsAuth*>(this, &TQsAuth::ShowDefaultConnectionManager);
    }
    TQsAuth* self = this;
    bus.Send(self);
}

// Announces a successful connection without a login or a change of state, so Connected() may still
// be false while subscribers react.
void TQsAuth::Test() { MessageBus().Send(TQsAuthConnectNotify{2}); }

std::string TQsAuth::GetFormatExceptionMessage(const std::string& errorText) {
    int32_t code = 0;
    std::string caption, text;
    std::optional<TQsJson> detail = TQsExceptionManager::ParseExceptionMessage(errorText, code, caption, text);
    if (code != QsErrorCode::RequiredConstsMissing) return text;
    std::string lines;
    // The groups sit in the value of the first member of the first array element, whatever that
    // member is called. From [{"x": {"Classes": ["A", "B"]}}] the loop builds "\r\nКлассы: A B ".
    // A detail of another shape adds no lines.
    if (detail && detail->is_array() && !detail->empty() && (*detail)[0].is_object() && !(*detail)[0].empty()) {
        const TQsJson& consts = (*detail)[0].begin().value();
        const std::pair<const char*, const char*> groups[] = {
            {"Classes", "Классы"}, {"Attributes", "Атрибуты"}, {"Objects", "Объекты"}};
        for (const auto& [member, title] : groups) {
            if (!consts.is_object() || !consts.contains(member) || !consts[member].is_array()) continue;
            std::string names;
            for (const auto& name : consts[member])
                names += (name.is_string() ? name.get<std::string>() : name.dump()) + " ";
            if (!names.empty()) lines += "\r\n" + std::string(title) + ": " + names;
        }
    }
    return caption + "\r\n\r\n" + text + "\r\n" + lines;
}

void TQsAuth::ShowQsAuthExceptionMessage(const std::string& errorText) {
    int32_t code = 0;
    std::string caption, text;
    TQsExceptionManager::ParseExceptionMessage(errorText, code, caption, text);
    std::function<void(const std::string&, const std::string&)> show;
    {
        // The function is copied so that the box opens with the lock free; otherwise SetMessageBox
        // would wait until the user closes it.
        std::lock_guard lock(Hooks().Lock);
        show = Hooks().MessageBox;
    }
    std::string shown = caption + "\r\n\r\n" + GetFormatExceptionMessage(errorText);
    if (show)
        show(caption, shown);
    else
        Log::Error("TQsAuth.ShowQsAuthExceptionMessage", shown);
}

void TQsAuth::SetDefaultConnectionManager(std::function<void(const std::string&)> show) {
    std::lock_guard lock(Hooks().Lock);
    Hooks().ConnectionManager = std::move(show);
}

void TQsAuth::SetMessageBox(std::function<void(const std::string&, const std::string&)> show) {
    std::lock_guard lock(Hooks().Lock);
    Hooks().MessageBox = std::move(show);
}

bool TQsAuth::Connected() const {
    std::lock_guard lock(fLock);
    return fConnected;
}
std::string TQsAuth::BaseUrl() const {
    std::lock_guard lock(fLock);
    return fBaseUrl;
}
std::string TQsAuth::UserName() const {
    std::lock_guard lock(fLock);
    return fUserName;
}
std::string TQsAuth::ProjectName() const {
    std::lock_guard lock(fLock);
    return fPojectName;
}
std::string TQsAuth::Title() const {
    std::lock_guard lock(fLock);
    return fTitle;
}
// The fields come from one moment. Separate getters lock separately, so a disconnect may fall
// between two of them.
RtokenRecord TQsAuth::TokenRecord() const {
    std::lock_guard lock(fLock);
    return tokenRecord;
}

void TQsAuth::ConnectionFormDisconnectNotify(TMessageBus2&, const TExternalQsDisconectNotify&) { Disconnect(); }

void TQsAuth::ConnectionParamNotify(TMessageBus2&, const TDefaultProjectSelectorConnectParamNotify& msg) {
    SetParamsAndConnect(msg.projectName, msg.urlBase, msg.userName, msg.pswd);
}

// A reported exception, whatever its text, drops the whole connection state. Unlike Disconnect,
// this sends no disconnect notifications.
void TQsAuth::qsAuthException(TMessageBus2&, const TQsExceptionNotify&) {
    std::lock_guard lock(fLock);
    ClearState();
}

// Value is both input and output: an integer picks the folder kind, another type counts as kind 0,
// and the path then replaces it.
void TQsAuth::QsCommonFolderRequest(TMessageBus2&, TgvkQsCommonFolderRequest& msg) {
    int32_t kind = 0;
    if (const auto* number = std::get_if<int64_t>(&msg.Value)) kind = static_cast<int32_t>(*number);
    msg.Value = GetAppDataFolder("CV_Common", kind);
}

void TQsAuth::QsBaseUrlRequest(TMessageBus2&, TgvkQsBaseUrlRequest& msg) { msg.Value = BaseUrl(); }
void TQsAuth::QsUserNameRequest(TMessageBus2&, TgvkQsUserNameRequest& msg) { msg.Value = UserName(); }
void TQsAuth::QsConnectedRequest(TMessageBus2&, TgvkQsConnectedRequest& msg) { msg.Value = Connected(); }
void TQsAuth::QsAccessTokenRequest(TMessageBus2&, TgvkQsAccessTokenRequest& msg) {
    msg.Value = TokenRecord().accessToken;
}
void TQsAuth::QsProjectNameRequest(TMessageBus2&, TgvkQsProjectNameRequest& msg) { msg.Value = ProjectName(); }

void TQsAuth::ShowDefaultConnectionManager(TMessageBus2&, TQsAuth* const&) {
    std::function<void(const std::string&)> show;
    {
        std::lock_guard lock(Hooks().Lock);
        show = Hooks().ConnectionManager;
    }
    if (show)
        show(ProjectName());
    else
        Log::Warning("TQsAuth.PrepareConnect", "no connection window is registered");
}

}  // namespace cvp
