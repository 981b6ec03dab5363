#pragma once
// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes out of scope.
#include <filesystem>

namespace cvp::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return FPath / rel; }

private:
    std::filesystem::path FPath;
};

}  // namespace cvp::test
