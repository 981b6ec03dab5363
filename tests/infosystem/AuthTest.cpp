#include "QsClientFixture.h"

#include "infosystem/uQsApi.h"
#include "platform/DateTime.h"

#include <openssl/evp.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace cvp::test {
namespace {

// The token endpoint answers `body` with `status`; everything else as by default.
TQsTestServer::THandler TokenEndpoint(std::string body, int status = 200) {
    return [=](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/connect/token") return false;
        res.status = status;
        res.set_content(body, "application/json");
        return true;
    };
}

std::string DecodeBasic(const std::string& header) {
    std::string encoded = header.substr(std::string("Basic ").size());
    std::string out(encoded.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
    out.resize(static_cast<std::size_t>(n));
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

using AuthTest = QsClientTest;

TEST_F(AuthTest, PasswordGrantRequestIsExact) {
    Auth().SetParamsAndConnect("Проект", fServer->BaseUrl(), "Иван & co", "p=a&s s+%");
    std::vector<TRecordedRequest> requests = fServer->Requests();
    ASSERT_EQ(requests.size(), 2u);
    const TRecordedRequest& token = requests[0];
    EXPECT_EQ(token.Method, "POST");
    EXPECT_EQ(token.Target, "/connect/token");
    EXPECT_EQ(token.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(DecodeBasic(token.Header("Authorization")), std::string("quorvelcv:") + kClientSecret);
    EXPECT_FALSE(token.HasHeader("Accept-Encoding"));
    EXPECT_EQ(token.Body,
              "grant_type=password&username=%D0%98%D0%B2%D0%B0%D0%BD%20%26%20co&password=p%3Da%26s%20s%2B%25");

    const TRecordedRequest& branding = requests[1];
    EXPECT_EQ(branding.Method, "GET");
    EXPECT_EQ(branding.Target, "/api/settings/branding");
    EXPECT_EQ(branding.Header("Authorization"), std::string("Bearer ") + TQsTestServer::kToken);

    EXPECT_TRUE(Auth().Connected());
    EXPECT_EQ(Auth().Title(), "Тестовый ЦИМ");
    RtokenRecord record = Auth().TokenRecord();
    EXPECT_EQ(record.accessToken, TQsTestServer::kToken);
    EXPECT_EQ(record.tokenType, "Bearer");
    EXPECT_EQ(record.refreshToken, "r");
    EXPECT_EQ(record.scope, "api");
    EXPECT_NEAR(record.expiresDateTime - NowDateTime(), 1.0 / 24.0, 2.0 / 86400.0);
    EXPECT_EQ(fRecorder->Events(), (std::vector<std::string>{"connect 1", "connect 2"}));
}

TEST_F(AuthTest, HostValuesAnswerTheConnection) {
    Connect();
    EXPECT_EQ(HostValueText(QsHostValue::BaseUrl), fServer->BaseUrl());
    EXPECT_EQ(HostValueText(QsHostValue::UserName), "user");
    EXPECT_EQ(HostValueText(QsHostValue::ProjectName), "Проект");
    EXPECT_EQ(HostValueText(QsHostValue::AccessToken), TQsTestServer::kToken);
    EXPECT_TRUE(IsConnected());
    std::filesystem::path common = HostValueText(QsHostValue::CommonFolder);
    EXPECT_EQ(common.filename(), "CV_Common");
    EXPECT_EQ(std::filesystem::path(HostValueText(QsHostValue::CommonFolder, int64_t{4})), common / "Settings");
    EXPECT_TRUE(std::filesystem::is_directory(common / "Settings"));
    EXPECT_EQ(std::get<int64_t>(RequestHostValue(7, int64_t{3})), 3);

    // Connecting again first disconnects.
    fRecorder->Clear();
    Auth().SetParamsAndConnect("Другой", fServer->BaseUrl() + "/", "second", "pass");
    EXPECT_EQ(fRecorder->Events(),
              (std::vector<std::string>{"disconnect 1", "disconnect 2", "connect 1", "connect 2"}));
    EXPECT_EQ(HostValueText(QsHostValue::UserName), "second");
    EXPECT_EQ(HostValueText(QsHostValue::ProjectName), "Другой");
    EXPECT_EQ(fServer->Last().Target, "/api/settings/branding");

    fRecorder->Clear();
    Auth().Disconnect();
    Auth().Disconnect();
    EXPECT_EQ(fRecorder->Events(), (std::vector<std::string>{"disconnect 1", "disconnect 2"}));
    EXPECT_EQ(HostValueText(QsHostValue::AccessToken), "");
    EXPECT_FALSE(IsConnected());
}

TEST_F(AuthTest, OAuthErrorsRaiseByCode) {
    struct Case {
        const char* Body;
        int Status;
        int32_t Code;
        const char* TextPart;
    };
    const Case cases[] = {
        {R"({"error":"invalid_grant"})", 200, 72, "неверное имя пользователя"},
        {R"({"error":"invalid_grant","error_description":"bad password"})", 400, 72, "неверное имя пользователя"},
        {R"({"error":"invalid_client"})", 401, 0, "quorvelcv"},
        {R"({"error":"unsupported_grant_type","error_description":"only code"})", 400, 0,
         "unsupported_grant_type (only code)"},
        {R"({"Message":"No HTTP resource was found"})", 404, 73, "некорректный URL"},
        {R"(not json)", 200, 0, "Ошибка конвертации"},
        {R"({"unexpected":true})", 502, 0, "HTTP 502"},
    };
    for (const Case& c : cases) {
        fRecorder->Clear();
        fServer->SetHandler(TokenEndpoint(c.Body, c.Status));
        try {
            Connect();
            ADD_FAILURE() << "no exception for " << c.Body;
        } catch (const Exception& e) {
            TParsed p = Parse(e.Message());
            EXPECT_EQ(p.Code, c.Code) << c.Body;
            EXPECT_NE(p.Text.find(c.TextPart), std::string::npos) << c.Body << " -> " << p.Text;
            if (c.Code == 72) {
                EXPECT_NE(dynamic_cast<const EAuthError*>(&e), nullptr);
            }
        }
        EXPECT_FALSE(Auth().Connected()) << c.Body;
        std::vector<std::string> events = fRecorder->Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "connect 2"), 0) << c.Body;
        ASSERT_FALSE(fRecorder->Exceptions().empty());
    }
    // The client admission error names the server and the client.
    fServer->SetHandler(TokenEndpoint(R"({"error":"invalid_client"})"));
    try {
        Connect();
    } catch (const Exception& e) {
        EXPECT_EQ(Parse(e.Message()).Text, "Доступ к выбранному экземпляру ЦИМ \"" + fServer->BaseUrl() +
                                               "\" запрещён.\r\nЗапросите доступ у администратора ЦИМ для "
                                               "идентификатора клиента \"quorvelcv\".");
    }
}

TEST_F(AuthTest, FailedBrandingFailsTheLogin) {
    fServer->SetHandler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/api/settings/branding") return false;
        res.status = 405;
        return true;
    });
    try {
        Connect();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_FALSE(Parse(e.Message()).Text.empty());
    }
    EXPECT_FALSE(Auth().Connected());
    EXPECT_EQ(HostValueText(QsHostValue::AccessToken), "");
}

