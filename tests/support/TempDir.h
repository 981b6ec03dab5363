#pragma once
// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes out of scope; the whole-file reads and writes tests use; and a limit on
// the size of the files the process writes.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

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

// The file's bytes ("" when it cannot be read).
std::string ReadFileText(const std::filesystem::path& file);
// Replaces the file with text, making its folders.
void WriteFileText(const std::filesystem::path& file, const std::string& text);

// While it lives, writes beyond `bytes` into any file of the process fail with EFBIG (SIGXFSZ
// ignored); the limit and the signal's handling are put back after.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FWas{};
    struct sigaction FHandler {};
};

}  // namespace cvp::test
