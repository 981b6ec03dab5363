/*
 * Checks which folders the path functions derive from HOME and the XDG variables, and where they
 * place the running program. ScopedEnv sets the variables for one scope, so the tests leave the
 * environment as they found it.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace cvp;

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : FName(name) {
        // The old value is copied because setenv may invalidate the pointer that getenv returned.
        // An empty FOld means the variable was not set, and the destructor then unsets it.
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; string literals do.
    const char* FName;
    std::optional<std::string> FOld;
};

}  // namespace

TEST(Paths, FollowTheXdgVariablesWithTheirDefaults) {
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        // The XDG rules demand absolute paths, so a relative value counts as unset and the default
        // below HOME applies.
        ScopedEnv config("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ(UserProfileFolder(), "/home/tester");
        EXPECT_EQ(RoamingAppDataFolder(), "/home/tester/.local/share");
        EXPECT_EQ(ConfigFolder(), "/home/tester/.config");
    }
    ScopedEnv data("XDG_DATA_HOME", "/data/x");
    ScopedEnv config("XDG_CONFIG_HOME", "/conf/y");
    EXPECT_EQ(RoamingAppDataFolder(), "/data/x");
    EXPECT_EQ(ConfigFolder(), "/conf/y");
}

TEST(Paths, ProgramFolderHoldsTheRunningExecutable) {
    EXPECT_EQ(ProgramPath().filename(), "test_platform");
    EXPECT_TRUE(std::filesystem::equivalent(ProgramFolder(), CVP_BIN_DIR));
}
