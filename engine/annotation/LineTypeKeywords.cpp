/*
 * Folds the keyword to upper case, scans a fixed table for an equal name and hands back that
 * entry's 16-bit pattern.
 */
#include "engine/annotation/LineTypeKeywords.h"

#include "platform/Utf8.h"

#include <string>

namespace cvp {

namespace {

struct TKeyword {
    const char* Name;
    std::uint16_t Pattern;
};

constexpr TKeyword Keywords[] = {
    {"SOLID", 0xFFFF},     {"DASHED", 0xEEEE},         {"DASHDOT", 0xFFCC},    {"DOT", 0x8888},
    {"LARGEDASH", 0xFCFC}, {"LARGESHORTDASH", 0xFF3C}, {"DASHDOTDOT", 0xFCCC}, {"EXTRALARGEDASH", 0xFFF0},
};

}  // namespace

bool ParseLineTypeKeyword(std::string_view keyword, std::uint16_t& pattern) {
    const std::string upper = utf8::Upper(keyword);
    // Only the argument is folded, so the table names must stay in upper case: "dashdot" becomes
    // "DASHDOT" and yields 0xFFCC.
    for (const TKeyword& k : Keywords)
        if (upper == k.Name) {
            pattern = k.Pattern;
            return true;
        }
    return false;
}

}  // namespace cvp
