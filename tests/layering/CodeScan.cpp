/*
 * Finds writes to members and calls of functions in C++ sources by looking at characters, without
 * parsing the language. SourcesBelow gathers the files; the three line finders each pass a text
 * through CodeOnly, look for whole words in the result and judge each place by what stands before
 * and after it. CodeOnly keeps every character position, so a place in the blanked code gives the
 * line number of the original text.
 */
#include "layering/CodeScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cvp::test {

namespace fs = std::filesystem;

// The cast is needed because isalnum is undefined for negative values, which a plain char can have
// for non-ASCII bytes.
bool IdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Walks the text once as a state machine and overwrites comments and literals, quotes included,
// with blanks. The result has the same length and the same line breaks as the input.
std::string CodeOnly(const std::string& s) {
    std::string out = s;
    enum { Code, Line, Block, Str, Chr, Raw } state = Code;
    std::string rawEnd;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // At the last character the look-ahead is a null character, which matches none of the
        // tests below.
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
                    // Without a parenthesis this opens no raw string: the R stays as code and the
                    // scan goes on with the next character.
                    if (open == std::string::npos) break;
                    // The delimiter stands between the quote and the parenthesis: R"ab( is closed
                    // by )ab" and by nothing shorter.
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
                    // The escaped character is skipped together with its backslash, so \" does not
                    // end the string; the test covers a backslash at the very end of the text.
                    if (i + 1 < s.size()) blank(++i);
                } else if ((state == Str && c == '"') || (state == Chr && c == '\'')) {
                    state = Code;
                }
                break;
            case Raw:
                if (s.compare(i, rawEnd.size(), rawEnd) == 0) {
                    for (std::size_t k = i; k < i + rawEnd.size(); ++k) blank(k);
                    // Stops on the last character of the closing mark, since the loop adds one
                    // more.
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

std::vector<SourceText> SourcesBelow(const fs::path& top, const std::string& folder) {
    std::vector<SourceText> out;
    for (auto it = fs::recursive_directory_iterator(top / folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            // Hidden folders and CMake build trees are not entered, which keeps generated sources
            // out of the scan.
            if (p.filename().string().starts_with('.') || fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        // The path is relative to top and has forward slashes on each platform, so callers can
        // compare it with names such as "engine/app/document/PLFile.cpp".
        out.push_back({fs::relative(p, top).generic_string(), text.str()});
    }
    // Directory iteration has no fixed order; sorting makes the reports repeatable.
    std::sort(out.begin(), out.end(), [](const SourceText& a, const SourceText& b) { return a.Path < b.Path; });
    return out;
}

namespace {

// The places where the word stands whole (no identifier character joins it on either side).
std::vector<std::size_t> WholeWords(const std::string& code, const std::string& word) {
    std::vector<std::size_t> out;
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + word.size())) {
        const std::size_t end = at + word.size();
        // A search for "Size" passes over "FSize" and "Size2".
        if ((at > 0 && IdChar(code[at - 1])) || (end < code.size() && IdChar(code[end]))) continue;
        out.push_back(at);
    }
    return out;
}

// Where the code before at ends, and where the code from at on begins: blanks skipped.
std::size_t BlanksBefore(const std::string& code, std::size_t at) {
    while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
    return at;
}
std::size_t BlanksAfter(const std::string& code, std::size_t at) {
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
    return at;
}

int LineOf(const std::string& code, std::size_t at) {
    return static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

}  // namespace

// Looks to the left of each whole word for the object and a prefix ++ or --, and to the right for
// an index and then an operator. A line with two writes appears twice in the result.
std::vector<int> WriteLines(const std::string& text, const std::string& member) {
    const std::string code = CodeOnly(text);
    const auto starts = [&](std::size_t k, const char* s) { return code.compare(k, std::strlen(s), s) == 0; };
    std::vector<int> out;
    for (const std::size_t at : WholeWords(code, member)) {
        const std::size_t end = at + member.size();
        // A member, reached through an object: a declaration has none before it.
        const std::size_t b = BlanksBefore(code, at);
        const bool reached = b > 0 && (code[b - 1] == '.' || (b >= 2 && code.compare(b - 2, 2, "->") == 0));
        // A name with a dot, such as "Pos.X", already contains its object and needs none before
        // it.
        if (!reached && member.find('.') == std::string::npos) continue;
        // The object the member is reached through, and what stands before it.
        std::size_t o = b;
        // Walks left over the chain of names: in "++a.b->c" it goes from c over "->", b, "." and
        // a, and stops behind the "++".
        while (o > 0) {
            if (code[o - 1] == '.')
                --o;
            else if (o >= 2 && code.compare(o - 2, 2, "->") == 0)
                o -= 2;
            else
                break;
            while (o > 0 && IdChar(code[o - 1])) --o;
        }
        if (member.find('.') != std::string::npos)
            while (o > 0 && IdChar(code[o - 1])) --o;
        o = BlanksBefore(code, o);
        const bool before = o >= 2 && (code.compare(o - 2, 2, "++") == 0 || code.compare(o - 2, 2, "--") == 0);
        std::size_t k = BlanksAfter(code, end);
        // An element of it.
        while (k < code.size() && code[k] == '[') {
            // The depth makes "x[a[i]]" end at the outer bracket; the loop around it takes further
            // indexes, as in "m[i][j]".
            int depth = 0;
            for (; k < code.size(); ++k) {
                if (code[k] == '[') ++depth;
                if (code[k] == ']' && --depth == 0) break;
            }
            k = BlanksAfter(code, k + 1);
        }
        bool write = before || starts(k, "++") || starts(k, "--");
        if (!write && k < code.size()) {
            // "a.x = 1" is a write, "a.x == 1" a comparison.
            if (code[k] == '=') write = k + 1 >= code.size() || code[k + 1] != '=';
            for (const char* op : {"+=", "-=", "*=", "/=", "|=", "&=", "^=", "%=", "<<=", ">>="})
                if (starts(k, op)) write = true;
            if (code[k] == '.') {
                // Calls whose names begin with fill or swap change the member as a whole and count
                // as writes.
                const std::size_t f = BlanksAfter(code, k + 1);
                if (starts(f, "fill") || starts(f, "swap")) write = true;
            }
        }
        // Reports the line of the name, even if the operator stands on a later one.
        if (write) out.push_back(LineOf(code, at));
    }
    return out;
}

namespace {

// Where `name` stands as a whole word before a "(": its place and where the code before it ends
// (blanks skipped).
struct TCallSite {
    std::size_t At;
    std::size_t Before;
};
std::vector<TCallSite> CallSites(const std::string& code, const std::string& name) {
    std::vector<TCallSite> out;
    for (const std::size_t at : WholeWords(code, name)) {
        // Blanks may stand between the name and the parenthesis, so "f (n)" is found too.
        const std::size_t k = BlanksAfter(code, at + name.size());
        if (k >= code.size() || code[k] != '(') continue;
        out.push_back({at, BlanksBefore(code, at)});
    }
    return out;
}

// A type, a reference or a pointer before the name makes it a declaration; "return name(" calls it.
bool Declared(const std::string& code, std::size_t b) {
    if (b == 0 || !(IdChar(code[b - 1]) || code[b - 1] == '>' || code[b - 1] == '&' || code[b - 1] == '*'))
        return false;
    // Takes the word that ends at b. In "int name(" it is "int", so this is a declaration. After
    // ">", "&" or "*" it is empty, which also differs from "return".
    std::size_t w = b;
    while (w > 0 && IdChar(code[w - 1])) --w;
    return code.compare(w, b - w, "return") != 0;
}

}  // namespace

// Leaves out calls through an object and names under a foreign qualifier, as well as declarations.
std::vector<int> FreeCallLines(const std::string& text, const std::string& name) {
    const std::string code = CodeOnly(text);
    std::vector<int> out;
    for (const auto& [at, b] : CallSites(code, name)) {
        if (b > 0 && code[b - 1] == '.') continue;
        if (b >= 2 && code.compare(b - 2, 2, "->") == 0) continue;
        // The five characters before the name must be "cvp::", and the one before them must not
        // continue an identifier, so "mycvp::name(" is refused.
        if (b >= 2 && code.compare(b - 2, 2, "::") == 0) {
            // cvp::name( is the free function; another qualifier names a member.
            if (b < 5 || code.compare(b - 5, 5, "cvp::") != 0 || (b > 5 && IdChar(code[b - 6]))) continue;
        } else if (!(b >= 2 && code.compare(b - 2, 2, "&&") == 0) && Declared(code, b)) {
            // "int name(" ends here. "ok && name(" does not: the double ampersand is read as the
            // logical operator, although Declared would take its last character for a reference.
            continue;
        }
        out.push_back(LineOf(code, at));
    }
    return out;
}

// Unlike FreeCallLines, it counts calls through "." and "->", and it drops every qualified name,
// "cvp::" included.
std::vector<int> CallLines(const std::string& text, const std::string& name) {
    const std::string code = CodeOnly(text);
    std::vector<int> out;
    for (const auto& [at, b] : CallSites(code, name)) {
        // What stands before the name: a qualifier or a type makes it a declaration.
        if (b >= 2 && code.compare(b - 2, 2, "::") == 0) continue;
        // Tested first because "->" ends in ">", which Declared would take for the end of a
        // template type.
        const bool arrow = b >= 2 && code.compare(b - 2, 2, "->") == 0;
        if (!arrow && Declared(code, b)) continue;
        out.push_back(LineOf(code, at));
    }
    return out;
}

}  // namespace cvp::test
