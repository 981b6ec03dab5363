/*
 * Sends the client's requests to the server's REST interface and turns the answers into JSON or
 * raw bytes. A tail builder from `QsApiTail` checks the identifiers and gives the end of the path;
 * an endpoint wrapper adds resource, method and headers. JSON requests then go through
 * `ApiRequest`, `Request`, `ApiExecute` and `Execute`, which repeats failed attempts; content
 * downloads go through `ApiRequestStream` to the same `Execute`. Failures of a JSON request are
 * sent to the message bus and give an absent answer, while the stream path lets exceptions out.
 * Shared by all threads are the change counter, the observer, the boundary generator and the time
 * mark of `TWait`.
 */
#include "infosystem/uQsApi.h"

#include "infosystem/QsHttp.h"
#include "infosystem/QsSettings.h"
#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Utf8.h"
#include "platform/ObserverSlot.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace cvp {

namespace {

// The one path `Execute` accepts while not connected; every other path needs `IsConnected()` to be
// true first.
constexpr const char* kTokenPath = "connect/token";
constexpr const char* kJson = "application/json";

// Goes up by two for each changing request, once at its start and once at its end. Atomic, because
// requests may run on several threads at once.
std::atomic<std::uint64_t> gChanges{0};

// Decides whether a request counts as a change. A POST that carries the override line is a read,
// because its body only holds a query. The whole header line is compared, letter case aside, so a
// different spacing after the colon would make the request count as a change.
bool ReadsOnly(const THttpRequest& request) {
    if (request.Method == "GET") return true;
    for (const std::string& line : request.Headers)
        if (utf8::SameText(line, "X-HTTP-Method-Override: GET")) return true;
    return false;
}

// Counts a changing request when made and when ended (also by an exception).
class TChangeCount {
public:
    explicit TChangeCount(bool changes) : fChanges(changes) {
        if (fChanges) ++gChanges;
    }
    ~TChangeCount() {
        if (fChanges) ++gChanges;
    }
    // A copy would count the end of the same request a second time.
    TChangeCount(const TChangeCount&) = delete;
    TChangeCount& operator=(const TChangeCount&) = delete;

private:
    bool fChanges;
};

// One request with its repetitions; absent when the handler of code 74 declined.
std::optional<THttpResponse> Execute(const std::string& path, const std::string& method, const std::string& contentType,
                                     const TBody& body, const TOptHeaders& headers, TErrorData& errors) {
    // Thrown before anything is built or sent, so `errors` stays empty and the change counter is
    // not touched.
    if (path != kTokenPath && !IsConnected())
        throw EAuthorizationRequest(Format("Требуется авторизация.\r\nURL-запроса: %s", method + " " + path));
    // The request is built once, before the loop, so every repetition sends the same body and the
    // access token that was current at the first attempt.
    THttpRequest request;
    request.Method = method;
    request.Url = MakeApiUrl(path);
    request.ContentType = contentType;
    request.Headers = headers ? *headers : MakeRequestHeaders({}, true);
    request.Body = body;
    request.CaFile = CurrentQsClientSettings().CaFile;
    auto& manager = TQsExceptionManager::GetInstance();
    // Stands outside the loop: a request repeated three times still adds only two to the counter,
    // and the second step comes when the last attempt is over.
    const TChangeCount counted(!ReadsOnly(request));
    for (;;) {
        THttpResponse response = HttpExecute(request);
        // Status 405 ends the request without a record in `errors`. `ApiExecute` relies on this to
        // tell it from a request that got no usable answer.
        if (response.Received && response.Status == 405) {
            manager.RaiseException(QsErrorCode::WrongUrl);
            return std::nullopt;
        }
        // Any other received status, 4xx included, goes back to the caller, who judges it with
        // `ApiCheckStatus`. Only 500 and a missing answer are left for the repetition below.
        if (response.Received && response.Status != 500) return response;
        // The record keeps each failed attempt, so the handler of the communication failure sees
        // the whole history and `ApiExecute` can name the last cause.
        const THttpResponseErrorInfo& failed =
            errors.Add(response.Received ? 500 : response.Status, response.SocketError, response.ErrorDescription,
                       request.Url, response.Lasting);
        Log::Warning("QsApi", Format("%s %s: %s", method, request.Url, ApiFailureCause(failed)));
        // A proxy that refuses, a refused certificate, a server of another protocol: the same again.
        if (failed.Lasting) return std::nullopt;
        // The handler decides: true sends the request again, false gives up. The loop has no limit
        // of its own.
        if (!manager.RaiseException(QsErrorCode::CommunicationFailure, std::nullopt, &errors)) return std::nullopt;
    }
}

// The body, gzip decoded when the answer says so; taken from the response, not copied.
std::string DecodedBody(THttpResponse& response, const std::string& path) {
    if (!utf8::SameText(response.Header("Content-Encoding"), "gzip")) return std::move(response.Body);
    std::string bytes;
    if (!QsGunzip(response.Body, bytes))
        throw EConvertStrToSuperObject(Format("Ответ сервера в формате gzip повреждён.\r\nURL-запроса: %s", path));
    return bytes;
}

}  // namespace

