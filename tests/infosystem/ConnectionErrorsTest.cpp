// Login and connection failures say why: a certificate the client refuses (wrong name, expired,
// unknown authority) against a real TLS server, a gateway's error page on the token request and
// a stopped server. The transport's own reason reaches the attempt's record (which the error
// dialog lists), the message and the log.
#include "QsClientFixture.h"
#include "TlsTestServer.h"

#include "infosystem/uQsApi.h"
#include "infrastructure/CvLogs.h"
#include "platform/IniFile.h"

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
    };
    const Case cases[] = {
        {"sound", MakeCertificate("127.0.0.1", -60, 86400, &ca, false, "IP:127.0.0.1"), ""},
        {"wrong name", MakeCertificate("ostrand.example.org", -60, 86400, &ca, false, "DNS:ostrand.example.org"),
         "no alternative certificate subject name matches target host name '127.0.0.1'"},
        {"expired", MakeCertificate("127.0.0.1", -2 * 86400, -86400, &ca, false, "IP:127.0.0.1"),
         "certificate has expired"},
        {"unknown authority", MakeCertificate("127.0.0.1", -60, 86400, &stranger, false, "IP:127.0.0.1"),
         "unable to get local issuer certificate"},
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
    for (const std::string& text : {login.Attempts[0].SocketErrorDescription, login.Message, login.Log}) {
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
        const std::string page = "<html><head><title>" + std::to_string(status) +
                                 " Gateway</title></head><body><center><h1>Gateway</h1></center></body></html>";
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
