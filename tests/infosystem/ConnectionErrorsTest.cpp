// Login and connection failures say why: a certificate the client refuses (wrong name, expired,
// unknown authority) against a real TLS server, a gateway's error page on the token request and
// a stopped server. The transport's own reason reaches the attempt's record (which the error
// dialog lists), the message and the log.
#include "QsClientFixture.h"
#include "TlsTestServer.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsApi.h"
#include "infrastructure/CvLogs.h"
#include "platform/IniFile.h"

#include <cerrno>
#include <fstream>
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
         "Сертификат сервера выдан на другое имя (SSL peer certificate"},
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
        ASSERT_EQ(login.Attempts.size(), 1u);
        EXPECT_EQ(login.Attempts[0].HttpResultCode, 0);
        EXPECT_NE(login.Attempts[0].SocketErrorDescription.find(c.Reason), std::string::npos)
            << login.Attempts[0].SocketErrorDescription;
        EXPECT_EQ(login.Attempts[0].SocketErrorDescription.rfind(c.Said, 0), 0u)
            << login.Attempts[0].SocketErrorDescription;
        EXPECT_NE(login.Message.find(c.Said), std::string::npos) << login.Message;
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
        EXPECT_EQ(login.Message.rfind("Сервер отклонил запрос (HTTP " + std::to_string(status) + ").", 0), 0u)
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

}  // namespace
}  // namespace cvp::test

namespace cvp::test {
namespace {

// The transport's failures in Russian, libcurl's text kept after it; others as libcurl says them.
TEST(TransportFailureText, CommonFailuresAreSaidInRussianWithTheLibrarysText) {
    struct Case {
        int Code, OsError;
        const char* Library;
        const char* Said;  // empty: the library's text alone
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
        {3, 0, "URL using bad/illegal format or missing URL", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Library);
        const std::string text = HttpFailureText(c.Code, c.OsError, c.Library);
        EXPECT_EQ(text, *c.Said ? std::string(c.Said) + " (" + c.Library + ")" : std::string(c.Library));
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
