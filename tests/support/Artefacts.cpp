/*
 * Resolves a relative name to a path beside the binary folder, making only its parent folders.
 */
#include "tests/support/Artefacts.h"

namespace cvp::test {

std::filesystem::path ArtefactPath(const std::string& rel) {
    const std::filesystem::path path = std::filesystem::path(CVP_BIN_DIR).parent_path() / "artefacts" / rel;
    std::filesystem::create_directories(path.parent_path());
    return path;
}

}  // namespace cvp::test
