// Login and connection failures say why: a certificate the client refuses (wrong name, expired,
// unknown authority) against a real TLS server, a gateway's error page on the token request,
// a stopped server, and a proxy that is down or refuses the tunnel; the user's proxy settings. The transport's own reason reaches the attempt's record (which the error
// dialog lists), the message and the log.
#include "ProxyTestServer.h"
#include "QsClientFixture.h"
#include "TlsTestServer.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsApi.h"
#include "infrastructure/CvLogs.h"
#include "platform/IniFile.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

namespace cvp::test {
namespace {

class ConnectionErrorsTest : public QsClientTest {
protected:
    void TearDown() override {
        TIniFile(QsUserSettingsFile()).DeleteKey("Connection", "CaFile");
        QsClientTest::TearDown();
    }

    // Logs in; the attempts the handler of code 74 saw (it declines the repeat) and the message
    // the login failed with ("" when it succeeded).
    struct TLogin {
        std::vector<THttpResponseErrorInfo> Attempts;
        std::string Message;
        std::string Log;
    };
    TLogin Login(const std::string& url) {
        TLogin result;
        Handler74() = [&](TQsErrorInfo* info) {
            auto* errors = dynamic_cast<TErrorData*>(info);
            if (errors) result.Attempts.push_back(errors->GetError(errors->Count() - 1));
            return false;
        };
        Log::Initialize(ldoInternalFile);
        try {
            Auth().SetParamsAndConnect("Проект", url, "user", "pass");
        } catch (const Exception& e) {
            result.Message = Parse(e.Message()).Text;
        }
        const std::string file = Log::FileName();
        Log::Finalize();
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        result.Log = text.str();
        std::filesystem::remove(file);
        return result;
    }
};

TEST_F(ConnectionErrorsTest, ARefusedCertificateSaysWhy) {
    const TTestCertificate ca = MakeCertificate("CvP test CA", -86400, 86400, nullptr, true);
    const TTestCertificate stranger = MakeCertificate("Stranger CA", -86400, 86400, nullptr, true);
    test::TempDir dir;
    WriteFileText(dir / "ca.pem", ca.Pem());
    TIniFile(QsUserSettingsFile()).WriteString("Connection", "CaFile", (dir / "ca.pem").string());
    struct Case {
        const char* Name;
        TTestCertificate Shown;
        const char* Reason;  // in libcurl's words; empty: the login succeeds
        const char* Said;    // in Russian, before them
    };
    const Case cases[] = {
        {"sound", MakeCertificate("127.0.0.1", -60, 86400, &ca, false, "IP:127.0.0.1"), "", ""},
        {"wrong name", MakeCertificate("ostrand.example.org", -60, 86400, &ca, false, "DNS:ostrand.example.org"),
         "no alternative certificate subject name matches target host name '127.0.0.1'",
         "Сертификат сервера 127.0.0.1:{port} выдан на другое имя (SSL peer certificate"},
        {"expired", MakeCertificate("127.0.0.1", -2 * 86400, -86400, &ca, false, "IP:127.0.0.1"),
         "certificate has expired", "Срок действия сертификата сервера истёк (SSL peer certificate"},
        {"unknown authority", MakeCertificate("127.0.0.1", -60, 86400, &stranger, false, "IP:127.0.0.1"),
         "unable to get local issuer certificate",
         "Сертификат сервера выдан неизвестным центром сертификации (SSL peer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTlsTestServer server(c.Shown);
        const TLogin login = Login(server.BaseUrl());
        std::string said = c.Said;
        if (const auto at = said.find("{port}"); at != std::string::npos)
            said.replace(at, 6, std::to_string(server.Port()));
        if (!*c.Reason) {
            EXPECT_EQ(login.Message, "");
            EXPECT_TRUE(Auth().Connected());
            EXPECT_EQ(Auth().Title(), "ЦИМ по TLS");
            EXPECT_TRUE(login.Attempts.empty());
            EXPECT_EQ(server.Answered(), 2);
            Auth().Disconnect();
            continue;
        }
        EXPECT_GE(server.Connections(), 1);
        EXPECT_EQ(server.Answered(), 0) << "nothing was sent over the refused connection";
        // The same certificate is refused again: the failure is not offered for repeating.
        EXPECT_TRUE(login.Attempts.empty()) << "asked whether to repeat";
        EXPECT_EQ(server.Connections(), 1) << "repeated";
        EXPECT_EQ(login.Message.rfind(said, 0), 0u) << login.Message;
        EXPECT_NE(login.Message.find(c.Reason), std::string::npos) << login.Message;
        EXPECT_NE(login.Message.find("connect/token"), std::string::npos) << login.Message;
        EXPECT_NE(login.Log.find(c.Reason), std::string::npos) << login.Log;
        EXPECT_FALSE(Auth().Connected());
    }
}

TEST_F(ConnectionErrorsTest, AStoppedServerSaysTheConnectionWasRefused) {
    const std::string url = fServer->BaseUrl();
    const std::string port = std::to_string(fServer->Port());
    fServer.reset();  // nobody listens on the port any more
    const TLogin login = Login(url);
    ASSERT_EQ(login.Attempts.size(), 1u);
    EXPECT_EQ(login.Attempts[0].HttpResultCode, 0);
    EXPECT_EQ(login.Attempts[0].SocketErrorDescription.rfind("Сервер отклонил подключение (Couldn't connect", 0), 0u)
        << login.Attempts[0].SocketErrorDescription;
    for (const std::string& text : {login.Attempts[0].SocketErrorDescription, login.Message, login.Log}) {
        EXPECT_NE(text.find("Сервер отклонил подключение"), std::string::npos) << text;
        EXPECT_NE(text.find("Couldn't connect to server"), std::string::npos) << text;
        EXPECT_NE(text.find("Connection refused"), std::string::npos) << text;
        EXPECT_NE(text.find("127.0.0.1 port " + port), std::string::npos) << text;
    }
    // The message says what happened: the server refused, it did not fail to answer.
    EXPECT_EQ(login.Message.rfind("Сервер отклонил подключение (", 0), 0u) << login.Message;
    EXPECT_EQ(login.Message.find("не ответил"), std::string::npos) << login.Message;
}

// A gateway in front of the server answers the token request with its own page: the login fails
// by the status, not as an answer that is no JSON.
TEST_F(ConnectionErrorsTest, AGatewaysErrorPageFailsByItsStatus) {
    for (const int status : {502, 504}) {
        SCOPED_TRACE(status);
        const std::string title = std::to_string(status) + (status == 502 ? " Bad Gateway" : " Gateway Time-out");
        const std::string page = "<!DOCTYPE html>\r\n<html>\r\n<head><title>" + title +
                                 "</title>\r\n<style>body { width: 35em; }</style></head>\r\n<body>\r\n<center><h1>" +
                                 title +
                                 "</h1></center>\r\n<hr><center>nginx/1.22.1 &amp; proxy</center>\r\n"
                                 "<!-- a comment --><script>var x = '<b>';</script></body>\r\n</html>\r\n";
        fServer->SetHandler([&](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/connect/token") return false;
            res.status = status;
            res.set_content(page, "text/html");
            return true;
        });
        const TLogin login = Login(fServer->BaseUrl());
        EXPECT_TRUE(login.Attempts.empty()) << "an answer came: nothing to repeat";
        // The server is named: behind a proxy the user sees which one failed.
        EXPECT_EQ(login.Message.rfind("Сервер 127.0.0.1:" + std::to_string(fServer->Port()) +
                                          " отклонил запрос (HTTP " + std::to_string(status) + ").",
                                      0),
                  0u)
            << login.Message;
        EXPECT_EQ(login.Message.find("JSON"), std::string::npos) << login.Message;
        // The page as its text, a line each: no tag, style or script.
        const std::string answer = "Строка ответа: ";
        ASSERT_NE(login.Message.find(answer), std::string::npos) << login.Message;
        EXPECT_EQ(login.Message.substr(login.Message.find(answer) + answer.size()), title + "\r\nnginx/1.22.1 & proxy")
            << login.Message;
        EXPECT_FALSE(Auth().Connected());
    }
    // A server's OAuth answer with a failure status is still read as such.
    fServer->SetHandler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/connect/token") return false;
        res.status = 400;
        res.set_content(R"({"error":"invalid_grant"})", "application/json");
        return true;
    });
    const TLogin login = Login(fServer->BaseUrl());
    EXPECT_NE(login.Message.find("неверное имя пользователя"), std::string::npos) << login.Message;
}

// The proxy settings of the environment, cleared for a test and given back after it.
class TProxyEnvironment {
public:
    TProxyEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            fSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~TProxyEnvironment() {
        for (const auto& [name, value] : fSaved)
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
    }
    void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
    void Unset(const char* name) { unsetenv(name); }

