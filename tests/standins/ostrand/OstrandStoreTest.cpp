// The stand-in's helpers without a server: secrets, dates and identifiers.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandStore.h"

#include <gtest/gtest.h>

using namespace cvp::standin;

TEST(OstrandSecrets, HashesAreSaltedAndVerifyOnlyTheirSecret) {
    std::string a = HashSecret("123abc", 1000), b = HashSecret("123abc", 1000);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(VerifySecret("123abc", a));
    EXPECT_TRUE(VerifySecret("123abc", b));
    EXPECT_FALSE(VerifySecret("123abd", a));
    EXPECT_FALSE(VerifySecret("", a));
    for (const char* broken : {"", "plain", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$1000$AAAA", "md5$1$AA$AA",
                               "pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$1000$!!$AAAA"})
        EXPECT_FALSE(VerifySecret("123abc", broken)) << broken;
}

TEST(OstrandSecrets, Base64RoundTripsAndRejectsMalformedText) {
    for (std::string s : {std::string(""), std::string("a"), std::string("ab"), std::string("abc"),
                          std::string("quorvelcv:123abc"), std::string("\0\xff\x10", 3)}) {
        std::string out;
        ASSERT_TRUE(Base64Decode(Base64Encode(s), out)) << s;
        EXPECT_EQ(out, s);
    }
    std::string out;
    EXPECT_FALSE(Base64Decode("abc", out));
    EXPECT_FALSE(Base64Decode("ab$=", out));
}

TEST(OstrandIds, GuidsAreRecognisedAndNameGuidsStable) {
    EXPECT_TRUE(IsGuid("8f3b834c-b924-eb11-80d7-bc647091e19f"));
    EXPECT_TRUE(IsGuid("8F3B834C-B924-EB11-80D7-BC647091E19F"));
    EXPECT_FALSE(IsGuid("{8f3b834c-b924-eb11-80d7-bc647091e19f}"));
    EXPECT_FALSE(IsGuid("8f3b834c-b924-eb11-80d7-bc647091e19"));
    EXPECT_FALSE(IsGuid("8f3b834c-b924-eb11-80d7_bc647091e19f"));
    EXPECT_EQ(NameGuid("class:Room"), NameGuid("class:Room"));
    EXPECT_NE(NameGuid("class:Room"), NameGuid("class:room"));
    EXPECT_TRUE(IsGuid(NameGuid("x")));
    EXPECT_TRUE(IsGuid(RandomGuid()));
    EXPECT_NE(RandomGuid(), RandomGuid());
}

TEST(OstrandDates, ClientFormsAreNormalisedAndOthersRefused) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    } cases[] = {
        {"2021-03-04T05:06:07", "2021-03-04T05:06:07"},
        {"2021-03-04T05:06:07.123", "2021-03-04T05:06:07"},
        {"2021-03-04T05:06:07.123Z", "2021-03-04T05:06:07"},
        {"2021-03-04T05:06:07Z", "2021-03-04T05:06:07"},
        {"2021-03-04", "2021-03-04T00:00:00"},
        {"0001-01-01T00:00:00", "0001-01-01T00:00:00"},
        {"2021-03-04T05:06:07+03:00", nullptr},
        {"2021-13-04T05:06:07", nullptr},
        {"2021-03-04T25:06:07", nullptr},
        {"2021-03-04T05:06:07.", nullptr},
        {"04.03.2021", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto d = NormaliseDate(c.in);
        if (c.out) {
            ASSERT_TRUE(d.has_value()) << c.in;
            EXPECT_EQ(*d, c.out) << c.in;
        } else {
            EXPECT_FALSE(d.has_value()) << c.in;
        }
    }
    std::string now = NowText();
    EXPECT_EQ(now.size(), 23u);
    EXPECT_TRUE(NormaliseDate(now).has_value());
}
