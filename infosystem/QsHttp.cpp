/*
 * Performs HTTP requests through libcurl and turns each outcome into a response holding either the
 * server's answer or an error code with a Russian explanation. HttpExecute hands the request to
 * Transfer, which borrows a pooled handle, chooses a proxy from the environment, runs the transfer
 * and sorts a proxy's own answers from the server's; the observer then sees the result. The
 * failure functions work from the libcurl code, the system error, the library's text and the
 * addresses involved. The URL helpers serve both the proxy choice and the addresses named in those
 * texts. The handle pool, the counters and the observer are shared by the whole process, while a
 * response and its header list belong to one call.
 */
#include "infosystem/QsHttp.h"

#include "platform/PercentEncode.h"

#include "platform/Utf8.h"
#include "platform/ObserverSlot.h"

#include <atomic>
#include <curl/curl.h>
#include <zlib.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace cvp {

namespace {

// Functions that use libcurl directly call this first. Threads arriving together wait until the
// one initialisation is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    static_cast<THttpResponse*>(user)->Body.append(data, size * count);
    // libcurl takes a return value other than the number of bytes offered as a write error and
    // ends the transfer.
    return size * count;
}

// libcurl passes one whole header line per call, status lines and the closing blank line included.
// The blank line has no colon and is passed over.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<THttpResponse*>(user);
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        response->Headers.clear();  // a new answer (after "100 Continue")
        // "HTTP/1.1 403 Forbidden": the words after the code
        const auto code = line.find(' ');
        // In "HTTP/1.1 403 Forbidden" the spaces are at 8 and 12, so the text from 13 on is kept.
        // "HTTP/1.1 200" has no second space and leaves the text empty.
        const auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
        response->StatusText = reason == std::string_view::npos ? std::string() : utf8::Trim(line.substr(reason + 1));
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Split at the first colon only, so a value such as a URL keeps its own colons. Repeated
        // headers stay as separate entries in order of arrival.
        response->Headers.emplace_back(utf8::Trim(line.substr(0, colon)), utf8::Trim(line.substr(colon + 1)));
    }
    return size * count;
}

struct TCurlDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Transfers take their handle from here and give it back, so that the connection a handle
// keeps alive serves the next request to the same server (no new TCP and TLS handshake).
// A handle serves one thread at a time; TLS sessions and resolved names are shared between
// all handles through libcurl's share interface (connections themselves are not: libcurl
// does not support sharing them between threads). Lives to the end of the process.
class THandlePool {
public:
    static THandlePool& Instance() {
        // Never deleted, so a transfer still running while static objects are destroyed finds the
        // pool and its mutexes intact.
        static THandlePool* pool = new THandlePool;
        return *pool;
    }

    CURL* Take() {
        {
            std::lock_guard lock(FLock);
            if (!FIdle.empty()) {
                CURL* c = FIdle.back();  // the last given back: its connection is the freshest
                FIdle.pop_back();
                return c;
            }
        }
        // Reached with the lock released, so creating a handle holds up no other thread. The
        // result may be null, which callers test through TPooledHandle.
        return curl_easy_init();
    }

    // Forgets the transfer's options but keeps the handle's live connections.
    void Give(CURL* c) {
        // The handle still points to the finished call's response, error buffer and header list;
        // these must be dropped before another transfer can pick it up.
        curl_easy_reset(c);
        {
            std::lock_guard lock(FLock);
            // Limits idle handles, not running ones: with 40 transfers ending together and no new
            // one starting, 32 handles are kept and 8 are closed along with their connections.
            if (FIdle.size() < kMaxIdle) {
                FIdle.push_back(c);
                return;
            }
        }
        curl_easy_cleanup(c);
    }

    CURLSH* Share() const { return FShare; }

private:
    static constexpr size_t kMaxIdle = 32;