    static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                             "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> fSaved;
};

// An in-house server that must bypass the company proxy: listed in the user's no_proxy (or
// NO_PROXY) it is reached directly, as curl does; not listed, the request goes to the proxy.
TEST_F(ConnectionErrorsTest, AServerInTheUsersNoProxyListIsReachedDirectly) {
    TProxyEnvironment environment;
    TProxyTestServer proxy(403, "Forbidden");
    TQsTestServer inHouse("127.0.0.2");  // loopback, but not a name the client always sends direct
    environment.Set("http_proxy", proxy.Url());

    const TLogin viaProxy = Login(inHouse.BaseUrl());
    EXPECT_NE(viaProxy.Message, "");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0], "POST " + inHouse.BaseUrl() + "/connect/token HTTP/1.1");
    EXPECT_TRUE(inHouse.Requests().empty());

    for (const auto& [name, list] : {std::pair<const char*, const char*>{"no_proxy", "intranet.example, 127.0.0.2"},
                                     {"NO_PROXY", ".example.org,127.0.0.0/8"}}) {
        SCOPED_TRACE(name);
        environment.Set(name, list);
        const TLogin direct = Login(inHouse.BaseUrl());
        EXPECT_EQ(direct.Message, "");
        EXPECT_TRUE(Auth().Connected());
        Auth().Disconnect();
        EXPECT_EQ(proxy.Requests().size(), 1u) << "the proxy was asked again";
        environment.Unset(name);
    }
    EXPECT_EQ(inHouse.Requests().size(), 4u);  // two logins of two requests each
}

