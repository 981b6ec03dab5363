#pragma once
// Where tests keep what a person looks at afterwards (screenshots, rendered report pages):
// <build>/artefacts/<rel>, kept after the run.
#include <filesystem>
#include <string>

namespace cvp::test {

// The path of an artefact, its folders made; rel like "cvcad/main-window.png".
std::filesystem::path ArtefactPath(const std::string& rel);

}  // namespace cvp::test