// The most exact cause wins: the description of the socket error, then the HTTP status, and with
// neither of them the plain statement that the server did not answer.
std::string ApiFailureCause(const THttpResponseErrorInfo& error) {
    if (!error.SocketErrorDescription.empty()) return error.SocketErrorDescription;
    return error.HttpResultCode != 0 ? Format("Сервер ответил ошибкой (HTTP %d)", error.HttpResultCode)
                                     : std::string("Сервер не ответил");
}

// The cause is left out when a status is known without a description, as it would only repeat the
// number. Status 500 alone ends with the code in brackets; status 0 without a description ends
// with a colon and "Сервер не ответил".
std::string ApiAttemptText(const THttpResponseErrorInfo& error) {
    std::string text = "Ошибка доступа к ЦИМ";
    if (error.HttpResultCode != 0) text += Format(" (Код ошибки: %d)", error.HttpResultCode);
    return error.SocketErrorDescription.empty() && error.HttpResultCode != 0 ? text
                                                                             : text + ": " + ApiFailureCause(error);
}

namespace {

// `word` must be in lower case, since only the text's characters are lowered. `at` must not exceed
// `text.size()`, or the unsigned subtraction would wrap round.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

// The character of an entity's name or number ("amp", "#233", "#xE9"); 0 when unknown.
char32_t EntityChar(std::string_view name) {
    static const std::pair<std::string_view, char32_t> kNamed[] = {{"amp", U'&'},  {"lt", U'<'},    {"gt", U'>'},
                                                                   {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U' '}};
    for (const auto& [n, c] : kNamed)
        if (name == n) return c;
    // The shortest numeric form is `#` and one digit.
    if (name.size() < 2 || name[0] != '#') return 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    // Six digits are enough for the highest hexadecimal code, 10FFFF, and keep the number within
    // the range of `strtoul`.
    if (digits.empty() || digits.size() > 6) return 0;
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // The whole text must be digits of the chosen base, so `#12z` gives 0. Surrogates and values
    // above 0x10FFFF are no characters, and 0 is kept as the mark for unknown. `#233` and `#xE9`
    // both give 233.
    if (*end != '\0' || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return static_cast<char32_t>(code);
}

}  // namespace

// Shortens an HTML error page to a few readable lines for a message; any other text is returned
// unchanged. For `<html><title>502 Bad Gateway</title><h1>502 Bad Gateway</h1>Retry later` the
// result is two lines, "502 Bad Gateway" and "Retry later": each block tag breaks the line, and
// the repeated heading is dropped.
std::string ApiAnswerShownText(const std::string& text) {
    constexpr std::size_t kLines = 5, kLineLength = 200;
    const std::string_view t = text;
    const std::size_t first = t.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || t[first] != '<') return text;
    // The signs of a page are looked for only in the first 2048 bytes, so a long answer is not
    // lowered as a whole. Text that starts with `<` but has none of them, such as XML, is shown as
    // it came.
    const std::string head = utf8::Lower(t.substr(0, 2048));
    if (head.find("<html") == std::string::npos && head.find("<!doctype html") == std::string::npos &&
        head.find("<body") == std::string::npos)
        return text;
    // The page's text: tags out (with scripts, styles and comments), a line per block, entities read.
    std::string plain;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '<') {
            // Comments, scripts and styles are skipped up to their own closing mark, because their
            // content may hold `>` and is not text for the reader.
            std::string_view close = ">";
            if (t.compare(i, 4, "<!--") == 0)
                close = "-->";
            else if (StartsWithNoCase(t, i, "<script"))
                close = "</script>";
            else if (StartsWithNoCase(t, i, "<style"))
                close = "</style>";
            // A plain tag is searched in `t` and gives an absolute position. The closing words are
            // searched in a lowered copy that starts at `i`, so that position is relative and gets
            // `i` added below.
            std::size_t end = close == ">" ? t.find('>', i) : utf8::Lower(t.substr(i)).find(close);
            // An element that is never closed ends the reading; the text gathered so far is still
            // shown.
            if (end == std::string_view::npos) break;
            end = close == ">" ? end + 1 : i + end + close.size();
            // Text-level tags join their neighbours; any other tag ends a line.
            std::size_t n = i + 1 + (i + 1 < t.size() && t[i + 1] == '/');
            std::string name;
            // Takes letters only: `<h1>` gives "h" and a comment gives an empty name. Neither is
            // in the inline list, so both break the line, while `<b>` is told from `<br>` because
            // the whole name is compared.
            while (n < t.size() && std::isalpha(static_cast<unsigned char>(t[n])))
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(t[n++])));
            static const std::string_view kInline[] = {"a", "b", "i", "em", "strong", "span", "font", "small", "code"};
            if (std::find(std::begin(kInline), std::end(kInline), name) == std::end(kInline)) plain += '\n';
            i = end;
        } else if (t[i] == '&') {
            // A semicolon more than ten characters away belongs to later text, not to this entity.
            // An `&` that starts no known entity is copied as it stands, and reading goes on with
            // the next character.
            const std::size_t semi = t.find(';', i);
            const char32_t c =
                semi != std::string_view::npos && semi - i <= 10 ? EntityChar(t.substr(i + 1, semi - i - 1)) : 0;
            if (c) {
                plain += utf8::FromU32(std::u32string(1, c));
                i = semi + 1;
            } else {
                plain += t[i++];
            }
        } else {
            // Line feeds of the source stay line breaks; carriage returns and tabs become blanks,
            // which the folding below reduces to one.
            plain += t[i] == '\r' || t[i] == '\t' ? ' ' : t[i];
            ++i;
        }
    }
    // A few lines, blanks folded, none empty, none twice in a row.
    std::vector<std::string> lines;
    std::size_t at = 0;
    // `<=` lets the last line be read even when it is empty; `at` then becomes `plain.size() + 1`
    // and the loop ends.
    while (at <= plain.size() && lines.size() < kLines) {
        std::size_t end = plain.find('\n', at);
        if (end == std::string::npos) end = plain.size();
        std::string line;
        for (char c : std::string_view(plain).substr(at, end - at))
            if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
        line = utf8::Trim(line);
        // Length is counted and cut in characters, not bytes, so a Cyrillic line keeps 200 letters
        // and no UTF-8 sequence is split.
        if (utf8::Length(line) > kLineLength) line = utf8::FromU32(utf8::ToU32(line).substr(0, kLineLength)) + "…";
        // Empty lines are not stored, so two equal lines with only empty ones between them also
        // count as repeated.
        if (!line.empty() && (lines.empty() || lines.back() != line)) lines.push_back(line);
        at = end + 1;
    }
    std::string shown;
    for (const std::string& line : lines) shown += (shown.empty() ? "" : "\r\n") + line;
    return shown;
}