    THandlePool() : FShare(curl_share_init()) {
        // Without a share object the pool still works; Share() then returns null and Transfer
        // leaves the option unset.
        if (!FShare) return;
        curl_share_setopt(FShare, CURLSHOPT_LOCKFUNC, &THandlePool::Lock);
        curl_share_setopt(FShare, CURLSHOPT_UNLOCKFUNC, &THandlePool::Unlock);
        curl_share_setopt(FShare, CURLSHOPT_USERDATA, this);
        curl_share_setopt(FShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(FShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    // One mutex per kind of data, so a name lookup does not wait for a TLS session. The access
    // mode is ignored, which makes readers exclusive too. `user` is the pool set as
    // CURLSHOPT_USERDATA.
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<THandlePool*>(user)->FDataLocks[data % CURL_LOCK_DATA_LAST].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<THandlePool*>(user)->FDataLocks[data % CURL_LOCK_DATA_LAST].unlock();
    }

    // Guards FIdle alone; a handle taken out of the list belongs to its taker and needs no lock.
    std::mutex FLock;
    std::vector<CURL*> FIdle;
    CURLSH* FShare;
    std::mutex FDataLocks[CURL_LOCK_DATA_LAST];
};

// A handle of the pool for one transfer.
class TPooledHandle {
public:
    // May hold null when libcurl could not create a handle, so test the object before using get().
    TPooledHandle() : FCurl(THandlePool::Instance().Take()) {}
    ~TPooledHandle() {
        if (FCurl) THandlePool::Instance().Give(FCurl);
    }
    // A copy would give the same handle back twice, and two threads could then run transfers on it
    // at once.
    TPooledHandle(const TPooledHandle&) = delete;
    TPooledHandle& operator=(const TPooledHandle&) = delete;
    CURL* get() const { return FCurl; }
    explicit operator bool() const { return FCurl != nullptr; }

private:
    CURL* FCurl;
};

}  // namespace

// Compares names without regard to case and returns the first match. A missing header and an empty
// one both give an empty string.
std::string THttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers)
        if (utf8::SameText(key, name)) return value;
    return std::string();
}

namespace {
// The first counts calls of Transfer, the second the connections newly opened for them. Ten
// requests over one kept connection add 10 and 1.
std::atomic<std::uint64_t> gRequests{0};
std::atomic<std::uint64_t> gConnections{0};
}  // namespace

std::uint64_t HttpRequestCount() { return gRequests.load(); }

std::string QsUserAgent() {
    const char* name = program_invocation_short_name;
    return std::string(name && *name ? name : "CvP") + "/" + CVP_VERSION;
}
std::uint64_t HttpConnectionCount() { return gConnections.load(); }