TEST_F(AuthTest, PlainHttpToAnotherHostNeedsTheSetting) {
    fServer->ClearRequests();
    try {
        Auth().SetParamsAndConnect("p", "http://ostrand.example.org", "user", "secret password");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        TParsed p = Parse(e.Message());
        EXPECT_NE(p.Text.find("http"), std::string::npos);
        EXPECT_NE(p.Text.find("AllowPlainHttp"), std::string::npos);
        EXPECT_EQ(p.Text.find("secret password"), std::string::npos);
    }
    EXPECT_FALSE(Auth().Connected());

    // With the setting the login goes ahead; 0.0.0.0 is not a loopback name but reaches this host.
    WriteSettings(kClientSecret, true);
    Auth().SetParamsAndConnect("p", "http://0.0.0.0:" + std::to_string(fServer->Port()), "user", "pw");
    EXPECT_TRUE(Auth().Connected());
    EXPECT_EQ(fServer->Requests().front().Target, "/connect/token");
}

TEST_F(AuthTest, MissingSecretIsAClearError) {
    WriteSettings("");
    try {
        Connect();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(Parse(e.Message()).Text.find("ClientSecret"), std::string::npos);
    }
    EXPECT_TRUE(fServer->Requests().empty());
}

TEST_F(AuthTest, FailedRequestDropsTheStateSilently) {
    Connect();
    fRecorder->Clear();
    fServer->SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content("not json", "text/plain");
        return true;
    });
    EXPECT_FALSE(ApiGetChildren(QsApiTail::Children("8f3b834c-b924-eb11-80d7-bc647091e19f")));
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(fRecorder->Events(), std::vector<std::string>{"exception"});
}