namespace {

// The server's address is inserted only when a base URL is known; otherwise the sentence reads on
// without a gap.
std::string StatusMessage(const TQsAnswer& answer, const std::string& method, const std::string& path) {
    const std::string server = QsUrlAddress(HostValueText(QsHostValue::BaseUrl));
    return Format("Сервер%s отклонил запрос (HTTP %d).\r\nURL-запроса: %s\r\nСтрока ответа: %s",
                  server.empty() ? std::string() : " " + server, answer.Status, method + " " + path,
                  ApiAnswerShownText(answer.Text));
}

}  // namespace

// Does not return: either the exception manager throws, or the plain `Exception` below does. Use
// it where the caller cannot go on with the answer, and `ApiCheckStatus` where a handler may let
// it pass.
void ApiRaiseStatus(const TQsAnswer& answer, const std::string& method, const std::string& path) {
    const std::string message = StatusMessage(answer, method, path);
    TQsExceptionManager::GetInstance().ReRaiseException(message);
    throw Exception(message);  // a handler of code 0 let it pass
}

// Statuses below 400 pass silently. For a higher one it can still return, when a handler lets the
// error pass; `Request` then goes on to parse the answer's text.
void ApiCheckStatus(const TQsAnswer& answer, const std::string& method, const std::string& path) {
    if (answer.Status < 400) return;
    TQsExceptionManager::GetInstance().ReRaiseException(StatusMessage(answer, method, path));
}

