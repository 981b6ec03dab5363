#pragma once
// Error codes of the information-system client. `TQsExceptionManager` maps each code
// to an exception class, a caption and a message, raises by code, lets a module put
// a handler in place of raising for a code (the handler may ask for a repeat), and
// reads the JSON form of the messages back:
//   {"Message": text, "Header": caption, "ExceptionType": code, "ExceptionDetail": ...}
#include "infosystem/QsJson.h"
#include "infrastructure/uSingletonTemplate.h"
#include "platform/Exception.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace cvp {

CVP_DECLARE_EXCEPTION(EQsInitException, Exception);
CVP_DECLARE_EXCEPTION(ECreateQsObjectException, Exception);
CVP_DECLARE_EXCEPTION(ERegisterClassException, Exception);
CVP_DECLARE_EXCEPTION(ERegisterSearchException, Exception);
CVP_DECLARE_EXCEPTION(EAuthError, Exception);
CVP_DECLARE_EXCEPTION(ENoSSLDllFound, Exception);
CVP_DECLARE_EXCEPTION(EQsObjectException, Exception);
CVP_DECLARE_EXCEPTION(EK3mbException, Exception);

// An exception class: its name and how to throw one with a message (Raise always throws).
struct TExceptionClass {
    const char* Name;
    void (*Raise)(const std::string& message);
};

template <typename E>
TExceptionClass ExceptionClassOf(const char* name) {
    return TExceptionClass{name, [](const std::string& message) { throw E(message); }};
}

// What a failed operation hands to the handler of its code (the transport passes
// its `TErrorData`); handlers find their kind with dynamic_cast.
class TQsErrorInfo {
public:
    virtual ~TQsErrorInfo() = default;
};

// Called in place of raising; true asks the caller to repeat the failed operation.
using TqsExceptionHandler = std::function<bool(int32_t code, TQsErrorInfo* errorInfo)>;

// The codes the client raises.
namespace QsErrorCode {
constexpr int32_t System = 0;
// The data scheme of the instance (raised while connecting).
constexpr int32_t DataSchemeClassMissing = 1;
constexpr int32_t IniFileAttMissing = 2;
constexpr int32_t IniFileAttNotFile = 3;
constexpr int32_t DataSchemeObjectNotUnique = 4;
constexpr int32_t DataSchemeObjectMissing = 5;
constexpr int32_t IniFileEmpty = 6;
constexpr int32_t IniFileWrongFormat = 7;
constexpr int32_t RequiredConstsMissing = 8;
// Making a new object.
constexpr int32_t NewObjectNameMissing = 20;
constexpr int32_t NewObjectClassMissing = 21;
constexpr int32_t NewObjectParentMissing = 22;
// Registering a class of our own for a search.
constexpr int32_t RegisterAttTypeUnsupported = 40;
constexpr int32_t RegisterAttOperatorUnsupported = 41;
constexpr int32_t RegisterConditionUnsupported = 42;
constexpr int32_t RegisterConditionOperatorUnsupported = 43;
constexpr int32_t RegisterNotInitialised = 44;
constexpr int32_t RegisterClassNotFound = 45;
constexpr int32_t RegisterAttNotFound = 46;
constexpr int32_t RegisterLinkedObjectNotFound = 47;
constexpr int32_t RegisterValueNotDate = 48;
constexpr int32_t RegisterValueNotTime = 49;
constexpr int32_t RegisterValueNotDateTime = 50;
constexpr int32_t RegisterValueNotNumber = 51;
constexpr int32_t RegisterNullNotAllowed = 52;
// Connection and authorisation.
constexpr int32_t NoTls = 70;
constexpr int32_t AccessDenied = 71;
constexpr int32_t WrongCredentials = 72;
constexpr int32_t WrongUrl = 73;
constexpr int32_t CommunicationFailure = 74;
// Registering a named search.
constexpr int32_t SearchAliasExists = 90;
constexpr int32_t SearchDefinitionInvalid = 91;
constexpr int32_t SearchTreeParentNotFound = 92;
// Attribute access of an object.
constexpr int32_t WrongAttReference = 100;
constexpr int32_t WrongAttType = 101;
// The model-store library.
constexpr int32_t K3mbVersionTooOld = 120;
constexpr int32_t K3mbApiNotPrepared = 121;
constexpr int32_t K3mbNoApiInstance = 122;
constexpr int32_t K3mbWrongStatus = 123;
constexpr int32_t K3mbNoFoundInterface = 125;
constexpr int32_t K3mbNoIdxInterface = 126;
constexpr int32_t K3mbNoElementByUid = 127;
constexpr int32_t K3mbNoFactoryInterface = 128;
constexpr int32_t K3mbSaveFailed = 129;
constexpr int32_t K3mbInitialising = 130;
constexpr int32_t K3mbNoModelId = 140;
}  // namespace QsErrorCode

class TQsExceptionManager : public TSingletonOf<TQsExceptionManager> {
public:
    struct TErrorRow {
        TExceptionClass Class;
        std::string Message;  // the JSON text
    };

    static std::string MakeExceptionMessage(int32_t code, const std::string& caption, const std::string& message);

    // Raises the exception of the code's row, logged first. Returns only when a handler
    // is registered for the code, with the handler's answer. For code 8 the detail is
    // filed under "RequiredConsts"; for code 70 a detail that is an array of library
    // names replaces the list of libraries in the message.
    bool RaiseException(int32_t code, const std::optional<TQsJson>& detail = std::nullopt,
                        TQsErrorInfo* errorInfo = nullptr);
    // Raises again the code of a caught exception's message; a plain text (code 0)
    // is raised as `Exception` carrying that text.
    bool ReRaiseException(const std::string& message);

    // The first handler registered for a code wins; later ones are ignored.
    static void RegisterHandler(int32_t code, TqsExceptionHandler handler);

    // Code, caption and text of a message; plain text is code 0 with the caption of row 0.
    static std::optional<TQsJson> ParseExceptionMessage(const std::string& message, int32_t& code, std::string& caption,
                                                        std::string& text);
    static std::string AddDetail(const std::string& message, const std::string& detailName, const TQsJson& detail);
    static std::string ChangeHeader(const std::string& message, const std::string& header);
    static std::string ChangeMessage(const std::string& message, const std::string& newMessage);

    // The row of a code, or nullptr.
    const TErrorRow* Row(int32_t code) const;

private:
    friend class cvp::TSingleton;
    TQsExceptionManager() = default;
    void Init() override;
    void Finalyze() override;
    [[noreturn]] void RaiseRow(const TExceptionClass& klass, const std::string& message);

    std::map<int32_t, TErrorRow> fTable;
};

}  // namespace cvp
