/*
 * Runs each client test against its own HTTP server and notification recorder, while TQsAuth and
 * the exception manager stay the same for the whole process. SetUp therefore puts the settings
 * back and ends a login that an earlier test left open before it makes the server and the
 * recorder. A test then calls Connect, steers the answers through fServer and reads what came over
 * the bus from fRecorder. Handler74 is the shared slot through which a test decides how a
 * communication failure is handled.
 */
#pragma once
// Shared set-up of the transport and login tests: a per-user data folder of its own
// with the client settings, a recorder of the client's bus notifications, a handler
// for code 74 that each test can steer, and the local test server.
#include "QsTestServer.h"
#include "support/TempDir.h"

#include "infosystem/QsSettings.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsExceptionManager.h"
#include "infrastructure/MessageBus2.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvp::test {

constexpr const char* kClientSecret = "123abc";

// Records the notifications of the client in the order they were sent.
class TQsBusRecorder {
public:
    TQsBusRecorder() {
        auto& bus = MessageBus();
        bus.Subscribe<TQsExceptionNotify>(this, &TQsBusRecorder::OnException);
        bus.Subscribe<TQsAuthConnectNotify>(this, &TQsBusRecorder::OnConnect);
        bus.Subscribe<TQsAuthDisconnectNotify>(this, &TQsBusRecorder::OnDisconnect);
    }
    // The subscriptions hold this object's address, so they end here, before the lock and the
    // lists are destroyed.
    ~TQsBusRecorder() { MessageBus().Unsubscribe(this); }

    // Returns a copy made under the lock, so a test can walk through it while further
    // notifications arrive.
    std::vector<std::string> Events() const {
        std::lock_guard lock(fLock);
        return fEvents;
    }
    std::vector<std::string> Exceptions() const {
        std::lock_guard lock(fLock);
        return fExceptions;
    }
    void Clear() {
        std::lock_guard lock(fLock);
        fEvents.clear();
        fExceptions.clear();
    }

private:
    // Adds to both lists under one lock, so the n-th "exception" in fEvents belongs to the n-th
    // text in fExceptions. Clear empties both together to keep that pairing.
    void OnException(TMessageBus2&, const TQsExceptionNotify& msg) {
        std::lock_guard lock(fLock);
        fEvents.push_back("exception");
        fExceptions.push_back(msg.Message);
    }
    void OnConnect(TMessageBus2&, const TQsAuthConnectNotify& msg) {
        std::lock_guard lock(fLock);
        fEvents.push_back("connect " + std::to_string(msg.Value));
    }
    void OnDisconnect(TMessageBus2&, const TQsAuthDisconnectNotify& msg) {
        std::lock_guard lock(fLock);
        fEvents.push_back("disconnect " + std::to_string(msg.Value));
    }

    mutable std::mutex fLock;
    std::vector<std::string> fEvents;
    std::vector<std::string> fExceptions;
};

class QsClientTest : public ::testing::Test {
public:
    using THandler74 = std::function<bool(TQsErrorInfo*)>;

    // Runs once for each suite, but the static folder is made on the first run only, so later
    // suites get the same path.
    static void SetUpTestSuite() {
        static TempDir data;  // lives for the whole program: the singletons keep using it
        setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
        TQsExceptionManager::RegisterHandler(QsErrorCode::CommunicationFailure, [](int32_t, TQsErrorInfo* info) {
            // Calls a copy, so a handler may replace or clear Handler74() while it runs. With none
            // set the answer is false.
            THandler74 handler = Handler74();
            return handler ? handler(info) : false;
        });
    }

    static THandler74& Handler74() {
        static THandler74 handler;
        return handler;
    }

    static void WriteSettings(const std::string& secret, bool allowPlainHttp = false) {
        TIniFile ini(QsUserSettingsFile());
        ini.WriteString("Connection", "ClientSecret", secret);
        ini.WriteBool("Connection", "AllowPlainHttp", allowPlainHttp);
    }

protected:
    void SetUp() override {
        WriteSettings(kClientSecret);
        Handler74() = nullptr;
        // Comes before the recorder is made, so a notification about an earlier test's login does
        // not appear in this test's Events.
        Auth().Disconnect();
        fServer = std::make_unique<TQsTestServer>();
        fRecorder = std::make_unique<TQsBusRecorder>();
    }
    void TearDown() override {
        Handler74() = nullptr;
        // The recorder goes before Disconnect and the server after it: the closing notification is
        // not recorded, and the server still listens while the login ends.
        fRecorder.reset();
        Auth().Disconnect();
        fServer.reset();
    }

    static TQsAuth& Auth() { return TQsAuth::GetInstance(); }
    // Leaves the outcome unchecked, so a test can also use it for a login that is meant to fail.
    void Connect() { Auth().SetParamsAndConnect("Проект", fServer->BaseUrl(), "user", "pass"); }

    // Code, caption and text of an exception message.
    struct TParsed {
        int32_t Code = -1;
        std::string Caption, Text;
    };
    static TParsed Parse(const std::string& message) {
        TParsed p;
        TQsExceptionManager::ParseExceptionMessage(message, p.Code, p.Caption, p.Text);
        return p;
    }

    std::unique_ptr<TQsTestServer> fServer;
    std::unique_ptr<TQsBusRecorder> fRecorder;
};

}  // namespace cvp::test