TQsJson ApiParseAnswer(const std::string& text, const std::string& path) {
    // The first complete JSON value counts; text after it is ignored.
    TQsJson value;
    if (!QsParseJson(text, value))
        throw EConvertStrToSuperObject(Format(
            "Ошибка конвертации строки ответа в JSON-формат.\r\nURL-запроса: %s\r\nСтрока ответа: %s", path, text));
    return value;
}

namespace {

std::optional<TQsJson> Call(const char* resource, const std::string& tail, const std::string& method,
                            const std::string& contentType, const TBody& body, const TOptHeaders& headers,
                            const THeaders& extra = {}) {
    // Headers given by the caller replace the default ones whole, and `extra` is then left out.
    // Such a caller supplies the authorization line, and for a search the method override, itself.
    TOptHeaders lines = headers ? headers : TOptHeaders(MakeRequestHeaders(extra, true));
    return ApiRequest(std::string("api") + resource + tail, method, contentType, body, lines);
}

// The text goes into a URL, so anything but a GUID is refused. The tail is built before the
// request starts, so this exception reaches the caller directly instead of becoming a bus
// notification in `Request`.
std::string Guid(const std::string& guid) {
    if (!TSearchDef::IsStrGuid(guid))
        throw EQsRequestArgument(Format("Недопустимый идентификатор объекта в запросе: \"%s\"", guid));
    return guid;
}

// Identifiers the server issues itself (link ids, temporary tokens).
std::string Token(const std::string& token) {
    // An empty token is refused too: it would leave the path ending in a slash and address the
    // collection instead of one element.
    bool ok = !token.empty();
    for (char c : token)
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_');
    if (!ok) throw EQsRequestArgument(Format("Недопустимый идентификатор в запросе: \"%s\"", token));
    return token;
}

std::string Paging(int32_t skip, int32_t take) { return Format("Skip=%d&Take=%d", skip, take); }

}  // namespace

// Stamps the failure with the current time and returns the stored record, which `Execute` logs and
// examines before the next attempt.
const THttpResponseErrorInfo& TErrorData::Add(int32_t status, int32_t socketError, const std::string& description,
                                              const std::string& url, bool lasting) {
    fErrors.push_back(THttpResponseErrorInfo{NowDateTime(), status, socketError, description, url, lasting});
    return fErrors.back();
}

const THttpResponseErrorInfo& TErrorData::GetError(int32_t index) const {
    // Valid indexes run from 0 to `Count() - 1`; with no errors recorded every index throws.
    if (index < 0 || index >= Count()) throw EArgumentOutOfRange(Format("Argument out of range: %d", index));
    return fErrors[static_cast<std::size_t>(index)];
}

