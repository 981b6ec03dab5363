#pragma once
// The tolerance check beside the layering test: code names its tolerances after the constants of
// engine/foundation/Types3D.h (or as named constants of its file) instead of writing them as bare
// literals. A bare tolerance is a floating literal with a negative exponent (1e-7, 1e-04, 2.5E-3)
// or a decimal below a thousandth (0.0000001, .0005f) in code, not in a comment, a string or a
// character literal, and not the one such literal of the definition of a named constant (a line
// "constexpr <type> <name> = ..."; a second literal on that line is bare).
#include <filesystem>
#include <string>
#include <vector>

namespace cvp::test {

// The bare tolerances of one source text, as "line: literal".
std::vector<std::string> BareTolerances(const std::string& text);
// Those of every header and source below top/folder (build trees and hidden folders left out),
// each as "file:line: literal", except the files named in allowed (paths from top).
std::vector<std::string> BareTolerancesBelow(const std::filesystem::path& top, const std::string& folder,
                                             const std::vector<std::string>& allowed);

}  // namespace cvp::test
