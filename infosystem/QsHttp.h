#pragma once
// The HTTP(S) client of the information-system client, on libcurl: one request per call,
// HTTP/1.1 with connections kept alive and reused by later calls (from any thread),
// TLS sessions resumed, TCP_NODELAY, certificate and host verification on, no redirects
// followed. Also the URL encoders and the gzip decoder it needs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cvp {

struct THttpRequest {
    std::string Method = "GET";        // GET, POST, PUT, DELETE
    std::string Url;                   // fully encoded
    std::string ContentType;           // sent as "Content-Type" with a body (never without one)
    std::vector<std::string> Headers;  // lines "Name: value"
    std::optional<std::string> Body;   // absent: no body
    std::string CaFile;                // trusted roots in place of the system's, when not empty
};

struct THttpResponse {
    bool Received = false;   // the server's answer arrived (any status)
    int32_t Status = 0;      // the HTTP status, 0 without an answer
    std::string StatusText;  // the reason phrase of the last status line ("Forbidden")
    std::string Body;        // as received (not decoded)
    std::vector<std::pair<std::string, std::string>> Headers;
    int32_t SocketError = 0;  // libcurl's result code of a failed transfer
    std::string ErrorDescription;
    std::string Proxy;  // "host:port" of the proxy the request went through, empty when direct
    // The proxy's own answer, 0 without one: to the tunnel request (CONNECT) of an https://
    // address, or, through a plain-HTTP proxy, the answer it gave in place of the server's
    // (`HttpIsProxysOwnAnswer`). Such an answer is no answer of the server: `Received` is false.
    int32_t ProxyStatus = 0;
    // The failure lasts: the same request fails the same way until someone changes something,
    // so repeating it cannot help. The proxy refused the request (4xx), the server's certificate
    // was refused, the file of trusted roots does not read, or the server does not speak the
    // protocol of the address's scheme.
    bool Lasting = false;

    // The value of a response header (names without regard to case), trimmed; empty when absent.
    std::string Header(std::string_view name) const;
};

// Whether an answer that came through a plain-HTTP proxy (an http:// address: no tunnel, the proxy
// forwards the request itself and may answer in its place) is the proxy's own and not the server's.
// The server answers every failure in JSON ("Content-Type: application/json", or a type ending in
// "+json"); a proxy that refuses a request or cannot reach the server answers with a page of its
// own (HTML, plain text or nothing). So a failure status (400 or more) without a JSON type is the
// proxy's; so is a 407 or an answer that asks for the proxy's credentials ("Proxy-Authenticate"),
// whatever its body. A success status is always the server's.
bool HttpIsProxysOwnAnswer(int32_t status, const std::vector<std::pair<std::string, std::string>>& headers);

// Why a transfer failed: for the common failures (refused connection, unknown host, time-out,
// a certificate of another name, expired or of an unknown authority, ...) the Russian words, then
// libcurl's own text in parentheses; otherwise that text alone. `code` is libcurl's result code,
// `osError` the system's errno (0: none).
std::string HttpFailureText(int code, int osError, const std::string& libraryText);
// Where a failed transfer went: the server's and the proxy's "host:port" (empty: not named, or
// direct), the proxy's own answer (to the tunnel request, or in place of the server's) and the
// address's scheme. With them the words name the one that failed: a proxy that is down or
// refuses, the server whose certificate has another name or that does not speak the scheme's
// protocol. Without a Russian name for the failure the words say that the request to the server
// failed; an empty `libraryText` adds no parentheses.
struct THttpFailurePlace {
    std::string Server;
    std::string Proxy;
    int32_t ProxyStatus = 0;
    std::string Scheme;  // "http", "https"; empty: not known
};
std::string HttpFailureText(int code, int osError, const std::string& libraryText, const THttpFailurePlace& place);
// Whether such a failure lasts (`THttpResponse::Lasting`): the proxy refused (a 4xx of its own),
// the certificate was refused, the trusted roots' file does not read, or the server does not
// speak the scheme's protocol (an https:// address of a plain server, an http:// one of a TLS
// server). A refused or lost connection, a time-out or a proxy that cannot reach the server may
// pass: they do not last.
bool HttpFailureLasts(int code, const std::string& libraryText, const THttpFailurePlace& place);

// The proxy a request to `url` goes through, as the environment gives it to every program:
// "http_proxy" for http:// (as curl, not the upper-case form), "https_proxy" or "HTTPS_PROXY" for
// https://, else "all_proxy" or "ALL_PROXY"; none for a host that "no_proxy" (else "NO_PROXY")
// lists, nor for "localhost", 127.0.0.1 and ::1, which are always added to that list. Empty: direct.
std::string QsProxyFor(const std::string& url);
// Whether a no-proxy list (names and addresses separated by commas or blanks) holds `host`: "*"
// holds every host, a name also its sub-domains (a leading dot allowed), an address range in
// CIDR form ("10.0.0.0/8", "fd00::/8") its addresses.
bool QsNoProxyMatches(const std::string& host, const std::string& list);
// "host:port" of a URL, the scheme's port when it names none, no credentials; `defaultScheme`
// for a URL without one. Empty when it is no URL.
std::string QsUrlAddress(const std::string& url, const char* defaultScheme = "https");

// Sends the request with "User-Agent: " + QsUserAgent().
THttpResponse HttpExecute(const THttpRequest& request);
// "<the program's name>/<the system's version>", e.g. "CvP/0.1".
std::string QsUserAgent();
// Sees each request HttpExecute has sent, with its response, on the thread that sent it; none by
// default. For measurements that record a run's requests to send them again alone.
using THttpObserver = std::function<void(const THttpRequest&, const THttpResponse&)>;
void SetHttpObserver(THttpObserver observer);
// The requests HttpExecute has sent since the process started (answered or not).
std::uint64_t HttpRequestCount();
// The connections HttpExecute has opened since the process started (a reused one not counted).
std::uint64_t HttpConnectionCount();

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~):
// one query value or path segment.
std::string QsUrlEncodeComponent(std::string_view text);
// Percent-encodes the characters that may not stand in a URL, keeping its separators
// and the escapes already made.
std::string QsUrlEncodeKeepSeparators(std::string_view text);

// Decodes a gzip (RFC 1952) body; false when it is damaged.
bool QsGunzip(const std::string& compressed, std::string& out);

// What this client lacks for "https://" (empty when TLS works).
std::vector<std::string> QsMissingTlsLibraries();

// True for "localhost" and the loopback addresses (127.0.0.0/8, ::1) of a URL's host.
bool QsIsLoopbackUrl(const std::string& url);
// The scheme of a URL in lower case ("http", "https"), empty when it has none.
std::string QsUrlScheme(const std::string& url);

}  // namespace cvp