// The access token is read at the moment of the call, so build the lines anew for each request
// rather than keeping them. Asking for gzip obliges the receiver to unpack the answer, which
// `DecodedBody` does.
THeaders MakeRequestHeaders(const THeaders& extra, bool withAuthorization) {
    THeaders lines;
    if (withAuthorization) {
        lines.push_back(Format("Authorization: Bearer %s", HostValueText(QsHostValue::AccessToken)));
        lines.push_back("Accept-Encoding: gzip");
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

// Slashes at the end of the configured base are dropped, so a base with or without them gives
// exactly one slash before `path`. `path` itself is expected without a leading slash, as in
// `api/objects`.
std::string MakeApiUrl(const std::string& path) {
    std::string base = HostValueText(QsHostValue::BaseUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return QsUrlEncodeKeepSeparators(base + "/" + path);
}

std::string MakeBoundary() {
    // The generator is shared state and not safe for simultaneous use, hence the lock around each
    // draw. The distribution is local and needs none.
    static std::mutex lock;
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int32_t> number(0, 2147483646);
    int32_t value = 0;
    {
        std::lock_guard guard(lock);
        value = number(random);
    }
    char digits[16];
    // Always eight hexadecimal digits: 255 gives `000000FF_cv_boundary`.
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(value));
    return Format("%s_%s", digits, "cv_boundary");
}

// Builds a body with a single file part. `boundary` must be the one passed to `ApiPostContent`,
// which names it in the content type, and must not occur inside `bytes`, or the part would end
// there.
std::string MakeMultipartBody(const std::string& boundary, const std::string& fileName, const std::string& bytes) {
    // A quote or a line break in the name would end the header line.
    std::string name = fileName;
    for (char& c : name)
        if (c == '"' || c == '\r' || c == '\n') c = '_';
    std::string body;
    body += "--" + boundary + "\r\n";
    body += "Content-disposition: form-data; filename=\"" + name + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n";
    // The empty line separates the part's headers from the file's bytes.
    body += "\r\n";
    body += bytes;
    // This line break belongs to the delimiter that follows, so the file is not lengthened by it;
    // the two hyphens after the boundary mark the end of the last part.
    body += "\r\n";
    body += "--" + boundary + "--\r\n";
    body += "\r\n";
    return body;
}

namespace {
constexpr const char* kNilGuid = "00000000-0000-0000-0000-000000000000";
// Fills the name fields for which the caller gives no value: the class name in every new object,
// and the own name of a collection item. The class is identified by its GUID.
constexpr const char* kUnusedName = "forvalidation";

TQsJson NewObject(const std::string& name, const std::string& classGuid) {
    TQsJson body = TQsJson::object();
    body["Id"] = kNilGuid;
    body["Name"] = name;
    body["Entity"] = TQsJson::object();
    body["Entity"]["Id"] = classGuid;
    body["Entity"]["Name"] = kUnusedName;
    return body;
}
}  // namespace

TQsJson MakeNewObjectBody(const std::string& name, const std::string& classGuid) { return NewObject(name, classGuid); }

TQsJson MakeNewCollectionItemBody(const std::string& classGuid, const TQsJson& attributes) {
    TQsJson body = NewObject(kUnusedName, classGuid);
    // Attributes that are null, an array or a plain value are replaced by an empty object, so the
    // field is present in every item body.
    body["Attributes"] = attributes.is_object() ? attributes : TQsJson::object();
    return body;
}

// For telling whether data read earlier may be out of date. Compare two readings: a difference
// means that a changing request began or ended in between. One that ran the whole time leaves them
// equal.
std::uint64_t ApiChangeCount() { return gChanges.load(); }

bool IsConnected() {
    TQsVariant value = RequestHostValue(QsHostValue::Connected);
    // An absent value or one of another type counts as not connected.
    const bool* connected = std::get_if<bool>(&value);
    return connected && *connected;
}

// Waits until the given time has passed since the last mark, then sets a new mark; 0 only sets the
// mark. With the mark at 1000, `Sleep(300)` called at 1200 waits 100 ms, and called at 1400 does
// not wait.
void TWait::Sleep(int64_t milliseconds) {
    using Clock = std::chrono::steady_clock;
    static std::mutex lock;
    static int64_t last = 0;
    auto now = [] {
        // The added 1 keeps the time above 0, which `last` uses for "no mark yet".
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count() + 1;
    };
    // Held during the sleep as well, so other threads, including those starting a request with
    // `Sleep(0)`, wait until it is over.
    std::lock_guard guard(lock);
    if (milliseconds != 0) {
        // Without an earlier mark the full time is waited, counted from now.
        if (last == 0) last = now();
        int64_t wait = last + milliseconds - now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    last = now();
}

std::optional<TQsAnswer> ApiExecute(const std::string& path, const std::string& method, const std::string& contentType,
                                    const TBody& body, const TOptHeaders& headers) {
    TErrorData errors;
    std::optional<THttpResponse> response = Execute(path, method, contentType, body, headers, errors);
    // Recorded errors mean that the attempts were given up, which becomes an exception with the
    // last cause. No answer and no errors is the 405 case, already reported to the exception
    // manager, and is returned as absent.
    if (!response && errors.Count() > 0) {
        // The cause says what happened (the server refused the connection, did not speak TLS, ...).
        const THttpResponseErrorInfo& last = errors.GetError(errors.Count() - 1);
        throw EQsNoAnswer(Format("%s.\r\nURL-запроса: %s", ApiFailureCause(last), method + " " + path));
    }
    if (!response) return std::nullopt;
    TQsAnswer answer;
    answer.Status = response->Status;
    answer.Text = DecodedBody(*response, path);
    utf8::TrimInPlace(answer.Text);
    // A successful answer without a body gets a small JSON object, because `Request` parses the
    // text in any case and would report an empty one as an error.
    if (answer.Text.empty() && answer.IsSuccess()) answer.Text = "{\"Result\": \"Ok\"}";
    return answer;
}

namespace {

TObserverSlot<const TApiRequestRecord&, const std::optional<TQsJson>&> gObserver;

void Observe(const std::string& path, const std::string& method, const std::string& contentType, const TBody& body,
             const TOptHeaders& headers, const std::optional<TQsJson>& answer) {
    // The record is built only when somebody listens.
    if (gObserver.IsSet()) gObserver.Notify(TApiRequestRecord{path, method, contentType, body, headers}, answer);
}

// Turns every exception, from a missing connection to unreadable JSON, into a notification on the
// bus and an absent result. Callers test the result and need no handler of their own.
std::optional<TQsJson> Request(const std::string& path, const std::string& method, const std::string& contentType,
                               const TBody& body, const TOptHeaders& headers) {
    try {
        // Marks the start of this request, so a later `TWait::Sleep` counts its pause from here.
        TWait::Sleep(0);
        std::optional<TQsAnswer> answer = ApiExecute(path, method, contentType, body, headers);
        if (answer) ApiCheckStatus(*answer, method, path);
        return ApiParseAnswer(answer ? answer->Text : std::string(), path);
    } catch (...) {
        TQsExceptionNotify notify{QsExceptionText(std::current_exception())};
        MessageBus().Send(notify);
        return std::nullopt;
    }
}

}  // namespace

void ApiObserveRequests(TApiRequestObserver observer) { gObserver.Set(std::move(observer)); }

// The observer is told of failed requests too, with an absent answer. Requests made by
// `ApiRequestStream` or directly by `ApiExecute` do not reach it.
std::optional<TQsJson> ApiRequest(const std::string& path, const std::string& method, const std::string& contentType,
                                  const TBody& body, const TOptHeaders& headers) {
    std::optional<TQsJson> answer = Request(path, method, contentType, body, headers);
    Observe(path, method, contentType, body, headers, answer);
    return answer;
}

// For file content: the bytes are returned as received, neither trimmed nor parsed. Unlike
// `ApiRequest` it catches nothing, so a refused status or a damaged gzip body throws to the
// caller, while given-up attempts return an absent result without an exception.
std::optional<std::string> ApiRequestStream(const std::string& path, const std::string& method,
                                            const std::string& contentType, const TBody& body,
                                            const TOptHeaders& headers) {
    TErrorData errors;
    std::optional<THttpResponse> response = Execute(path, method, contentType, body, headers, errors);
    if (!response) return std::nullopt;
    std::string bytes = DecodedBody(*response, path);
    if (response->Status >= 400) {
        // The trimmed text is a copy for the message only; `bytes` stays untouched.
        TQsAnswer answer{response->Status, bytes};
        utf8::TrimInPlace(answer.Text);
        ApiCheckStatus(answer, method, path);
    }
    return bytes;
}

std::optional<TQsJson> ApiGetObject(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "GET", kJson, body, headers);
}
// The search definition travels in the body, hence POST; the override line tells the server to
// treat it as a read and keeps `ReadsOnly` from counting it as a change.
std::optional<TQsJson> ApiSearchObjects(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "POST", kJson, body, headers, {"X-HTTP-Method-Override: GET"});
}
std::optional<TQsJson> ApiGetCollection(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "GET", kJson, body, headers);
}
std::optional<TQsJson> ApiAddCollectionItem(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "POST", kJson, body, headers);
}
std::optional<TQsJson> ApiPutObjectAttributes(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "PUT", kJson, body, headers);
}
std::optional<TQsJson> ApiGetChildren(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "GET", kJson, body, headers);
}
std::optional<TQsJson> ApiGetChildrenLeaf(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "GET", kJson, body, headers);
}
std::optional<TQsJson> ApiGetSettings(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/settings", tail, "GET", kJson, body, headers);
}
std::optional<TQsJson> ApiGetModelContent(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/models", tail, "GET", kJson, body, headers);
}
std::optional<TQsJson> ApiDeleteObject(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "DELETE", kJson, body, headers);
}
std::optional<TQsJson> ApiRemoveCollectionLink(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "DELETE", kJson, body, headers);
}
// All data of this request is in the URL, so the header states an empty body; renaming and
// changing the parent do the same.
std::optional<TQsJson> ApiAddRefCollection(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "POST", kJson, body, headers, {"Content-Length: 0"});
}
std::optional<TQsJson> ApiChangeName(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "PUT", kJson, body, headers, {"Content-Length: 0"});
}
std::optional<TQsJson> ApiChangeParent(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "PUT", kJson, body, headers, {"Content-Length: 0"});
}
std::optional<TQsJson> ApiGetParents(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "GET", kJson, body, headers);
}
std::optional<TQsJson> ApiCreateObject(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/objects", tail, "POST", kJson, body, headers);
}
std::optional<TQsJson> ApiGetStructureEntities(const std::string& tail, TBody body, TOptHeaders headers) {
    return Call("/structure", tail, "GET", kJson, body, headers);
}
// The content type must name the boundary used in `body`, or the server cannot find the file part.
std::optional<TQsJson> ApiPostContent(const std::string& boundary, TBody body, TOptHeaders headers) {
    return Call("/content", "", "POST", Format("multipart/form-data; boundary=%s", boundary), body, headers);
}
// The only wrapper that returns raw bytes; its exceptions reach the caller instead of the bus.
std::optional<std::string> ApiGetContent(const std::string& tail, TBody body, TOptHeaders headers) {
    TOptHeaders lines = headers ? headers : TOptHeaders(MakeRequestHeaders({}, true));
    return ApiRequestStream(std::string("api/content") + tail, "GET", "application/x-www-form-urlencoded", body, lines);
}

