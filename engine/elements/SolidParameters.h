#pragma once
// The sizes of a solid kind that the solid editing panel shows and changes: the word of the
// panel's caption, each row's label and value (a latitude row keeps its sign within -90 to 90),
// and how the values entered and the solid flag go back into the element. Each solid kind gives
// them through TPLElement::SolidParameters; a kind without any gives no word.
#include <functional>
#include <vector>

namespace cvp {

struct TSolidParameters {
    const char* Word = nullptr;
    std::vector<const char*> Labels;
    std::vector<double> Values;
    std::vector<bool> Latitude;
    std::function<void(const std::vector<double>& p, bool solid)> Write;
};

}  // namespace cvp