TEST_F(AuthTest, StateReadsAreSafeWhileConnectingAndDisconnecting) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            std::string token = HostValueText(QsHostValue::AccessToken);
            if (!token.empty() && token != TQsTestServer::kToken) ++bad;
            RtokenRecord copy = TQsAuth::GetInstance().TokenRecord();
            if (!copy.accessToken.empty() && copy.tokenType != "Bearer") ++bad;
        }
    });
    for (int i = 0; i < 20; ++i) {
        Connect();
        Auth().Disconnect();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(AuthTest, PrepareConnectLetsTheHostWindowConnect) {
    struct THostWindow {
        TQsAuth* Seen = nullptr;
        void Show(TMessageBus2&, TQsAuth* const& auth) { Seen = auth; }
    } window;
    MessageBus().Subscribe<TQsAuth*>(&window, &THostWindow::Show);
    int defaultShown = 0;
    TQsAuth::SetDefaultConnectionManager([&](const std::string&) { ++defaultShown; });
    Auth().PrepareConnect();
    MessageBus().Unsubscribe(&window);
    EXPECT_EQ(window.Seen, &Auth());
    EXPECT_EQ(defaultShown, 0);

    Auth().PrepareConnect();
    EXPECT_EQ(defaultShown, 1);
    TQsAuth::SetDefaultConnectionManager(nullptr);
}

TEST(QsAuthMessageTest, RequiredConstsAreListedByKind) {
    std::string message = TQsExceptionManager::AddDetail(
        TQsExceptionManager::MakeExceptionMessage(8, "Заголовок", "Текст"), "RequiredConsts",
        TQsJson::parse(R"({"Classes":["Room","YAROO"],"Attributes":[],"Objects":["OIAE"]})"));
    EXPECT_EQ(TQsAuth::GetFormatExceptionMessage(message),
              "Заголовок\r\n\r\nТекст\r\n\r\nКлассы: Room YAROO \r\nОбъекты: OIAE ");
    EXPECT_EQ(TQsAuth::GetFormatExceptionMessage(TQsExceptionManager::MakeExceptionMessage(72, "H", "Only text")),
              "Only text");

    std::string shownCaption, shownText;
    TQsAuth::SetMessageBox([&](const std::string& caption, const std::string& text) {
        shownCaption = caption;
        shownText = text;
    });
    TQsAuth::GetInstance().ShowQsAuthExceptionMessage(TQsExceptionManager::MakeExceptionMessage(72, "H", "T"));
    TQsAuth::SetMessageBox(nullptr);
    EXPECT_EQ(shownCaption, "H");
    EXPECT_EQ(shownText, "H\r\n\r\nT");
}

}  // namespace
}  // namespace cvp::test
