#pragma once
// The model-store stand-in as the tests reach it: its folder in the build, its control entry,
// and a per-test settings store that names it (or nothing).
#include "infosystem/k3mb_com.h"
#include "platform/Registry.h"
#include "standins/k3mb/K3mbControl.h"
#include "support/TempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace cvp::test {

inline std::filesystem::path StandinFolder() { return std::filesystem::path(CVP_BIN_DIR) / "k3mb"; }
inline std::filesystem::path NoEntryFolder() { return std::filesystem::path(CVP_BIN_DIR) / "k3mb-noentry"; }

// Holds the stand-in library loaded and reaches its control entry.
class K3mbStandin {
public:
    K3mbStandin() {
        FHandle = dlopen((StandinFolder() / K3mbManagerLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(FHandle, nullptr) << dlerror();
        if (FHandle) FControl = reinterpret_cast<k3mb::TK3mbStandin>(dlsym(FHandle, k3mb::StandinEntry));
        EXPECT_NE(FControl, nullptr);
    }
    ~K3mbStandin() {
        if (FHandle) dlclose(FHandle);
    }
    K3mbStandin(const K3mbStandin&) = delete;
    K3mbStandin& operator=(const K3mbStandin&) = delete;

    std::intptr_t Control(std::int32_t what, std::intptr_t value) { return FControl ? FControl(what, value) : 0; }
    // The commands the library received since the last ClearLog, one per entry.
    std::vector<std::string> Log() {
        const auto* text = reinterpret_cast<const char*>(Control(k3mb::StandinCtl::Log, 0));
        std::istringstream in(text ? text : "");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

private:
    void* FHandle = nullptr;
    k3mb::TK3mbStandin FControl = nullptr;
};

// Per test: the stand-in with every setting fresh, the per-user folders in a temporary folder.
class K3mbStandinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (Home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Home / "data").c_str(), 1);
        setenv("HOME", Home.Path().c_str(), 1);
        Library.Control(k3mb::StandinCtl::Reset, 0);
    }

    std::intptr_t Control(std::int32_t what, std::intptr_t value) { return Library.Control(what, value); }
    std::vector<std::string> Log() { return Library.Log(); }
    // Names a library file in the settings store of the current user.
    void RegisterLibraryFile(const std::string& file) {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(K3mbClassKey, true));
        reg.WriteString(K3mbClassValue, file);
    }

    TempDir Home;
    K3mbStandin Library;
};

}  // namespace cvp::test
