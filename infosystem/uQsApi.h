#pragma once
// The REST transport to `Ostrand`: one wrapper per endpoint over a shared request
// routine that builds the URL, sets the headers, sends the request, maps failures to
// the error codes of `TQsExceptionManager` (405 -> 73; 500 and transport failures ->
// 74, which a registered handler may answer with a repeat), decodes gzip and parses
// the JSON answer. A JSON wrapper never throws: a failed request is published as
// `TQsExceptionNotify` and the wrapper returns no answer.
//
// Path tails are built with the `QsApiTail` functions: identifiers must be GUIDs (or
// plain tokens where the server issues its own ids), query values are percent-encoded
// one by one.
#include "infosystem/QsJson.h"
#include "infosystem/uQsExceptionManager.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

// An identifier that may not stand in a request path.
CVP_DECLARE_EXCEPTION(EQsRequestArgument, Exception);

// One failed attempt of a request.
struct THttpResponseErrorInfo {
    double ErrorTime = 0;        // local date-time of the failure
    int32_t HttpResultCode = 0;  // 500, or what the client holds after a transport failure
    int32_t SocketError = 0;
    std::string SocketErrorDescription;
    std::string Url;
    bool Lasting = false;  // a failure that repeating cannot mend (`THttpResponse::Lasting`): not repeated
};

// The failed attempts of one request with all its repetitions.
class TErrorData : public TQsErrorInfo {
public:
    const THttpResponseErrorInfo& Add(int32_t status, int32_t socketError, const std::string& description,
                                      const std::string& url, bool lasting = false);
    int32_t Count() const { return static_cast<int32_t>(fErrors.size()); }
    // Raises `EArgumentOutOfRange` outside 0 .. Count()-1.
    const THttpResponseErrorInfo& GetError(int32_t index) const;

private:
    std::vector<THttpResponseErrorInfo> fErrors;
};

CVP_DECLARE_EXCEPTION(EArgumentOutOfRange, Exception);
// A request that got no usable answer (a transport failure, a proxy's refusal or a 500, not
// repeated); the message says what happened.
CVP_DECLARE_EXCEPTION(EQsNoAnswer, Exception);

// Why an attempt failed: the transport's own text (the Russian words, then libcurl's, e.g.
// "Сервер отклонил подключение (Couldn't connect to server ...)"), else the server's failure status.
std::string ApiFailureCause(const THttpResponseErrorInfo& error);
// One attempt as the error list shows it: "Ошибка доступа к ЦИМ: <cause>", with "(Код ошибки: <status>)"
// after the words when the server answered with a status.
std::string ApiAttemptText(const THttpResponseErrorInfo& error);

// An answer's text as an error message shows it: an HTML page (a gateway's "502 Bad Gateway") as
// its text, without tags, in at most five lines; any other text as it stands.
std::string ApiAnswerShownText(const std::string& text);

using THeaders = std::vector<std::string>;
using TBody = std::optional<std::string>;
using TOptHeaders = std::optional<THeaders>;

// The two default lines (bearer token, gzip) when asked, then the extra lines.
THeaders MakeRequestHeaders(const THeaders& extra, bool withAuthorization);
// base URL + "/" + path, with the characters that may not stand in a URL encoded.
std::string MakeApiUrl(const std::string& path);
// "XXXXXXXX_cv_boundary", eight random hexadecimal digits.
std::string MakeBoundary();
// The multipart body of one file for `ApiPostContent`.
std::string MakeMultipartBody(const std::string& boundary, const std::string& fileName, const std::string& bytes);
// The body of `ApiCreateObject`: {"Id": nil GUID, "Name": name, "Entity": {"Id": class, "Name": "forvalidation"}}.
TQsJson MakeNewObjectBody(const std::string& name, const std::string& classGuid);
// The body of `ApiAddCollectionItem`: a nameless new object with its attribute values
// (members named by attribute GUID).
TQsJson MakeNewCollectionItemBody(const std::string& classGuid, const TQsJson& attributes);
// Host value 4.
bool IsConnected();
// Counts the requests that may change the server's data (any but GET and the searches, which
// say "X-HTTP-Method-Override: GET"), twice each: when sent and when done. Unchanged across a
// span means no such request was sent or under way in it, from any thread.
std::uint64_t ApiChangeCount();

// The request gate: waits until `milliseconds` have passed since the last request.
class TWait {
public:
    static void Sleep(int64_t milliseconds);
};

// The answer of one executed request: its status and its text (gzip decoded, trimmed).
struct TQsAnswer {
    int32_t Status = 0;
    std::string Text;
    bool IsSuccess() const { return Status >= 200 && Status < 300; }
};

