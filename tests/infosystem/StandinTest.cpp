// The client against the local Ostrand stand-in: login, TLS verification, requests
// and the failures the stand-in can be told to produce.
#include "QsClientFixture.h"
#include "support/OstrandStandin.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsSearchDef.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace cvp::test {
namespace {

class StandinTest : public QsClientTest {
protected:
    // The login call takes neither the client secret nor the CA file, so both go into the user
    // settings first. Written after the login they would come too late for it. The password is a
    // parameter so that a test can pass a wrong one.
    void ConnectTo(const OstrandStandin& server, const std::string& password) {
        TIniFile ini(QsUserSettingsFile());
        ini.WriteString("Connection", "ClientSecret", server.ClientSecret());
        ini.WriteString("Connection", "CaFile", server.CaFile().string());
        Auth().SetParamsAndConnect("Демо", server.BaseUrl(), server.User(), password);
    }
    // The settings file outlives the test. A CaFile left in it would give the next test a trusted
    // authority, and CertificateOfAnUnknownAuthorityIsRefused depends on there being none.
    void TearDown() override {
        QsClientTest::TearDown();
        TIniFile(QsUserSettingsFile()).DeleteKey("Connection", "CaFile");
    }
};

TEST_F(StandinTest, LoginOverHttpsAndReadTheDataScheme) {
    OstrandStandin server({.Https = true});
    ConnectTo(server, server.Password());
    ASSERT_TRUE(Auth().Connected());
    EXPECT_FALSE(Auth().Title().empty());
    // The whole event list is compared, so a login that also published an exception or a third
    // event would fail here.
    EXPECT_EQ(fRecorder->Events(), (std::vector<std::string>{"connect 1", "connect 2"}));

    std::optional<TQsJson> page =
        ApiSearchObjects(QsApiTail::Search(0, 100), TSearchDef::ByObjectGuid(QsDataScheme::kObjectGuid)->dump());
    // The first published exception is shown as the reason. The check for an empty list keeps the
    // message from indexing a vector with nothing in it.
    ASSERT_TRUE(page) << (fRecorder->Exceptions().empty() ? "" : fRecorder->Exceptions()[0]);
    ASSERT_EQ((*page)["Total"], 1);
    const TQsJson& object = (*page)["Result"][0]["Object"];
    EXPECT_EQ(object["Id"], QsDataScheme::kObjectGuid);

    // The attached "DataScheme.ini" comes back as raw bytes.
    const TQsJson& file = object["Attributes"][QsDataScheme::kFileAttributeGuid]["Value"];
    // The search answer carries only a reference to the file. The Id inside the attribute's value
    // is the token that the content request takes.
    std::optional<std::string> bytes = ApiGetContent(QsApiTail::Content(file["Id"].get<std::string>()));
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("[Classes]"), std::string::npos);
    EXPECT_NE(bytes->find("[Objects]"), std::string::npos);

    std::optional<TQsJson> entities = ApiGetStructureEntities(QsApiTail::Entities());
    ASSERT_TRUE(entities);
    EXPECT_TRUE(entities->is_array() && !entities->empty());
}

TEST_F(StandinTest, CertificateOfAnUnknownAuthorityIsRefused) {
    OstrandStandin server({.Https = true});
    TIniFile ini(QsUserSettingsFile());
    ini.WriteString("Connection", "ClientSecret", server.ClientSecret());
    std::vector<int32_t> socketErrors;
    // This handler is where a failure is offered for repeating. It only records, and the record
    // has to stay empty.
    Handler74() = [&](TQsErrorInfo* info) {
        auto* errors = dynamic_cast<TErrorData*>(info);
        socketErrors.push_back(errors->GetError(0).SocketError);
        return false;
    };
    // Declared outside the try block: if the login raises nothing, the text stays empty and the
    // search for the certificate message below fails the test.
    std::string message;
    try {
        Auth().SetParamsAndConnect("Демо", server.BaseUrl(), server.User(), server.Password());
    } catch (const Exception& e) {
        message = Parse(e.Message()).Text;
    }
    EXPECT_NE(message.find("Сертификат сервера выдан неизвестным центром сертификации"), std::string::npos) << message;
    // The same certificate is refused again: nothing to offer for repeating.
    EXPECT_TRUE(socketErrors.empty());
    EXPECT_FALSE(Auth().Connected());
}