namespace {

TObserverSlot<const THttpRequest&, const THttpResponse&> gObserver;

THttpResponse Transfer(const THttpRequest& request) {
    GlobalInit();
    // Counted before the handle is taken, so a request that fails during setup counts as well.
    ++gRequests;
    THttpResponse response;
    TPooledHandle curl;
    if (!curl) {
        response.SocketError = CURLE_FAILED_INIT;
        response.ErrorDescription = "libcurl: the transfer could not be set up";
        return response;
    }
    CURL* c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_slist* rawHeaders = nullptr;
    auto addHeader = [&rawHeaders](const std::string& line) {
        // A failed append returns null and leaves the list unchanged. Assigning that null would
        // lose the lines gathered so far.
        if (curl_slist* grown = curl_slist_append(rawHeaders, line.c_str())) rawHeaders = grown;
    };
    // Without a body no type: also not libcurl's own form type of an empty POST or PUT.
    if (request.Body && !request.ContentType.empty())
        addHeader("Content-Type: " + request.ContentType);
    else if (!request.Body)
        addHeader("Content-Type:");
    for (const auto& line : request.Headers) addHeader(line);
    // A name with nothing after the colon removes libcurl's own header. Without this line a larger
    // body could be held back while libcurl waits for "100 Continue".
    addHeader("Expect:");
    // libcurl keeps only a pointer to the list, so its owner must live until the transfer has
    // ended.
    std::unique_ptr<curl_slist, TCurlDeleter> headers(rawHeaders);

    static const std::string agent = QsUserAgent();
    curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads of the
    // process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A redirect comes back to the caller as an ordinary 3xx answer.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.CaFile.c_str());
    // The proxy is decided here alone, from the environment as every program reads it.
    const std::string proxy = QsProxyFor(request.Url);
    // Set even when empty: an empty string tells libcurl to use no proxy, while leaving the option
    // out would make it read the environment by itself.
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    // Likewise overrides libcurl's own reading of no_proxy, which could otherwise drop the proxy
    // chosen by QsProxyFor.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    if (CURLSH* share = THandlePool::Instance().Share()) curl_easy_setopt(c, CURLOPT_SHARE, share);
    // HTTP/1.1 keeps the connection alive for the next transfer of this handle
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled answer (no byte for five minutes) ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // There is no limit on the whole transfer, so a long answer that keeps moving is not cut off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 300L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);

    const std::string& method = request.Method;
    // A GET that carries a body takes the other branch: it is sent like a POST, with the method
    // word replaced by GET.
    if (method == "GET" && !request.Body) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        // Replaces only the method word. POST needs none, since setting the post fields already
        // selects it; a DELETE without a body sends no body.
        if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        // POST and PUT without a body still announce a length of zero.
        if (request.Body || method == "POST" || method == "PUT") {
            const char* data = request.Body ? request.Body->data() : "";
            std::size_t size = request.Body ? request.Body->size() : 0;
            // The explicit size lets the body contain zero bytes, which would otherwise end it
            // early. libcurl does not copy the data, so the request must stay unchanged until the
            // transfer returns.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, data);
        }
    }

    CURLcode rc = curl_easy_perform(c);
    long connects = 0;
    // Zero new connections means that a kept one was reused.
    if (curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects > 0)
        gConnections += static_cast<std::uint64_t>(connects);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.Status = static_cast<int32_t>(status);
    // The addresses are reduced to host and port, so a path or a user name and password in either
    // URL stays out of these fields.
    THttpFailurePlace place{QsUrlAddress(request.Url), proxy.empty() ? std::string() : QsUrlAddress(proxy, "http"), 0,
                            QsUrlScheme(request.Url)};
    response.Proxy = place.Proxy;
    long connectStatus = 0;
    // The proxy's answer to CONNECT, present only when a tunnel was asked for; it stays 0 for a
    // forwarded http request.
    if (!proxy.empty() && curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connectStatus) == CURLE_OK)
        response.ProxyStatus = place.ProxyStatus = static_cast<int32_t>(connectStatus);
    // Through a plain-HTTP proxy (no tunnel) the proxy may answer in the server's place, also with
    // a head whose page then breaks off (it closes without reading the request's body).
    const bool forwarded = !proxy.empty() && place.Scheme == "http";
    bool ownAnswerWhole = false;  // the proxy's own answer, received whole
    // Only forwarded requests are examined. Inside an https tunnel the answer comes from the
    // server's end, and the proxy's refusal is already in the CONNECT status.
    if (forwarded && HttpIsProxysOwnAnswer(response.Status, response.Headers)) {
        response.ProxyStatus = place.ProxyStatus = response.Status;
        response.Status = 0;
        ownAnswerWhole = rc == CURLE_OK;
        // Turns a whole answer into a failure so that it goes on to the error part below. With a
        // 407, Status becomes 0 and ProxyStatus 407. A transfer that broke off keeps its own code.
        if (ownAnswerWhole) rc = CURLE_HTTP_RETURNED_ERROR;
    }
    // Received means that the server answered, whatever the status: a 404 or 500 also leaves here
    // with its body.
    if (rc == CURLE_OK) {
        response.Received = true;
        return response;
    }
    response.Received = false;
    // Drops a partial body, so no caller takes it for a complete one. Headers and StatusText stay
    // as they arrived.
    response.Body.clear();
    response.SocketError = static_cast<int32_t>(rc);
    std::string text;
    long osError = 0;
    if (ownAnswerWhole) {
        text = response.StatusText;  // the transfer itself did not fail
    } else {
        // libcurl's text of the code, its detail, and the system's reason ("Connection refused"),
        // after the Russian words for it.
        text = curl_easy_strerror(rc);
        if (errorBuffer[0] && text != errorBuffer) text += std::string(": ") + errorBuffer;
        if (curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osError) == CURLE_OK && osError != 0) {
            const std::string reason = std::strerror(static_cast<int>(osError));
            // The system's reason is added only when libcurl's detail does not already contain it.
            if (text.find(reason) == std::string::npos) text += " (" + reason + ")";
        }
    }
    response.ErrorDescription = HttpFailureText(static_cast<int>(rc), static_cast<int>(osError), text, place);
    response.Lasting = HttpFailureLasts(static_cast<int>(rc), text, place);
    return response;
}

}  // namespace

