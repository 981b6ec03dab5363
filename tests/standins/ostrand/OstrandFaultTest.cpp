// The stand-in's deliberate failures and its HTTPS mode, through HTTP.
#include "standins/ostrand/DemoLoader.h"
#include "tests/standins/ostrand/HttpClient.h"
#include "tests/support/OstrandStandin.h"

#include <gtest/gtest.h>

#include <set>

using cvp::standin::DemoClassId;
using cvp::test::HttpAnswer;
using cvp::test::HttpClient;
using cvp::test::OstrandFault;
using cvp::test::OstrandStandin;
using Json = nlohmann::json;

namespace {

HttpClient LoggedIn(const OstrandStandin& s, const std::string& ca = {}) {
    HttpClient c(s.BaseUrl(), ca);
    EXPECT_FALSE(c.Login(s.User(), s.Password(), s.ClientId(), s.ClientSecret()).empty());
    return c;
}

const Json kAllObjects = {{"Mode", 0}, {"Filters", Json::array()}, {"Conditions", Json::array()}};

} // namespace

TEST(OstrandStandinFaults, StatusFaultsHitOnlyMatchingPathsAndOnlyAsOftenAsAsked) {
    OstrandStandin s({.Faults = {{"500", "/api/objects/search", 1}, {"405", "/api/settings", 0}}});
    HttpClient c = LoggedIn(s);
    HttpAnswer failed = c.Search(kAllObjects, 0, 10);
    EXPECT_EQ(failed.Status, 500);
    EXPECT_TRUE(failed.Json().contains("Message"));
    EXPECT_EQ(c.Search(kAllObjects, 0, 10).Status, 200);
    EXPECT_EQ(c.Get("settings/branding").Status, 405);
    EXPECT_EQ(c.Get("settings/branding").Status, 405);
    EXPECT_EQ(c.Get("structure/entities").Status, 200);
}

TEST(OstrandStandinFaults, NonJsonBodyAndShortPages) {
    OstrandStandin s({.Faults = {{"non-json", "/api/structure", 0}, {"short-pages", "/api/", 0}}});
    HttpClient c = LoggedIn(s);
    HttpAnswer html = c.Get("structure/entities");
    EXPECT_EQ(html.Status, 200);
    EXPECT_THROW((void)html.Json(), Json::parse_error);
    Json page = c.Search(kAllObjects, 0, 100).Json();
    EXPECT_GT(page["Total"].get<int>(), 100);
    EXPECT_EQ(page["Result"].size(), 50u);
    // a reader that advances by what came back still gets every object once
    std::vector<std::string> ids = c.SearchIds(kAllObjects);
    EXPECT_EQ(ids.size(), page["Total"].get<size_t>());
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(OstrandStandinHttps, ServesOverTlsVerifiedByTheTestAuthority) {
    cvp::test::OstrandStandinOptions tls;
    tls.Https = true;
    OstrandStandin s(tls);
    ASSERT_EQ(s.BaseUrl().rfind("https://127.0.0.1:", 0), 0u) << s.BaseUrl();
    HttpClient verified = LoggedIn(s, s.CaFile().string());
    HttpAnswer b = verified.Get("settings/branding");
    EXPECT_EQ(b.Status, 200) << b.Error;
    // without the authority the certificate is not trusted
    HttpClient untrusted(s.BaseUrl());
    HttpAnswer refused = untrusted.Request("POST", "connect/token", "grant_type=password");
    EXPECT_EQ(refused.Status, 0);
    EXPECT_FALSE(refused.Error.empty());
    // and the name must match: "localhost" is in the certificate, another name is not
    std::string port = std::to_string(s.Port());
    HttpClient byName("https://localhost:" + port, s.CaFile().string());
    EXPECT_TRUE(byName.Request("GET", "api/settings/branding").Error.empty());
}