// A fixed table, parsed anew on each call; no request is sent and no connection is needed.
TQsJson ApiGetAttributeTypes() {
    static const char* kTypes = R"([
        {"Type": 1, "Caption": "Число", "SupportsUnits": true, "IsScalar": true, "Constraints": {}},
        {"Type": 2, "Caption": "Строка", "IsScalar": true, "Constraints": {}},
        {"Type": 3, "Caption": "Дата", "IsScalar": true, "Constraints": {}},
        {"Type": 4, "Caption": "Время", "IsScalar": true, "Constraints": {}},
        {"Type": 5, "Caption": "Дата и время", "IsScalar": true, "Constraints": {}},
        {"Type": 6, "Caption": "Текст", "IsScalar": true, "Constraints": {}},
        {"Type": 7, "Caption": "Файл", "IsScalar": true, "Constraints": {}},
        {"Type": 8, "Caption": "Ссылка на объект", "IsScalar": true, "Constraints": {"Entity": 2, "ObjectRoot": 1}},
        {"Type": 9, "Caption": "Коллекция объектов", "Constraints": {"Entity": 1}},
        {"Type": 10, "Caption": "Коллекция ссылок на объект", "Constraints": {"Entity": 2, "ObjectRoot": 1}},
        {"Type": 15, "Caption": "Шаблон", "IsScalar": true, "Constraints": {"Entity": 1, "ObjectRoot": 1}}
    ])";
    return TQsJson::parse(kTypes);
}