std::string HttpFailureText(int code, int osError, const std::string& libraryText) {
    return HttpFailureText(code, osError, libraryText, THttpFailurePlace{});
}

namespace {

// The TLS library's words for a first answer that is no TLS record: the server speaks plain HTTP.
bool NoTlsAnswer(const std::string& libraryText) {
    // The match rests on the library's wording. A text with none of these parts counts as an
    // ordinary TLS failure.
    for (const char* part :
         {"wrong version number", "packet length too long", "unknown protocol", "record layer failure"})
        if (libraryText.find(part) != std::string::npos) return true;
    return false;
}

// libcurl's words for an http:// answer that is no HTTP: a TLS server's alert or nothing.
bool NoHttpAnswer(int code, const std::string& libraryText) {
    // The code alone is not enough, because libcurl also uses it for a URL scheme it does not
    // support.
    return code == CURLE_UNSUPPORTED_PROTOCOL && libraryText.find("HTTP/0.9") != std::string::npos;
}

}  // namespace

// Judges by the form of an error answer: JSON is taken as the server's, anything else as the
// proxy's. A 502 with text/html gives true, a 404 with application/problem+json gives false, and
// an error without a Content-Type gives true.
bool HttpIsProxysOwnAnswer(int32_t status, const std::vector<std::pair<std::string, std::string>>& headers) {
    if (status < 400) return false;
    if (status == 407) return true;
    std::string type;
    for (const auto& [name, value] : headers) {
        if (utf8::SameText(name, "Proxy-Authenticate")) return true;
        if (utf8::SameText(name, "Content-Type")) type = utf8::Lower(value);
    }
    // Cuts parameters off: "application/json; charset=utf-8" becomes "application/json". Without a
    // semicolon the whole value stays.
    type = type.substr(0, type.find(';'));
    type = utf8::Trim(type);
    const bool json = type == "application/json" || (type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0);
    return !json;
}

bool HttpFailureLasts(int code, const std::string& libraryText, const THttpFailurePlace& place) {
    // An error answer of the proxy decides before the code is looked at: 403 counts as lasting,
    // 502 as passing.
    if (!place.Proxy.empty() && place.ProxyStatus >= 400) return place.ProxyStatus < 500;
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: return true;
        case CURLE_SSL_CONNECT_ERROR: return NoTlsAnswer(libraryText);
        default: return NoHttpAnswer(code, libraryText);
    }
}

