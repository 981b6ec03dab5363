#pragma once
// Shared set-up of the object-model and facade tests: every per-user folder in a
// folder of the test program, a fresh stand-in server per test, the facade
// subscribed, a login with the stand-in's demo user, and helpers that read the
// server's side of an object directly (past the facade's store).
#include "support/OstrandStandin.h"
#include "support/TempDir.h"

#include "infosystem/QsSettings.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsExceptionManager.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/MessageBus2.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

// Every per-user folder of the process inside one temporary folder.
inline void RedirectUserFolders() {
    static TempDir home;  // lives for the whole program: the singletons keep using it
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
}

// Counts the notifications the facade sends.
class TOstrandRecorder {
public:
    TOstrandRecorder() {
        MessageBus().Subscribe<TOstrandConstInitNotify>(this, &TOstrandRecorder::OnInit);
        MessageBus().Subscribe<TExternalQsDisconectNotify>(this, &TOstrandRecorder::OnForced);
    }
    ~TOstrandRecorder() { MessageBus().Unsubscribe(this); }
    int Inits = 0;
    int Forced = 0;

private:
    void OnInit(TMessageBus2&, const TOstrandConstInitNotify&) { ++Inits; }
    void OnForced(TMessageBus2&, const TExternalQsDisconectNotify&) { ++Forced; }
};

class OstrandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RedirectUserFolders(); }

    void SetUp() override {
        TQsAuth::GetInstance();
        Ostrand();
        TQsAuth::GetInstance().Disconnect();
        fServer = std::make_unique<OstrandStandin>(Options());
        fRecorder = std::make_unique<TOstrandRecorder>();
        TIniFile(QsUserSettingsFile()).WriteString("Connection", "ClientSecret", fServer->ClientSecret());
        Ostrand().AddRequiredConsts({"Document", "Room"}, {"attDocName", "attDocFile"},
                                    {"oDocuments", "oVEProject", "oVEprojectList", "handbooks", "bld101", "bld101A",
                                     "bld102", "bld201", "room101_001", "room101_002", "OIAE", "sysTQ", "sysTL"});
        if (ConnectOnSetUp()) Connect();
    }
    void TearDown() override {
        TQsAuth::GetInstance().Disconnect();
        fRecorder.reset();
        fServer.reset();
    }
    virtual OstrandStandinOptions Options() const { return {}; }
    virtual bool ConnectOnSetUp() const { return true; }

    void Connect() {
        TQsAuth::GetInstance().SetParamsAndConnect("Демо", fServer->BaseUrl(), fServer->User(), fServer->Password());
        ASSERT_TRUE(TQsAuth::GetInstance().Connected());
    }

    static TQsObject* Obj(const std::string& alias) {
        TQsObject* object = Ostrand().GetQsObject(alias);
        EXPECT_NE(object, nullptr) << alias;
        return object;
    }
    static std::string AttGuid(const std::string& alias) {
        TQsAtt* att = Ostrand().GetAtt(alias);
        EXPECT_NE(att, nullptr) << alias;
        return att ? att->guidText() : std::string();
    }
    // The object as the server holds it now.
    static TQsJson ServerObject(const std::string& guid) {
        std::optional<TQsJson> answer = ApiGetObject(QsApiTail::Id(guid));
        EXPECT_TRUE(answer.has_value()) << guid;
        return answer ? *answer : TQsJson();
    }
    // The "Value" of an attribute on the server; null when it has none.
    static TQsJson ServerValue(const std::string& guid, const std::string& attAlias) {
        TQsJson object = ServerObject(guid);
        std::string att = AttGuid(attAlias);
        if (!object.contains("Attributes") || !object["Attributes"].contains(att)) return nullptr;
        return object["Attributes"][att].value("Value", TQsJson());
    }
    // The objects of a class below a root, as a fresh search list.
    static std::unique_ptr<TQsObjSearchList> Search(const std::string& rootAlias, const std::string& clsAlias) {
        auto definition =
            TSearchDef::ByRootObjAndClassGuids(Obj(rootAlias)->guidText(), Ostrand().GetCls(clsAlias)->guidText());
        return Ostrand().QsGetQsObjectListBySearch(*definition, false);
    }
    static TQsObject* FirstOf(const std::string& rootAlias, const std::string& clsAlias) {
        auto list = Search(rootAlias, clsAlias);
        EXPECT_GT(list->count(), 0) << clsAlias;
        return list->first();
    }

    std::unique_ptr<OstrandStandin> fServer;
    std::unique_ptr<TOstrandRecorder> fRecorder;
};

// The code of an information-system exception's message.
inline int32_t QsCodeOf(const std::exception& e) {
    int32_t code = -1;
    std::string caption, text;
    TQsExceptionManager::ParseExceptionMessage(e.what(), code, caption, text);
    return code;
}

}  // namespace cvp::test
