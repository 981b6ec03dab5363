// Sealing with the per-user key: round trip, a fresh nonce per seal, the key file's rights, and
// blobs that must not open (damaged, truncated, another key, a key others can read).
#include "platform/ProtectedData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace cvp {
namespace {

class ProtectedDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        fOld = old ? old : "";
        setenv("XDG_CONFIG_HOME", fHome.Path().c_str(), 1);
    }
    void TearDown() override {
        if (fOld.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", fOld.c_str(), 1);
    }
    test::TempDir fHome;
    std::string fOld;
};

TEST_F(ProtectedDataTest, ASealOpensForTheSameKeyOnly) {
    const std::string plain = std::string("пароль\0и двоичное", 30);
    const std::string sealed = ProtectData(plain);
    EXPECT_EQ(UnprotectData(sealed), plain);
    EXPECT_EQ(sealed.find("пароль"), std::string::npos);
    EXPECT_NE(ProtectData(plain), sealed) << "every seal has its own nonce";
    EXPECT_EQ(UnprotectData(ProtectData("")), std::string());

    struct stat st {};
    ASSERT_EQ(stat(DataProtectionKeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string flipped = sealed;
    flipped.back() ^= 1;
    std::string header = sealed;
    header[4] = 2;
    for (const std::string& bad :
         {flipped, header, sealed.substr(0, sealed.size() - 1), sealed.substr(0, 10), std::string(), plain}) {
        EXPECT_FALSE(UnprotectData(bad).has_value()) << bad.size();
    }

    // Another user's key (a new key file) does not open the old seal.
    std::filesystem::remove(DataProtectionKeyFile());
    EXPECT_FALSE(UnprotectData(sealed).has_value());
    EXPECT_EQ(UnprotectData(ProtectData(plain)), plain);
}

TEST_F(ProtectedDataTest, AKeyFileOthersCanReadIsNotUsed) {
    const std::string sealed = ProtectData("x");
    ASSERT_EQ(chmod(DataProtectionKeyFile().c_str(), 0644), 0);
    EXPECT_FALSE(UnprotectData(sealed).has_value());
    ASSERT_EQ(chmod(DataProtectionKeyFile().c_str(), 0600), 0);
    EXPECT_EQ(UnprotectData(sealed), "x");
}

}  // namespace
}  // namespace cvp