std::string HttpFailureText(int code, int osError, const std::string& libraryText, const THttpFailurePlace& place) {
    auto has = [&](const char* part) { return libraryText.find(part) != std::string::npos; };
    // The space belongs to the address, so a sentence still reads correctly when the address is
    // unknown and left out.
    auto named = [](const std::string& address) { return address.empty() ? std::string() : " " + address; };
    const std::string server = named(place.Server), proxy = named(place.Proxy);
    std::string said;
    // A CONNECT status of 200 only means that the tunnel opened, so such failures go on to the
    // code below.
    if (!place.Proxy.empty() && place.ProxyStatus >= 300) {
        // The proxy answered for itself: it refused the request (or the tunnel), or could not
        // reach the server.
        said = place.ProxyStatus == 407 ? "Прокси-сервер" + proxy + " требует авторизации"
               : place.ProxyStatus < 500 ? "Прокси-сервер" + proxy + " отказал в соединении с сервером" + server
                                         : "Прокси-сервер" + proxy + " не смог соединиться с сервером" + server;
        said += " (HTTP " + std::to_string(place.ProxyStatus) + ")";
    } else {
        switch (code) {
            case CURLE_COULDNT_RESOLVE_HOST: said = "Имя сервера" + server + " не найдено"; break;
            case CURLE_COULDNT_RESOLVE_PROXY: said = "Имя прокси-сервера" + proxy + " не найдено"; break;
            // The system error is the main source. The words "Connection refused" in the library's
            // text serve when no error number is given.
            case CURLE_COULDNT_CONNECT:
                // Through a proxy the connection that failed is the one to the proxy.
                if (!place.Proxy.empty())
                    said = osError == ECONNREFUSED || has("Connection refused")
                               ? "Прокси-сервер" + proxy + " отклонил подключение"
                           : osError == ETIMEDOUT ? "Истекло время подключения к прокси-серверу" + proxy
                           : osError == EHOSTUNREACH || osError == ENETUNREACH
                               ? "Прокси-сервер" + proxy + " недоступен в сети"
                               : "Не удалось подключиться к прокси-серверу" + proxy;
                else
                    said = osError == ECONNREFUSED || has("Connection refused") ? "Сервер отклонил подключение"
                           : osError == ETIMEDOUT ? "Истекло время подключения к серверу"
                           : osError == EHOSTUNREACH || osError == ENETUNREACH ? "Сервер недоступен в сети"
                                                                               : "Не удалось подключиться к серверу";
                break;
            case CURLE_OPERATION_TIMEDOUT: said = "Истекло время ожидания ответа сервера" + server; break;
            case CURLE_PEER_FAILED_VERIFICATION:
                // One code covers every refused certificate, so the library's text picks the
                // cause. The first matching group wins; unknown wording gets the general sentence
                // at the end.
                if (has("certificate has expired"))
                    said = "Срок действия сертификата сервера истёк";
                else if (has("certificate is not yet valid"))
                    said = "Срок действия сертификата сервера ещё не начался";
                else if (has("subject name") || has("does not match target host") || has("no alternative certificate"))
                    said = "Сертификат сервера" + server + " выдан на другое имя";
                else if (has("unable to get local issuer certificate") || has("self signed") || has("self-signed") ||
                         has("unable to verify the first certificate") || has("unable to get issuer certificate"))
                    said = "Сертификат сервера выдан неизвестным центром сертификации";
                else
                    said = "Сертификат сервера не принят";
                break;
            case CURLE_SSL_CONNECT_ERROR:
                said = NoTlsAnswer(libraryText)
                           ? "Сервер" + server +
                                 " не поддерживает защищённое соединение: он отвечает без шифрования, по протоколу "
                                 "http, а адрес начинается с https://"
                           : "Не удалось установить защищённое соединение с сервером" + server;
                break;
            case CURLE_SSL_CACERT_BADFILE: said = "Файл доверенных сертификатов не читается"; break;
            case CURLE_GOT_NOTHING: said = "Сервер" + server + " закрыл соединение, не ответив"; break;
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR: said = "Соединение с сервером" + server + " прервано"; break;
            default:
                said = NoHttpAnswer(code, libraryText)
                           ? "Сервер" + server +
                                 " отвечает не по протоколу http (вероятно, он ждёт защищённого соединения: "
                                 "адрес должен начинаться с https://)"
                           : "Запрос к серверу" + server + " не выполнен";
                break;
        }
    }
    // The library's text follows in brackets as the technical detail; an empty one leaves no empty
    // brackets.
    return libraryText.empty() ? said : said + " (" + libraryText + ")";
}

THttpResponse HttpExecute(const THttpRequest& request) {
    THttpResponse response = Transfer(request);
    // Runs on the calling thread before the response is returned, for failed transfers as well as
    // successful ones.
    gObserver.Notify(request, response);
    return response;
}

