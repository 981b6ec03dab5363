#pragma once
// The include scan of the layering test: the table of allowed includes between folders
// (read from docs/architecture.md), the #include lines of the tree, the library table
// the build writes, and the checks of the one against the others. Every check returns
// its violations as lines "file:line includes ... (why)".
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cvp::test {

// Folder -> the folders it may include directly. What those may include is allowed too.
struct LayerTable {
    std::map<std::string, std::set<std::string>> Direct;
};

struct Include {
    int Line = 0;
    std::string Text;    // as written between the quotes or brackets
    bool Angle = false;  // <...>
};

struct SourceFile {
    std::string Path;  // from the top of the tree
    std::vector<Include> Includes;
};

// A static library of the build: its folder, its sources and what it links directly.
struct Library {
    std::string Name;
    std::string Folder;
    std::set<std::string> Sources;  // from the top of the tree
    std::vector<std::string> Links;
};

// The rows "| `folder` | `below`, `below` |" of the table under the heading
// "Allowed includes"; empty when there is none.
LayerTable ReadLayerTable(const std::filesystem::path& markdown);
// The folder of the table that holds a path: the longest matching row; a test under
// tests/<folder>/ belongs to <folder> unless the table names its tests folder. Empty when
// no row holds it.
std::string FolderOf(const LayerTable& table, const std::string& path);
// Every folder the row may include: its own, its direct rows and theirs.
std::set<std::string> Allowed(const LayerTable& table, const std::string& folder);
// Cycles of the table, one line each.
std::vector<std::string> LayerCycles(const LayerTable& table);

// Every header and source below top, build trees (folders holding CMakeCache.txt) and
// hidden folders left out.
std::vector<SourceFile> ScanTree(const std::filesystem::path& top);
// The file a quoted include names, from the top of the tree: beside the including file,
// from the top, or from tests/; empty when it is not in the tree.
std::string Resolve(const std::filesystem::path& top, const std::string& from, const std::string& text);

// Includes of a folder outside what the table allows, and quoted includes of files that
// are not in the tree (generated .moc files aside).
std::vector<std::string> IncludeViolations(const LayerTable& table, const std::filesystem::path& top,
                                           const std::vector<SourceFile>& files);

// Lines "name<TAB>source folder<TAB>sources;...<TAB>links;..." as CvpHelpers.cmake writes them.
std::vector<Library> ReadLibraryTable(const std::filesystem::path& file, const std::filesystem::path& top);
// The names a library links, directly or through the libraries of ours it links (its own name too).
std::set<std::string> LinkClosure(const std::vector<Library>& libraries, const std::string& name);
// Includes of a library's files from another library that it does not link (directly or
// through what it links), and outside headers (Qt, JSON, HTTP, curl, SQLite, OpenGL)
// in a library that does not link their package.
std::vector<std::string> LinkViolations(const std::vector<Library>& libraries, const std::filesystem::path& top,
                                        const std::vector<SourceFile>& files);

}  // namespace cvp::test
