#include "layering/ToleranceScan.h"

#include "layering/CodeScan.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace cvp::test {

namespace fs = std::filesystem;

namespace {

// A tolerance spelt as a decimal: a point, at least three zeros and a non-zero digit after it
// (0.0001, .00005f), with nothing but a zero before the point.
bool TinyDecimal(const std::string& number) {
    std::size_t i = 0;
    if (number.size() > 1 && number[0] == '0' && number[1] == '.') i = 1;
    if (i >= number.size() || number[i] != '.') return false;
    std::size_t zeros = 0;
    for (++i; i < number.size() && number[i] == '0'; ++i) ++zeros;
    return zeros >= 3 && i < number.size() && number[i] >= '1' && number[i] <= '9';
}

bool NegativeExponent(const std::string& number) {
    const bool hex = number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
    return !hex && (number.find("e-") != std::string::npos || number.find("E-") != std::string::npos);
}

}  // namespace

std::vector<std::string> BareTolerances(const std::string& text) {
    const std::string code = CodeOnly(text);
    std::vector<std::string> out;
    int line = 1;
    // A line that defines a named constant may spell its one tolerance.
    auto definesConstant = [&](std::size_t from) {
        const std::size_t end = code.find('\n', from);
        static const std::regex constant(R"(^\s*(static\s+|inline\s+)*constexpr\s+[\w:<>]+\s+\w+\s*=)");
        return std::regex_search(code.substr(from, end == std::string::npos ? std::string::npos : end - from),
                                 constant);
    };
    int exempt = definesConstant(0) ? 1 : 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\n') {
            ++line;
            exempt = definesConstant(i + 1) ? 1 : 0;
            continue;
        }
        // The start of a number: a digit (or a point before one) not inside a name or a number.
        const bool digit = std::isdigit(static_cast<unsigned char>(code[i]));
        const bool point =
            code[i] == '.' && i + 1 < code.size() && std::isdigit(static_cast<unsigned char>(code[i + 1]));
        if (!digit && !point) continue;
        if (i > 0 && (IdChar(code[i - 1]) || code[i - 1] == '.')) continue;
        std::size_t j = i;
        while (j < code.size() &&
               (IdChar(code[j]) || code[j] == '.' || code[j] == '\'' ||
                ((code[j] == '-' || code[j] == '+') && (code[j - 1] == 'e' || code[j - 1] == 'E')))) {
            ++j;
        }
        const std::string number = code.substr(i, j - i);
        i = j - 1;
        if (!NegativeExponent(number) && !TinyDecimal(number)) continue;
        if (exempt > 0) {
            --exempt;
            continue;
        }
        out.push_back(std::to_string(line) + ": " + number);
    }
    return out;
}

std::vector<std::string> BareTolerancesBelow(const fs::path& top, const std::string& folder,
                                             const std::vector<std::string>& allowed) {
    std::vector<std::string> out;
    for (const SourceText& f : SourcesBelow(top, folder)) {
        if (std::find(allowed.begin(), allowed.end(), f.Path) != allowed.end()) continue;
        for (const std::string& hit : BareTolerances(f.Text)) out.push_back(f.Path + ":" + hit);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace cvp::test