namespace QsApiTail {
std::string Id(const std::string& guid) { return "/" + Guid(guid); }
std::string Search(int32_t skip, int32_t take) { return Format("/search?%s", Paging(skip, take)); }
std::string Collection(const std::string& owner, const std::string& attribute) {
    return "/" + Guid(owner) + Format("/collections?attributeId=%s", QsUrlEncodeComponent(Guid(attribute)));
}
// Can append with `&` because `Collection` already opened the query with `attributeId`.
std::string CollectionPage(const std::string& owner, const std::string& attribute, int32_t skip, int32_t take) {
    return Collection(owner, attribute) + "&" + Paging(skip, take);
}
std::string CollectionLink(const std::string& owner, const std::string& linkId) {
    return "/" + Guid(owner) + Format("/collections/%s", Token(linkId));
}
std::string Attributes(const std::string& guid) { return "/" + Guid(guid) + "/attributes"; }
std::string Children(const std::string& guid) { return "/" + Guid(guid) + "/children"; }
std::string ChildrenLeaf(const std::string& parent, const std::string& guid) {
    return "/" + Guid(parent) + "/children/" + Guid(guid);
}
// Each target becomes a parameter of its own: targets A and B give `&targets=A&targets=B` after
// the attribute. An empty list leaves the parameter out, and one invalid GUID refuses the whole
// request.
std::string RefCollection(const std::string& owner, const std::string& attribute,
                          const std::vector<std::string>& targets) {
    std::string list;
    for (const auto& target : targets) list = Format("%s&targets=%s", list, QsUrlEncodeComponent(Guid(target)));
    return "/" + Guid(owner) + Format("/refCollections?attributeId=%s%s", QsUrlEncodeComponent(Guid(attribute)), list);
}
std::string Name(const std::string& guid, const std::string& newName) {
    // The new name is free text, so it is encoded: a bare `&` or `#` in it would end the parameter
    // early.
    return "/" + Guid(guid) + Format("/name?new=%s", QsUrlEncodeComponent(newName));
}
std::string Parent(const std::string& guid, const std::string& parent) {
    return "/" + Guid(guid) + Format("/parent?parentId=%s", QsUrlEncodeComponent(Guid(parent)));
}
std::string Path(const std::string& guid) { return "/" + Guid(guid) + "/path"; }
// Starts with the query and has no slash, since it follows `api/objects` directly.
std::string CreateUnder(const std::string& parent) { return Format("?parent=%s", QsUrlEncodeComponent(Guid(parent))); }
std::string ModelContent(int64_t modelNumber) { return Format("/%d/content", modelNumber); }
// Takes a content identifier or a temporary token, so it is checked by the wider rule of `Token`,
// which a GUID without braces also meets.
std::string Content(const std::string& idOrToken) { return "/" + Token(idOrToken); }
std::string Branding() { return "/branding"; }
std::string Entities() { return "/entities"; }
}  // namespace QsApiTail

}  // namespace cvp
