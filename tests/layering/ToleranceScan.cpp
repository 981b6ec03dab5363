#include "layering/ToleranceScan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace cvp::test {

namespace fs = std::filesystem;

namespace {

bool IdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with comments, string and character literals blanked (line breaks kept).
std::string CodeOnly(const std::string& s) {
    std::string out = s;
    enum { Code, Line, Block, Str, Chr, Raw } state = Code;
    std::string rawEnd;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char n = i + 1 < s.size() ? s[i + 1] : '\0';
        auto blank = [&](std::size_t k) {
            if (out[k] != '\n') out[k] = ' ';
        };
        switch (state) {
            case Code:
                if (c == '/' && n == '/') {
                    state = Line;
                    blank(i);
                } else if (c == '/' && n == '*') {
                    state = Block;
                    blank(i);
                    blank(++i);
                } else if (c == 'R' && n == '"' && (i == 0 || !IdChar(s[i - 1]))) {
                    const std::size_t open = s.find('(', i + 2);
                    if (open == std::string::npos) break;
                    rawEnd = ")" + s.substr(i + 2, open - i - 2) + "\"";
                    state = Raw;
                    for (std::size_t k = i; k <= open; ++k) blank(k);
                    i = open;
                } else if (c == '"') {
                    state = Str;
                    blank(i);
                } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1])) &&
                                          std::isxdigit(static_cast<unsigned char>(n)))) {
                    state = Chr;  // a digit separator (1'000) is no character literal
                    blank(i);
                }
                break;
            case Line:
                if (c == '\n')
                    state = Code;
                else
                    blank(i);
                break;
            case Block:
                if (c == '*' && n == '/') {
                    blank(i);
                    blank(++i);
                    state = Code;
                } else {
                    blank(i);
                }
                break;
            case Str:
            case Chr:
                blank(i);
                if (c == '\\') {
                    if (i + 1 < s.size()) blank(++i);
                } else if ((state == Str && c == '"') || (state == Chr && c == '\'')) {
                    state = Code;
                }
                break;
            case Raw:
                if (s.compare(i, rawEnd.size(), rawEnd) == 0) {
                    for (std::size_t k = i; k < i + rawEnd.size(); ++k) blank(k);
                    i += rawEnd.size() - 1;
                    state = Code;
                } else {
                    blank(i);
                }
                break;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> BareTolerances(const std::string& text) {
    const std::string code = CodeOnly(text);
    std::vector<std::string> out;
    int line = 1;
    bool named = false;  // the line defines a named constant
    auto definesConstant = [&](std::size_t from) {
        const std::size_t end = code.find('\n', from);
        static const std::regex constant(R"(^\s*(static\s+|inline\s+)*constexpr\s+[\w:<>]+\s+\w+\s*=)");
        return std::regex_search(code.substr(from, end == std::string::npos ? std::string::npos : end - from),
                                 constant);
    };
    named = definesConstant(0);
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\n') {
            ++line;
            named = definesConstant(i + 1);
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
        const bool hex = number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
        if (!hex && !named && (number.find("e-") != std::string::npos || number.find("E-") != std::string::npos))
            out.push_back(std::to_string(line) + ": " + number);
        i = j - 1;
    }
    return out;
}

std::vector<std::string> BareTolerancesBelow(const fs::path& top, const std::string& folder,
                                             const std::vector<std::string>& allowed) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(top / folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            if (p.filename().string().starts_with('.') || fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string rel = fs::relative(p, top).generic_string();
        if (std::find(allowed.begin(), allowed.end(), rel) != allowed.end()) continue;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& hit : BareTolerances(text.str())) out.push_back(rel + ":" + hit);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace cvp::test
