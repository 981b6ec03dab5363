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

}  // namespace cvp::test
