/*
 * Swaps line breaks for blanks, copying the text between matches unchanged.
 */
#include "planner/model/CvP.Util.ReportInterface.h"

namespace cvp {

namespace {
std::string ReplaceAll(std::string text, const std::string& from) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find(from, start)) != std::string::npos; start = pos + from.size())
        result.append(text, start, pos - start).push_back(' ');
    result.append(text, start, std::string::npos);
    return result;
}
}  // namespace

std::string ReplaceLineBreaks(const std::string& S) {
    // The pair goes first, or "a\r\nb" would get two blanks instead of one.
    return ReplaceAll(ReplaceAll(ReplaceAll(S, "\r\n"), "\r"), "\n");
}

}  // namespace cvp