void SetHttpObserver(THttpObserver observer) { gObserver.Set(std::move(observer)); }

std::string QsUrlEncodeComponent(std::string_view text) { return PercentEncode(text); }

std::string QsUrlEncodeKeepSeparators(std::string_view text) { return PercentEncode(text, ":/?#[]@!$&'()*+,;=%"); }

bool QsGunzip(const std::string& compressed, std::string& out) {
    // Cleared before any input is read, so `compressed` and `out` must be different strings.
    out.clear();
    z_stream stream{};
    // Adding 16 to the window size makes zlib accept the gzip format alone; plain zlib data ends
    // in an error.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    char buffer[16384];
    int rc = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        // Input that is empty or breaks off gives Z_BUF_ERROR once no progress is possible, which
        // ends the loop here instead of repeating forever.
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // Appends just what this round produced: 20000 bytes of output arrive as 16384 and then
        // 3616.
        out.append(buffer, sizeof buffer - stream.avail_out);
    } while (rc != Z_STREAM_END);
    inflateEnd(&stream);
    // Only a stream read to its end counts. On failure the pieces already unpacked are dropped, so
    // the caller gets all or nothing.
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

std::vector<std::string> QsMissingTlsLibraries() {
    GlobalInit();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    std::vector<std::string> missing;
    // The tests run left to right, so the null checks come before the pointers are used. Another
    // TLS backend counts as missing, just like none at all.
    if (!info || !(info->features & CURL_VERSION_SSL) || !info->ssl_version ||
        std::strstr(info->ssl_version, "OpenSSL") == nullptr) {
        missing.push_back("libcurl4 (OpenSSL)");
    }
    return missing;
}

std::string QsUrlScheme(const std::string& url) {
    auto colon = url.find("://");
    if (colon == std::string::npos) return std::string();
    std::string scheme = url.substr(0, colon);
    for (char& ch : scheme)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return scheme;
}

bool QsIsLoopbackUrl(const std::string& url) {
    GlobalInit();
    std::unique_ptr<CURLU, void (*)(CURLU*)> handle(curl_url(), curl_url_cleanup);
    // The flag lets an address without a scheme through, so "localhost:8080" is understood too.
    // What does not parse counts as not loopback.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME) != CURLUE_OK)
        return false;
    char* rawHost = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &rawHost, 0) != CURLUE_OK || !rawHost) return false;
    std::string host(rawHost);
    curl_free(rawHost);
    // No name is resolved: a host name that merely points to a loopback address gives false.
    if (utf8::SameText(host, "localhost") || host == "[::1]" || host == "::1") return true;
    // 127.0.0.0/8 in dotted form.
    unsigned a, b, c, d;
    char tail;
    return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a == 127 && b < 256 && c < 256 &&
           d < 256;
}

