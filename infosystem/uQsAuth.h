#pragma once
// `TQsAuth`, the process-wide owner of the connection to `Ostrand`: logs in with the
// OAuth 2 password grant, keeps the token in memory, reads the branding title, and
// answers the host-value requests of the bus (base URL, token, user, project,
// connection state, common data folder). It publishes the connect and disconnect
// notifications and formats the authorisation error texts for display.
//
// The state is read from pool threads while the UI thread may disconnect: every
// read takes the lock and hands out a copy.
#include "infosystem/QsVariant.h"
#include "infosystem/uQsCustomTypes.h"
#include "infrastructure/uSingletonTemplate.h"

#include <functional>
#include <mutex>
#include <string>

namespace cvp {

class TMessageBus2;

struct RtokenRecord {
    std::string accessToken;
    double expiresDateTime = 0;  // local date-time
    std::string tokenType;
    std::string refreshToken;
    std::string scope;
};

class TQsAuth : public TSingletonOf<TQsAuth> {
public:
    static constexpr const char* kClientId = "quorvelcv";

    // Disconnects, then logs in; raises the exception of the failure's code.
    void SetParamsAndConnect(const std::string& projectName, const std::string& baseUrl, const std::string& userName,
                             const std::string& password);
    // The same token exchange without the disconnection and the notifications.
    void SetParamsAndReConnect(const std::string& projectName, const std::string& baseUrl, const std::string& userName,
                               const std::string& password);
    void Disconnect();
    // Raises code 70 without TLS; then lets the connection window of the host (a
    // subscriber of `TQsAuth*`) or else the default connection manager connect.
    void PrepareConnect();
    void Test();

    static std::string GetFormatExceptionMessage(const std::string& errorText);
    void ShowQsAuthExceptionMessage(const std::string& errorText);

    // The connection window that `PrepareConnect` opens when the host has none;
    // it receives the current project name.
    static void SetDefaultConnectionManager(std::function<void(const std::string&)> show);
    // Shows a message box (caption and text); the GUI puts its own in place.
    static void SetMessageBox(std::function<void(const std::string&, const std::string&)> show);

    // Copies of the state.
    bool Connected() const;
    std::string BaseUrl() const;
    std::string UserName() const;
    std::string ProjectName() const;
    std::string Title() const;
    RtokenRecord TokenRecord() const;

private:
    friend class cvp::TSingleton;
    TQsAuth() = default;
    void Init() override;
    void Finalyze() override;

    void ClearState();
    // Steps of the login shared by both connect forms; raises on failure.
    void RequestToken(const std::string& baseUrl, const std::string& userName, const std::string& password);

    void ConnectionFormDisconnectNotify(TMessageBus2& bus, const TExternalQsDisconectNotify& msg);
    void ConnectionParamNotify(TMessageBus2& bus, const TDefaultProjectSelectorConnectParamNotify& msg);
    void qsAuthException(TMessageBus2& bus, const TQsExceptionNotify& msg);
    void QsCommonFolderRequest(TMessageBus2& bus, TgvkQsCommonFolderRequest& msg);
    void QsBaseUrlRequest(TMessageBus2& bus, TgvkQsBaseUrlRequest& msg);
    void QsUserNameRequest(TMessageBus2& bus, TgvkQsUserNameRequest& msg);
    void QsConnectedRequest(TMessageBus2& bus, TgvkQsConnectedRequest& msg);
    void QsAccessTokenRequest(TMessageBus2& bus, TgvkQsAccessTokenRequest& msg);
    void QsProjectNameRequest(TMessageBus2& bus, TgvkQsProjectNameRequest& msg);
    void ShowDefaultConnectionManager(TMessageBus2& bus, TQsAuth* const& auth);

    mutable std::mutex fLock;
    RtokenRecord tokenRecord;
    bool fConnected = false;
    std::string fPojectName;
    std::string fBaseUrl;
    std::string fUserName;
    std::string fTitle;
};

}  // namespace cvp