TEST_F(StandinTest, WrongPasswordAndWrongSecret) {
    OstrandStandin server;
    try {
        ConnectTo(server, "wrong");
        FAIL() << "no exception";
    } catch (const EAuthError& e) {
        // A refused password has its own exception type and code 72, which sets it apart from the
        // plain Exception expected for a wrong secret below.
        EXPECT_EQ(Parse(e.Message()).Code, 72);
    }
    EXPECT_FALSE(Auth().Connected());

    // Overwrites the right secret that ConnectTo has just stored. The next login calls
    // SetParamsAndConnect directly, since ConnectTo would put the right secret back.
    TIniFile(QsUserSettingsFile()).WriteString("Connection", "ClientSecret", "000aaa");
    try {
        Auth().SetParamsAndConnect("Демо", server.BaseUrl(), server.User(), server.Password());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(Parse(e.Message()).Text.find("\"quorvelcv\""), std::string::npos) << e.Message();
    }
}

TEST_F(StandinTest, ServerErrorOnceIsRepeated) {
    // The fault is good for one request: the first call under /api/structure gets 500 and the one
    // after it a normal answer.
    OstrandStandin server({.Faults = {{"500", "/api/structure", 1}}});
    ConnectTo(server, server.Password());
    int calls = 0;
    Handler74() = [&](TQsErrorInfo* info) {
        ++calls;
        EXPECT_EQ(dynamic_cast<TErrorData*>(info)->GetError(0).HttpResultCode, 500);
        // True asks for the request to be sent again, and the repeat happens inside the same Api
        // call.
        return true;
    };
    EXPECT_TRUE(ApiGetStructureEntities(QsApiTail::Entities()));
    // One failure, one question, then success. A repeated request that succeeds also leaves the
    // session connected.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Auth().Connected());
}

TEST_F(StandinTest, WrongUrlAndNonJsonAnswers) {
    struct Case {
        const char* Kind;
        int32_t Code;
        const char* TextPart;
    };
    // Both failures drop the connection, so each case needs a server and a login of its own. Code
    // 73 belongs to the wrong URL, while an answer that is not JSON carries code 0.
    for (const Case& c : {Case{"405", 73, "некорректный URL"}, Case{"non-json", 0, "JSON"}}) {
        OstrandStandin server({.Faults = {{c.Kind, "/api/structure", 0}}});
        ConnectTo(server, server.Password());
        // Forgets what the login recorded, so the single exception counted below belongs to the
        // structure request.
        fRecorder->Clear();
        EXPECT_FALSE(ApiGetStructureEntities(QsApiTail::Entities())) << c.Kind;
        ASSERT_EQ(fRecorder->Exceptions().size(), 1u) << c.Kind;
        TParsed p = Parse(fRecorder->Exceptions()[0]);
        EXPECT_EQ(p.Code, c.Code) << c.Kind;
        EXPECT_NE(p.Text.find(c.TextPart), std::string::npos) << p.Text;
        EXPECT_FALSE(Auth().Connected());
    }
}

TEST_F(StandinTest, RequestsReuseTheirConnectionsFromEveryThread) {
    for (bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        OstrandStandin server({.Https = https});
        ConnectTo(server, server.Password());
        ASSERT_TRUE(Auth().Connected());
        // The counters are not reset between tests, so only differences mean something. They are
        // read after the login to leave its own requests and connection out.
        const std::uint64_t requests = HttpRequestCount(), connections = HttpConnectionCount();
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(ApiGetSettings(QsApiTail::Branding()));
        EXPECT_EQ(HttpRequestCount() - requests, 30u);
        // the login's connection serves them all
        EXPECT_LE(HttpConnectionCount() - connections, 1u);

        // eight threads at once: at most one connection each, however many requests
        const std::uint64_t before = HttpConnectionCount();
        // The worker threads only count their failures here, and the test's own thread judges the
        // sum once they are done.
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 20; ++i)
                    if (!ApiGetSettings(QsApiTail::Branding())) ++failed;
            });
        // All threads must end before the counters are compared, and before the server and the
        // captured locals go out of scope.
        for (auto& t : threads) t.join();
        EXPECT_EQ(failed, 0);
        // 8 threads with 20 requests each send 160 requests. One connection per request would show
        // 160 here instead of 8 at most.
        EXPECT_LE(HttpConnectionCount() - before, 8u);
    }
}

