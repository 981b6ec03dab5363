#pragma once
// Empty caches for the child processes a benchmark starts: what an earlier start left on the disk
// (the driver's compiled shaders, Qt's) is no part of a later one.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace cvp {

// While it lives, XDG_CACHE_HOME and MESA_SHADER_CACHE_DIR point into the new folder dir; after, the
// two variables are as they were and the folder is removed.
class TFreshCaches {
public:
    explicit TFreshCaches(std::filesystem::path dir) : FDir(std::move(dir)) {
        std::filesystem::create_directories(FDir);
        Set(0, "XDG_CACHE_HOME", FDir);
        Set(1, "MESA_SHADER_CACHE_DIR", FDir / "mesa");
    }
    ~TFreshCaches() {
        for (int i = 0; i < 2; ++i)
            if (FOld[i])
                ::setenv(FNames[i], FOld[i]->c_str(), 1);
            else
                ::unsetenv(FNames[i]);
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    TFreshCaches(const TFreshCaches&) = delete;
    TFreshCaches& operator=(const TFreshCaches&) = delete;

private:
    void Set(int i, const char* name, const std::filesystem::path& value) {
        FNames[i] = name;
        if (const char* old = std::getenv(name)) FOld[i] = old;
        ::setenv(name, value.c_str(), 1);
    }

    std::filesystem::path FDir;
    const char* FNames[2] = {};
    std::optional<std::string> FOld[2];
};

}  // namespace cvp
