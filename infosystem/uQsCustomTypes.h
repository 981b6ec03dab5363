#pragma once
// What the parts of the information-system client share without knowing each other:
// the bus messages of the connection, the host-value requests answered by `TQsAuth`,
// and the exceptions of the transport.
#include "infosystem/QsVariant.h"
#include "platform/Exception.h"

#include <cstdint>
#include <exception>
#include <string>

namespace cvp {

// The answer is not JSON.
CVP_DECLARE_EXCEPTION(EConvertStrToSuperObject, Exception);
// A request while disconnected.
CVP_DECLARE_EXCEPTION(EAuthorizationRequest, Exception);
// The facade's end of a request that returned no answer.
CVP_DECLARE_EXCEPTION(EForceDisconnect, Exception);

// 1 just before a connection attempt, 2 after a successful connection.
struct TQsAuthConnectNotify {
    int32_t Value = 0;
};
// 1 just before a disconnection, 2 after it.
struct TQsAuthDisconnectNotify {
    int32_t Value = 0;
};
// The message of an exception that a request or a connection attempt ended with.
struct TQsExceptionNotify {
    std::string Message;
};
// Asks `TQsAuth` to disconnect; the value carries no meaning.
struct TExternalQsDisconectNotify {
    int32_t Value = 0;
};
// Connection parameters from a connection window.
struct TDefaultProjectSelectorConnectParamNotify {
    std::string projectName;
    std::string urlBase;
    std::string userName;
    std::string pswd;
};

// Host-value requests, sent by reference; the answering subscriber fills in Value.
struct TgvkQsCommonFolderRequest {
    TQsVariant Value;
};  // 1: in: folder kind (null counts as 0)
struct TgvkQsBaseUrlRequest {
    TQsVariant Value;
};  // 2
struct TgvkQsUserNameRequest {
    TQsVariant Value;
};  // 3
struct TgvkQsConnectedRequest {
    TQsVariant Value;
};  // 4: Boolean
struct TgvkQsAccessTokenRequest {
    TQsVariant Value;
};  // 5
struct TgvkQsProjectNameRequest {
    TQsVariant Value;
};  // 6

namespace QsHostValue {
constexpr int32_t CommonFolder = 1;
constexpr int32_t BaseUrl = 2;
constexpr int32_t UserName = 3;
constexpr int32_t Connected = 4;
constexpr int32_t AccessToken = 5;
constexpr int32_t ProjectName = 6;
}  // namespace QsHostValue

// Sends request 1 to 6 on the bus and returns the value as the subscribers left it;
// any other number sends nothing and returns `value`.
TQsVariant RequestHostValue(int32_t request, TQsVariant value = {});

// The message of a caught exception (`Exception::Message`, `what()`, or a fixed text).
std::string QsExceptionText(std::exception_ptr error);

// The text of a host value (empty unless it is a text).
std::string HostValueText(int32_t request, TQsVariant value = {});

}  // namespace cvp