TEST_F(StandinTest, ServerBusyIsAFailureThatIsNotRepeated) {
    // the stand-in answers 503 with Retry-After when its memory for request bodies is spent;
    // like any status of 400 or more it fails the request once, without the dialog of 500
    OstrandStandin server({.Faults = {{"503", "/api/structure", 1}}});
    ConnectTo(server, server.Password());
    int calls = 0;
    // The handler would agree to a repeat, so a count of zero shows that it was not asked, and not
    // that it declined.
    Handler74() = [&](TQsErrorInfo*) {
        ++calls;
        return true;
    };
    fRecorder->Clear();
    const std::uint64_t requests = HttpRequestCount();
    EXPECT_FALSE(ApiGetStructureEntities(QsApiTail::Entities()));
    // Counts what was really sent, which also rules out a silent second attempt below the Api
    // call.
    EXPECT_EQ(HttpRequestCount() - requests, 1u);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(fRecorder->Exceptions().size(), 1u);
    EXPECT_NE(Parse(fRecorder->Exceptions()[0]).Text.find("HTTP 503"), std::string::npos);
    EXPECT_FALSE(Auth().Connected());
    // once the server has room again the next session is served
    ConnectTo(server, server.Password());
    // The same path answers now because the single 503 was used up by the request above.
    EXPECT_TRUE(ApiGetStructureEntities(QsApiTail::Entities()));
}

TEST_F(StandinTest, TheObserverSeesEachRequestWithItsAnswerUntilItIsTakenAway) {
    OstrandStandin server({.Faults = {{"503", "/api/structure", 1}}});
    // The observer runs on the thread that sends the request, so the vector it fills needs a lock.
    std::mutex lock;
    // Requests are stored by value because they are sent again after the calls that made them have
    // returned.
    std::vector<std::pair<THttpRequest, int32_t>> seen;
    SetHttpObserver([&](const THttpRequest& request, const THttpResponse& response) {
        std::lock_guard guard(lock);
        seen.emplace_back(request, response.Status);
    });
    // Read before the login, as the observer is set before it too: both then count the login's
    // requests and can be compared.
    const std::uint64_t requests = HttpRequestCount();
    ConnectTo(server, server.Password());
    ASSERT_TRUE(Auth().Connected());
    std::thread other([] { EXPECT_TRUE(ApiGetSettings(QsApiTail::Branding())); });
    // Joining at once keeps the order fixed, so the structure request with its 503 is the last
    // entry.
    other.join();
    EXPECT_FALSE(ApiGetStructureEntities(QsApiTail::Entities()));
    // Has to come before the replay below. The observer would otherwise append to the vector while
    // the loop walks it, and it also refers to locals of this test.
    SetHttpObserver(nullptr);
    const std::uint64_t sent = HttpRequestCount() - requests;
    ASSERT_EQ(seen.size(), sent) << "every request, from every thread";
    EXPECT_EQ(seen.back().second, 503) << "the answer comes with its request";
    EXPECT_NE(seen.back().first.Url.find("/api/structure"), std::string::npos) << seen.back().first.Url;
    // The requests sent again alone get the answers they got, the fault spent now excepted.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_EQ(HttpExecute(seen[i].first).Status, seen[i].second) << seen[i].first.Url;
    EXPECT_EQ(seen.size(), sent) << "nothing seen once the observer is gone";
}

}  // namespace
}  // namespace cvp::test
