#pragma once
// What the checks of tests/layering read of a source text: its code without comments and
// literals, the sources below a folder, and the lines that call a function.
#include <filesystem>
#include <string>
#include <vector>

namespace cvp::test {

bool IdChar(char c);
// The text with comments, string and character literals blanked (line breaks kept).
std::string CodeOnly(const std::string& s);

struct SourceText {
    std::string Path;  // from the top of the tree
    std::string Text;
};
// Every header and source below top/folder, build trees (folders holding CMakeCache.txt) and
// hidden folders left out, in the order of their paths.
std::vector<SourceText> SourcesBelow(const std::filesystem::path& top, const std::string& folder);

// The lines of the text that call the function of that name (through an object, a pointer or
// plainly); its declarations and definitions (a type or a qualifier before the name) are no calls.
std::vector<int> CallLines(const std::string& text, const std::string& name);

// The lines of the text that write the member of that name (reached with "." or "->"; a dotted
// name such as "GAttributes.Level" is its path): an assignment of any kind to it or to an element
// of it, ++ or -- on it, or a fill of it. Declarations and reads are no writes.
std::vector<int> WriteLines(const std::string& text, const std::string& member);

// The lines of the text that call the free function of that name (plainly or as cvp::name); calls
// through an object or a pointer, and declarations and definitions, are left out.
std::vector<int> FreeCallLines(const std::string& text, const std::string& name);

}  // namespace cvp::test
