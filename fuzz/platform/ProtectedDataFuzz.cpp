// Sealed blobs from disk: any bytes open to nothing or to a text, never a crash; a blob sealed
// from the input opens to the input again.
#include "platform/ProtectedData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("cvp-fuzz-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    (void)cvp::UnprotectData(input);
    if (cvp::UnprotectData(cvp::ProtectData(input)) != input) std::abort();
    return 0;
}