namespace {

std::string Environment(const char* lower, const char* upper) {
    // The lower-case name wins when both are set. An empty variable counts as unset, and a null
    // name is skipped.
    for (const char* name : {lower, upper}) {
        if (!name) continue;
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return std::string();
}

using TUrlHandle = std::unique_ptr<CURLU, void (*)(CURLU*)>;

// The URL parsed, `defaultScheme` put before one without a scheme; empty when it is no URL.
TUrlHandle ParseUrl(const std::string& url, const char* defaultScheme) {
    GlobalInit();
    const std::string whole = url.find("://") == std::string::npos ? std::string(defaultScheme) + "://" + url : url;
    TUrlHandle handle(curl_url(), curl_url_cleanup);
    // The flag accepts schemes this libcurl was not built with, as a proxy address may have one.
    // After a failure the handle is empty, which UrlPart answers with an empty string.
    if (handle && curl_url_set(handle.get(), CURLUPART_URL, whole.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        handle.reset();
    return handle;
}

std::string UrlPart(const TUrlHandle& handle, CURLUPart part, unsigned flags = 0) {
    char* raw = nullptr;
    if (!handle || curl_url_get(handle.get(), part, &raw, flags) != CURLUE_OK || !raw) return std::string();
    std::string text(raw);
    curl_free(raw);
    return text;
}

// Whether `host` is an address within `range` ("a.b.c.d/n", "x::/n" or a plain address).
bool InAddressRange(const std::string& host, const std::string& range) {
    const auto slash = range.find('/');
    const std::string net = range.substr(0, slash);
    unsigned char a[16], b[16];
    int size = 4;
    // Both sides must be of the same family. A host name fails both attempts and gives false, so
    // the caller can pass any list entry here.
    if (inet_pton(AF_INET, host.c_str(), a) != 1 || inet_pton(AF_INET, net.c_str(), b) != 1) {
        size = 16;
        if (inet_pton(AF_INET6, host.c_str(), a) != 1 || inet_pton(AF_INET6, net.c_str(), b) != 1) return false;
    }
    int bits = size * 8;
    if (slash != std::string::npos) {
        char* end = nullptr;
        const long n = std::strtol(range.c_str() + slash + 1, &end, 10);
        if (end == range.c_str() + slash + 1 || *end || n < 0 || n > bits) return false;
        bits = static_cast<int>(n);
    }
    for (int i = 0; i < bits / 8; ++i)
        if (a[i] != b[i]) return false;
    const int rest = bits % 8;
    return rest == 0 || ((a[bits / 8] ^ b[bits / 8]) & (0xFF << (8 - rest)) & 0xFF) == 0;
}

}  // namespace

bool QsNoProxyMatches(const std::string& rawHost, const std::string& list) {
    std::string host = utf8::Lower(rawHost);
    // Brackets around an IPv6 address are removed because inet_pton takes only the bare form.
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    while (!host.empty() && host.back() == '.') host.pop_back();
    // A URL without a readable host never matches, not even against "*".
    if (host.empty()) return false;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find_first_of(", \t", at);
        if (end == std::string::npos) end = list.size();
        std::string entry = utf8::Lower(list.substr(at, end - at));
        at = end + 1;
        // Neighbouring separators, as in "a, b", give empty entries, which are passed over.
        if (entry.empty()) continue;
        if (entry == "*") return true;
        if (entry.size() > 1 && entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
        if (InAddressRange(host, entry)) return true;
        while (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
        while (!entry.empty() && entry.back() == '.') entry.pop_back();
        if (entry.empty()) continue;
        if (host == entry) return true;
        // The entry must start at a dot within the host: "example.org" covers "api.example.org"
        // but not "myexample.org".
        if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
            host[host.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

std::string QsProxyFor(const std::string& url) {
    const std::string scheme = QsUrlScheme(url);
    // For http only the lower-case name is read, because a CGI server stores a request's Proxy
    // header as HTTP_PROXY. Other schemes can get a proxy only from all_proxy.
    std::string proxy = scheme == "http"    ? Environment("http_proxy", nullptr)
                        : scheme == "https" ? Environment("https_proxy", "HTTPS_PROXY")
                                            : std::string();
    if (proxy.empty()) proxy = Environment("all_proxy", "ALL_PROXY");
    if (proxy.empty()) return std::string();
    // The local names are added whatever the environment says, so requests to this machine bypass
    // the proxy. With no_proxy unset the list starts with an empty entry, which is skipped.
    const std::string bypassed = Environment("no_proxy", "NO_PROXY") + ",localhost,127.0.0.1,::1";
    return QsNoProxyMatches(UrlPart(ParseUrl(url, "https"), CURLUPART_HOST), bypassed) ? std::string() : proxy;
}

std::string QsUrlAddress(const std::string& url, const char* defaultScheme) {
    const TUrlHandle handle = ParseUrl(url, defaultScheme);
    const std::string host = UrlPart(handle, CURLUPART_HOST);
    if (host.empty()) return std::string();
    // A proxy of a scheme without a known port: curl's own default proxy port.
    const std::string port = UrlPart(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    return host + ":" + (port.empty() ? std::string("1080") : port);
}

}  // namespace cvp