// A proxy that refuses the tunnel (403) refuses it again: named as the proxy's refusal, not
// repeated as a lost connection. One that cannot reach the server (502) says so and may be repeated.
TEST_F(ConnectionErrorsTest, AProxyRefusingTheTunnelIsNamedAsTheProxysAndNotRepeated) {
    TProxyEnvironment environment;
    struct Case {
        int Status;
        const char* Reason;
        const char* Said;
        bool Repeated;
    };
    const Case cases[] = {{403, "Forbidden", " отказал в соединении с сервером ", false},
                          {407, "Proxy Authentication Required", " требует авторизации", false},
                          {502, "Bad Gateway", " не смог соединиться с сервером ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Status);
        TProxyTestServer proxy(c.Status, c.Reason);
        environment.Set("HTTPS_PROXY", proxy.Url());
        const std::string server = "127.0.0.2:" + std::to_string(fServer->Port());
        const TLogin login = Login("https://" + server);
        ASSERT_EQ(proxy.Requests().size(), 1u);
        EXPECT_EQ(proxy.Requests()[0], "CONNECT " + server + " HTTP/1.1");
        std::string said = "Прокси-сервер 127.0.0.1:" + std::to_string(proxy.Port()) + c.Said;
        if (c.Status != 407) said += server;
        said += " (HTTP " + std::to_string(c.Status) + ")";
        EXPECT_NE(login.Message.find(said), std::string::npos) << login.Message;
        EXPECT_EQ(login.Message.find("прервано"), std::string::npos) << login.Message;
        if (!c.Repeated) {
            EXPECT_EQ(login.Message.find("Сервер не ответил"), std::string::npos) << login.Message;
        }
        EXPECT_NE(login.Log.find(said), std::string::npos) << login.Log;
        EXPECT_EQ(login.Attempts.size(), c.Repeated ? 1u : 0u) << "asked whether to repeat";
        if (c.Repeated) {
            EXPECT_EQ(login.Attempts[0].SocketErrorDescription.rfind(said, 0), 0u);
        }
        EXPECT_FALSE(Auth().Connected());
    }
}

// Through a plain-HTTP proxy (an http:// address) the proxy answers in the server's place: its own
// refusal (a page, not the server's JSON) is named as the proxy's and not repeated, whether its
// page comes whole or breaks off because it closes without reading the request's body (a filtering
// proxy); one that cannot reach the server (502) may be repeated. The server's own JSON answer,
// forwarded, stays the server's.
TEST_F(ConnectionErrorsTest, APlainProxysOwnRefusalIsNamedAsTheProxysAndNotRepeated) {
    TProxyEnvironment environment;
    const std::string page = "<html><head><title>403 Forbidden</title></head><body>Access denied</body></html>";
    struct Case {
        const char* Name;
        int Status;
        const char* Reason;
        TProxyAnswer Answer;
        const char* Said;  // after "Прокси-сервер <proxy>"
        bool Repeated;
    };
    const Case cases[] = {
        {"a page after the head, cut",
         403,
         "Forbidden",
         {"text/html", page, true},
         " отказал в соединении с сервером ",
         false},
        {"a whole page", 403, "Forbidden", {"text/html", page, false}, " отказал в соединении с сервером ", false},
        {"nothing", 403, "Forbidden", {}, " отказал в соединении с сервером ", false},
        {"credentials", 407, "Proxy Authentication Required", {"text/html", page, true}, " требует авторизации", false},
        {"no way to the server",
         502,
         "Bad Gateway",
         {"text/html", page, false},
         " не смог соединиться с сервером ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TProxyTestServer proxy(c.Status, c.Reason, c.Answer);
        environment.Set("http_proxy", proxy.Url());
        const std::string server = "127.0.0.2:" + std::to_string(fServer->Port());
        const TLogin login = Login("http://" + server);
        ASSERT_EQ(proxy.Requests().size(), 1u);
        EXPECT_EQ(proxy.Requests()[0], "POST http://" + server + "/connect/token HTTP/1.1");
        std::string said = "Прокси-сервер 127.0.0.1:" + std::to_string(proxy.Port()) + c.Said;
        if (c.Status != 407) said += server;
        said += " (HTTP " + std::to_string(c.Status) + ")";
        EXPECT_EQ(login.Message.rfind(said, 0), 0u) << login.Message;
        for (const char* blame : {"прервано", "Сервер не ответил", "отклонил запрос", "Код ошибки"})
            EXPECT_EQ(login.Message.find(blame), std::string::npos) << blame << ": " << login.Message;
        EXPECT_NE(login.Log.find(said), std::string::npos) << login.Log;
        EXPECT_EQ(login.Attempts.size(), c.Repeated ? 1u : 0u) << "asked whether to repeat";
        if (c.Repeated) {
            EXPECT_EQ(login.Attempts[0].SocketErrorDescription.rfind(said, 0), 0u);
            EXPECT_EQ(login.Attempts[0].HttpResultCode, 0) << "the status is the proxy's, not the server's";
        }
        EXPECT_TRUE(fServer->Requests().empty());
        EXPECT_FALSE(Auth().Connected());
    }
    // The server's own refusal, in JSON, as a proxy forwards it.
    TProxyTestServer forwarding(400, "Bad Request",
                                {"application/json; charset=utf-8", R"({"error":"invalid_grant"})"});
    environment.Set("http_proxy", forwarding.Url());
    const TLogin login = Login("http://127.0.0.2:" + std::to_string(fServer->Port()));
    EXPECT_NE(login.Message.find("неверное имя пользователя"), std::string::npos) << login.Message;
    EXPECT_EQ(login.Message.find("Прокси-сервер"), std::string::npos) << login.Message;
}

// Which answers through a plain-HTTP proxy are the proxy's own.
TEST(ProxyChoice, AFailureWithoutTheServersJsonIsTheProxysOwnAnswer) {
    using THeaders = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        int Status;
        THeaders Headers;
        bool Own;
    };
    const Case cases[] = {
        {403, {{"Content-Type", "text/html"}}, true},
        {403, {}, true},
        {502, {{"content-type", "text/plain; charset=utf-8"}}, true},
        {404, {{"Content-Type", "application/json"}}, false},
        {401, {{"Content-Type", "Application/JSON; charset=utf-8"}}, false},
        {400, {{"Content-Type", "application/problem+json"}}, false},
        {407, {{"Content-Type", "application/json"}}, true},
        {401, {{"Content-Type", "application/json"}, {"Proxy-Authenticate", "Basic realm=\"corp\""}}, true},
        {200, {{"Content-Type", "text/html"}}, false},
        {204, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Status);
        EXPECT_EQ(HttpIsProxysOwnAnswer(c.Status, c.Headers), c.Own);
    }
}

// An https:// address of a server that speaks plain HTTP: the server is named and the mismatch
// said, and it is not repeated, since the server will not start speaking TLS by itself.
TEST_F(ConnectionErrorsTest, AnHttpsAddressOfAPlainServerSaysSoAndIsNotRepeated) {
    const std::string server = "127.0.0.1:" + std::to_string(fServer->Port());
    const TLogin login = Login("https://" + server);
    const std::string said = "Сервер " + server + " не поддерживает защищённое соединение";
    EXPECT_EQ(login.Message.rfind(said, 0), 0u) << login.Message;
    EXPECT_NE(login.Message.find("https://"), std::string::npos) << login.Message;
    EXPECT_NE(login.Log.find(said), std::string::npos) << login.Log;
    EXPECT_TRUE(login.Attempts.empty()) << "asked whether to repeat";
    EXPECT_FALSE(Auth().Connected());
}

// A proxy that is down: the refused connection is the proxy's, and its address is named.
TEST_F(ConnectionErrorsTest, AProxyThatIsDownIsNamed) {
    TProxyEnvironment environment;
    int port = 0;
    {
        TProxyTestServer stopped;
        port = stopped.Port();
    }
    environment.Set("http_proxy", "127.0.0.1:" + std::to_string(port));  // no scheme: http, as curl reads it
    const TLogin login = Login("http://127.0.0.2:" + std::to_string(fServer->Port()));
    ASSERT_EQ(login.Attempts.size(), 1u);
    const std::string said = "Прокси-сервер 127.0.0.1:" + std::to_string(port) + " отклонил подключение (";
    EXPECT_EQ(login.Attempts[0].SocketErrorDescription.rfind(said, 0), 0u) << login.Attempts[0].SocketErrorDescription;
    EXPECT_NE(login.Message.find(said), std::string::npos) << login.Message;
    EXPECT_EQ(ApiAttemptText(login.Attempts[0]), "Ошибка доступа к ЦИМ: " + login.Attempts[0].SocketErrorDescription);
}

// The proxy of a URL, from the environment as every program reads it.
TEST(ProxyChoice, TheEnvironmentGivesTheProxyAndTheUsersNoProxyListWithLoopbackAdded) {
    TProxyEnvironment environment;
    struct Case {
        std::vector<std::pair<const char*, const char*>> Set;
        const char* Url;
        const char* Proxy;  // "" direct
    };
    const Case cases[] = {
        {{}, "https://ostrand.corp:8443", ""},
        {{{"https_proxy", "http://proxy.corp:3128"}}, "https://ostrand.corp:8443", "http://proxy.corp:3128"},
        {{{"HTTPS_PROXY", "http://proxy.corp:3128"}}, "https://ostrand.corp", "http://proxy.corp:3128"},
        {{{"https_proxy", "http://proxy.corp:3128"}}, "http://ostrand.corp", ""},
        {{{"HTTP_PROXY", "http://proxy.corp:3128"}}, "http://ostrand.corp", ""},  // as curl: never upper case
        {{{"http_proxy", "http://proxy.corp:3128"}}, "http://ostrand.corp", "http://proxy.corp:3128"},
        {{{"ALL_PROXY", "socks5://proxy.corp"}}, "https://ostrand.corp", "socks5://proxy.corp"},
        {{{"https_proxy", "p:1"}, {"no_proxy", "corp"}}, "https://ostrand.corp", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", ".corp"}}, "https://OSTRAND.CORP", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", "corp"}}, "https://ostrandcorp", "p:1"},
        {{{"https_proxy", "p:1"}, {"NO_PROXY", "*"}}, "https://ostrand.corp", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", "10.0.0.0/8"}}, "https://10.20.30.40/api", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", "10.0.0.0/8"}}, "https://11.0.0.1", "p:1"},
        {{{"https_proxy", "p:1"}, {"no_proxy", "fd00::/8"}}, "https://[fd12::1]:8443", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", "other"}, {"NO_PROXY", "ostrand.corp"}}, "https://ostrand.corp", "p:1"},
        {{{"https_proxy", "p:1"}, {"no_proxy", "intranet"}}, "https://localhost:8443", ""},
        {{{"https_proxy", "p:1"}}, "https://127.0.0.1:8443", ""},
        {{{"https_proxy", "p:1"}}, "https://[::1]:8443", ""},
    };
    for (const Case& c : cases) {
        for (const char* name : TProxyEnvironment::kNames) environment.Unset(name);
        std::string shown;
        for (const auto& [name, value] : c.Set) {
            environment.Set(name, value);
            shown += std::string(name) + "=" + value + " ";
        }
        EXPECT_EQ(QsProxyFor(c.Url), c.Proxy) << shown << c.Url;
    }
    EXPECT_EQ(QsUrlAddress("http://user:secret@proxy.corp", "http"), "proxy.corp:80");
    EXPECT_EQ(QsUrlAddress("proxy.corp:3128", "http"), "proxy.corp:3128");
    EXPECT_EQ(QsUrlAddress("https://ostrand.corp/api"), "ostrand.corp:443");
    EXPECT_EQ(QsUrlAddress("socks5://proxy.corp", "http"), "proxy.corp:1080");
}

}  // namespace
}  // namespace cvp::test

namespace cvp::test {
namespace {

// The transport's failures in Russian, libcurl's text kept after it; others as libcurl says them.
TEST(TransportFailureText, CommonFailuresAreSaidInRussianWithTheLibrarysText) {
    struct Case {
        int Code, OsError;
        const char* Library;
        const char* Said;
    };
    const Case cases[] = {
        {6, 0, "Couldn't resolve host name: Could not resolve host: ostrand.invalid", "Имя сервера не найдено"},
        {7, ECONNREFUSED, "Couldn't connect to server (Connection refused)", "Сервер отклонил подключение"},
        {7, EHOSTUNREACH, "Couldn't connect to server (No route to host)", "Сервер недоступен в сети"},
        {28, 0, "Timeout was reached: Connection timed out after 30001 milliseconds",
         "Истекло время ожидания ответа сервера"},
        {60, 0,
         "SSL peer certificate or SSH remote key was not OK: SSL: certificate subject name 'a' does not match "
         "target host name 'b'",
         "Сертификат сервера выдан на другое имя"},
        {60, 0, "SSL peer certificate or SSH remote key was not OK: SSL certificate problem: self-signed certificate",
         "Сертификат сервера выдан неизвестным центром сертификации"},
        {60, 0,
         "SSL peer certificate or SSH remote key was not OK: SSL certificate problem: certificate is not yet valid",
         "Срок действия сертификата сервера ещё не начался"},
        {35, 0, "SSL connect error: OpenSSL SSL_connect: SSL_ERROR_SYSCALL",
         "Не удалось установить защищённое соединение с сервером"},
        {52, 0, "Server returned nothing (no headers, no data)", "Сервер закрыл соединение, не ответив"},
        {35, 0, "SSL connect error: OpenSSL/3.0.19: error:0A00010B:SSL routines::wrong version number",
         "Сервер не поддерживает защищённое соединение: он отвечает без шифрования, по протоколу http, а адрес "
         "начинается с https://"},
        {1, 0, "Unsupported protocol: Received HTTP/0.9 when not allowed",
         "Сервер отвечает не по протоколу http (вероятно, он ждёт защищённого соединения: адрес должен начинаться с "
         "https://)"},
        {3, 0, "URL using bad/illegal format or missing URL", "Запрос к серверу не выполнен"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Library);
        const std::string text = HttpFailureText(c.Code, c.OsError, c.Library);
        EXPECT_EQ(text, std::string(c.Said) + " (" + c.Library + ")");
    }
}

// An answer shown in a message: a page as a few lines of its text, anything else as it stands.
TEST(TransportFailureText, AnHtmlAnswerIsShownAsAFewLinesOfItsText) {
    struct Case {
        std::string Answer, Shown;
    };
    std::string many = "<html><body>";
    for (int i = 1; i <= 9; ++i) many += "<p>строка " + std::to_string(i) + "</p>";
    many += "</body></html>";
    const Case cases[] = {
        {"<html><body><h1>Ошибка &#1089;&#x435;рвера</h1><p>Попробуйте <b>позже</b>.</p></body></html>",
         "Ошибка сервера\r\nПопробуйте позже."},
        {many, "строка 1\r\nстрока 2\r\nстрока 3\r\nстрока 4\r\nстрока 5"},
        {"<HTML><BODY>A &lt;tag&gt; &unknown; &#0; x</BODY></HTML>", "A <tag> &unknown; &#0; x"},
        {"<html><body>" + std::string(300, 'a') + "</body></html>", std::string(200, 'a') + "…"},
        {"Internal error <42>", "Internal error <42>"},
        {R"({"error": "<b>"})", R"({"error": "<b>"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(ApiAnswerShownText(c.Answer), c.Shown) << c.Answer;
}

}  // namespace
}  // namespace cvp::test