// Executes a request (repeating it while the handler of code 74 asks so; a lasting failure is
// not repeated and not handed to it) and reads the answer text; an empty 2xx body reads as
// {"Result": "Ok"}. Raises `EQsNoAnswer` with the last attempt's cause when no answer came,
// on 405 (code 73), on a request while disconnected and on a damaged gzip body. Each failed
// attempt is logged with its cause.
std::optional<TQsAnswer> ApiExecute(const std::string& path, const std::string& method, const std::string& contentType,
                                    const TBody& body, const TOptHeaders& headers);

// Parses the first JSON value of an answer text; raises `EConvertStrToSuperObject`.
TQsJson ApiParseAnswer(const std::string& text, const std::string& path);
// Raises a status of 400 or more through the error manager (code 0, with the answer text).
void ApiCheckStatus(const TQsAnswer& answer, const std::string& method, const std::string& path);
// Raises the answer's status so, whatever it is.
[[noreturn]] void ApiRaiseStatus(const TQsAnswer& answer, const std::string& method, const std::string& path);

// The shared JSON request routine; statuses of 400 and more are failures.
std::optional<TQsJson> ApiRequest(const std::string& path, const std::string& method, const std::string& contentType,
                                  const TBody& body, const TOptHeaders& headers);
// One request of the shared JSON routine as it was asked for: enough to send it again.
struct TApiRequestRecord {
    std::string Path, Method, ContentType;
    TBody Body;
    TOptHeaders Headers;
};
// Called after each request of `ApiRequest`, on the thread that sent it, with the parsed answer
// (absent when the request failed). For measuring a run against its requests alone.
using TApiRequestObserver = std::function<void(const TApiRequestRecord&, const std::optional<TQsJson>&)>;
// Sets the observer; an empty one removes it.
void ApiObserveRequests(TApiRequestObserver observer);

// The raw variant (file contents): no gate, exceptions reach the caller.
std::optional<std::string> ApiRequestStream(const std::string& path, const std::string& method,
                                            const std::string& contentType, const TBody& body,
                                            const TOptHeaders& headers);

// Endpoint wrappers: "api" + resource + tail.
std::optional<TQsJson> ApiGetObject(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiSearchObjects(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiGetCollection(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiAddCollectionItem(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiPutObjectAttributes(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiGetChildren(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiGetChildrenLeaf(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiGetSettings(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiGetModelContent(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiDeleteObject(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiRemoveCollectionLink(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiAddRefCollection(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiChangeName(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiChangeParent(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiGetParents(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiCreateObject(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
std::optional<TQsJson> ApiGetStructureEntities(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
// The tail is the boundary of the multipart body.
std::optional<TQsJson> ApiPostContent(const std::string& boundary, TBody body = {}, TOptHeaders headers = {});
// The file's bytes; no answer: absent. Exceptions reach the caller.
std::optional<std::string> ApiGetContent(const std::string& tail, TBody body = {}, TOptHeaders headers = {});
// The server's attribute data types (no request is made).
TQsJson ApiGetAttributeTypes();

// Safe path tails.
namespace QsApiTail {
std::string Id(const std::string& guid);                                         // /{id}
std::string Search(int32_t skip, int32_t take);                                  // /search?Skip=&Take=
std::string Collection(const std::string& owner, const std::string& attribute);  // /{o}/collections?attributeId=
std::string CollectionPage(const std::string& owner, const std::string& attribute, int32_t skip, int32_t take);
std::string CollectionLink(const std::string& owner, const std::string& linkId);  // /{o}/collections/{link}
std::string Attributes(const std::string& guid);                                  // /{id}/attributes
std::string Children(const std::string& guid);                                    // /{id}/children
std::string ChildrenLeaf(const std::string& parent, const std::string& guid);     // /{p}/children/{id}
std::string RefCollection(const std::string& owner, const std::string& attribute,
                          const std::vector<std::string>& targets);      // /{o}/refCollections?...
std::string Name(const std::string& guid, const std::string& newName);   // /{id}/name?new=
std::string Parent(const std::string& guid, const std::string& parent);  // /{id}/parent?parentId=
std::string Path(const std::string& guid);                               // /{id}/path
std::string CreateUnder(const std::string& parent);                      // ?parent=
std::string ModelContent(int64_t modelNumber);                           // /{n}/content
std::string Content(const std::string& idOrToken);                       // /{id or token}
std::string Branding();                                                  // /branding
std::string Entities();                                                  // /entities
}  // namespace QsApiTail

}  // namespace cvp
