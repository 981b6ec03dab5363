/*
 * Turns a markdown table of folders, the tree's #include lines and the build's library table into
 * lists of violations. The records of ScanTree feed both checks: IncludeViolations maps a file and
 * its include target to folders and asks Allowed, while LinkViolations maps them to libraries and
 * asks LinkClosure. Both get the target from Resolve. Files, sources and folders are matched as
 * plain strings, so every path must be relative to the same top and use forward slashes. A table
 * file that cannot be opened gives an empty table, not an error.
 */
#include "layering/IncludeScan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace cvp::test {

namespace fs = std::filesystem;

namespace {

// Blank text gives an empty string; without the early return, substr would throw on npos.
// Stripping "\r" lets files with CRLF line ends read like the others.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The names between backticks in a table cell.
std::vector<std::string> Quoted(const std::string& cell) {
    std::vector<std::string> out;
    // The search resumes behind the closing backtick, so that one is not taken for the next
    // opening: "`a`, `b`" gives a and b. An unclosed backtick ends the list and keeps the names
    // before it.
    for (std::size_t b = cell.find('`'); b != std::string::npos; b = cell.find('`', b)) {
        const std::size_t e = cell.find('`', b + 1);
        if (e == std::string::npos) break;
        out.push_back(cell.substr(b + 1, e - b - 1));
        b = e + 1;
    }
    return out;
}

// Empty items are dropped, so "a;;b" gives a and b, and an empty string gives no items.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep))
        if (!item.empty()) out.push_back(item);
    return out;
}

// Starting rfind at 0 tests the first position only, instead of searching the whole string.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool IsSourceName(const fs::path& p) {
    static const std::set<std::string> exts = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl"};
    return exts.count(p.extension().string()) > 0;
}

std::string Where(const SourceFile& f, const Include& i) { return f.Path + ":" + std::to_string(i.Line); }

// The top-level folders of the tree, so that <engine/...> counts as an include of ours.
bool OwnTopFolder(const fs::path& top, const std::string& text) {
    // <vector> has no slash and counts as an outside header. A folder name we share with a system
    // include path is not enough: the named file must exist below top too.
    const std::size_t slash = text.find('/');
    return slash != std::string::npos && fs::is_directory(top / text.substr(0, slash)) && fs::exists(top / text);
}

}  // namespace

LayerTable ReadLayerTable(const fs::path& markdown) {
    LayerTable t;
    std::ifstream in(markdown);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (StartsWith(line, "#")) {
            // A heading of any depth decides anew, so a subheading without the phrase ends the
            // section as well.
            inSection = line.find("Allowed includes") != std::string::npos;
            continue;
        }
        if (!inSection || !StartsWith(Trim(line), "|")) continue;
        std::vector<std::string> cells;
        std::string cell;
        // The leading bar is dropped so that cells[0] is the folder, not the empty text before the
        // bar: "| `mid` | `low` |" gives two cells, " `mid` " and " `low` ".
        std::istringstream row(Trim(line).substr(1));
        while (std::getline(row, cell, '|')) cells.push_back(cell);
        if (cells.size() < 2) continue;
        const std::vector<std::string> folder = Quoted(cells[0]);
        if (folder.size() != 1) continue;  // the header and separator rows
        // The row is created even if the second cell names nothing, so FolderOf still knows a
        // folder that may include no other. Repeated rows for one folder are merged.
        std::set<std::string>& below = t.Direct[folder[0]];
        for (const std::string& b : Quoted(cells[1])) below.insert(b);
    }
    return t;
}

std::string FolderOf(const LayerTable& table, const std::string& path) {
    // The added slash keeps a row "engine/app" from claiming "engine/application/X.h". Of nested
    // rows such as "engine" and "engine/app", the longer wins.
    auto longest = [&](const std::string& p) {
        std::string best;
        for (const auto& [folder, below] : table.Direct)
            if (StartsWith(p, folder + "/") && folder.size() > best.size()) best = folder;
        return best;
    };
    // The full path goes first, so a row such as "tests/support" wins over the mirrored folder.
    // Only then is the prefix cut: "tests/mid/B.cpp" is looked up as "mid/B.cpp".
    std::string f = longest(path);
    // tests/ and fuzz/ mirror the tree: their files belong to the folder they test.
    if (f.empty() && StartsWith(path, "tests/")) f = longest(path.substr(6));
    if (f.empty() && StartsWith(path, "fuzz/")) f = longest(path.substr(5));
    return f;
}

std::set<std::string> Allowed(const LayerTable& table, const std::string& folder) {
    std::set<std::string> out;
    std::vector<std::string> todo = {folder};
    while (!todo.empty()) {
        const std::string f = todo.back();
        todo.pop_back();
        // The insert also marks the folder as visited, so the walk ends on a cyclic table too;
        // LayerCycles relies on this.
        if (!out.insert(f).second) continue;
        if (auto it = table.Direct.find(f); it != table.Direct.end())
            for (const std::string& b : it->second) todo.push_back(b);
    }
    return out;
}

// A direct entry folder -> b lies on a cycle exactly when folder can be reached from b. Each such
// entry gives its own line, so a cycle of three folders gives three, and a row that lists itself
// is reported too.
std::vector<std::string> LayerCycles(const LayerTable& table) {
    std::vector<std::string> out;
    for (const auto& [folder, below] : table.Direct)
        for (const std::string& b : below)
            if (Allowed(table, b).count(folder)) out.push_back(folder + " -> " + b + " leads back to " + folder);
    return out;
}

std::vector<SourceFile> ScanTree(const fs::path& top) {
    std::vector<SourceFile> files;
    // The iterator does not yield top itself, so top is scanned even if it holds a CMakeCache.txt.
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            if (p.filename().string().starts_with('.') || fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !IsSourceName(p)) continue;
        SourceFile f;
        f.Path = fs::relative(p, top).generic_string();
        std::ifstream in(p);
        std::string line;
        bool inComment = false;
        // The count advances on every continue as well, so n stays the real line number for the
        // reports.
        for (int n = 1; std::getline(in, line); ++n) {
            std::string s = Trim(line);
            if (inComment) {
                const std::size_t e = s.find("*/");
                if (e == std::string::npos) continue;
                inComment = false;
                s = Trim(s.substr(e + 2));
            }
            if (StartsWith(s, "/*") && s.find("*/") == std::string::npos) {
                inComment = true;
                continue;
            }
            // The hash must be the first character after trimming, which drops "// #include"
            // lines. Conditions are not evaluated, so includes in both branches of an #if are
            // recorded.
            if (!StartsWith(s, "#")) continue;
            s = Trim(s.substr(1));
            if (!StartsWith(s, "include")) continue;
            s = Trim(s.substr(7));
            // An include through a macro has neither quote nor bracket and is skipped.
            if (s.size() < 2 || (s[0] != '"' && s[0] != '<')) continue;
            const char close = s[0] == '"' ? '"' : '>';
            const std::size_t e = s.find(close, 1);
            if (e == std::string::npos) continue;
            f.Includes.push_back({n, s.substr(1, e - 1), s[0] == '<'});
        }
        // Files without includes are kept too, because the test of source folders goes through
        // this list.
        files.push_back(std::move(f));
    }
    // Directory iteration has no set order; sorting keeps the reports stable.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.Path < b.Path; });
    return files;
}

std::string Resolve(const fs::path& top, const std::string& from, const std::string& text) {
    // The first base that has the file wins, so a file beside the including one hides a file of
    // the same name further up.
    for (const fs::path& base : {(top / from).parent_path(), top, top / "tests"}) {
        const fs::path p = (base / text).lexically_normal();
        if (fs::is_regular_file(p)) return fs::relative(p, top).generic_string();
    }
    return {};
}

std::vector<std::string> IncludeViolations(const LayerTable& table, const fs::path& top,
                                           const std::vector<SourceFile>& files) {
    std::vector<std::string> out;
    for (const SourceFile& f : files) {
        const std::string from = FolderOf(table, f.Path);
        if (from.empty()) continue;  // reported by the folder check
        // A copy, since the helper folder may be added for this file alone.
        std::set<std::string> allowed = Allowed(table, from);
        // The tests of a folder may use the shared test helpers besides what the folder may.
        if (StartsWith(f.Path, "tests/") && !StartsWith(from, "tests/")) allowed.insert("tests/support");
        for (const Include& i : f.Includes) {
            // Angle includes of our own tree go through the same check as quoted ones.
            if (i.Angle && !OwnTopFolder(top, i.Text)) continue;
            const std::string target = Resolve(top, f.Path, i.Text);
            if (target.empty()) {
                if (!i.Text.ends_with(".moc"))
                    out.push_back(Where(f, i) + " includes \"" + i.Text + "\", which is not in the tree");
                continue;
            }
            const std::string to = FolderOf(table, target);
            if (to.empty() || allowed.count(to)) continue;
            out.push_back(Where(f, i) + " includes " + target + " (" + from + " may not include " + to + ")");
        }
    }
    return out;
}

std::vector<Library> ReadLibraryTable(const fs::path& file, const fs::path& top) {
    std::vector<Library> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::string col;
        std::istringstream row(line);
        while (std::getline(row, col, '\t')) cols.push_back(col);
        if (cols.size() < 2) continue;
        // getline yields no column after a trailing tab, so a library without sources or links has
        // fewer than four; the padding makes cols[2] and cols[3] valid.
        cols.resize(4);
        Library lib;
        lib.Name = cols[0];
        const fs::path dir = cols[1];
        lib.Folder = fs::relative(dir, top).generic_string();
        for (const std::string& s : Split(cols[2], ';')) {
            const fs::path p = fs::path(s).is_absolute() ? fs::path(s) : dir / s;
            const std::string rel = fs::relative(p.lexically_normal(), top).generic_string();
            // A relative path that starts with ".." lies outside top, where no scanned file can
            // match it.
            if (!StartsWith(rel, "..")) lib.Sources.insert(rel);
        }
        for (const std::string& l : Split(cols[3], ';'))
            if (!StartsWith(l, "::@")) lib.Links.push_back(l);  // CMake's directory markers
        out.push_back(std::move(lib));
    }
    return out;
}

std::set<std::string> LinkClosure(const std::vector<Library>& libraries, const std::string& name) {
    std::map<std::string, const Library*> byName;
    for (const Library& l : libraries) byName[l.Name] = &l;
    // The name is in the result even if no library has it, so a result of size one means an
    // unknown library or one without links.
    std::set<std::string> out = {name};
    std::vector<std::string> todo = {name};
    while (!todo.empty()) {
        const auto it = byName.find(todo.back());
        todo.pop_back();
        // Outside names such as "Qt6::Core" stay in the result but have no links to follow.
        if (it == byName.end()) continue;
        for (const std::string& d : it->second->Links)
            if (out.insert(d).second) todo.push_back(d);
    }
    return out;
}

std::vector<std::string> LinkViolations(const std::vector<Library>& libraries, const fs::path& top,
                                        const std::vector<SourceFile>& files) {
    std::map<std::string, const Library*> byName;
    for (const Library& l : libraries) byName[l.Name] = &l;

    // The libraries a file belongs to: the one that compiles it, the one that compiles the
    // source of the same name beside a header, or else every library of its folder.
    auto owners = [&](const std::string& path) {
        std::set<const Library*> out;
        const fs::path p(path);
        // For "a/B.h" the loop looks for a/B.h itself, a/B.cpp and a/B.cc among the sources.
        const std::string twin = (p.parent_path() / p.stem()).generic_string();
        for (const Library& l : libraries)
            for (const char* ext : {"", ".cpp", ".cc"})
                if (l.Sources.count(ext[0] ? twin + ext : path)) out.insert(&l);
        if (out.empty())
            for (const Library& l : libraries)
                if (l.Folder == p.parent_path().generic_string()) out.insert(&l);
        return out;
    };
    // Everything a library links, through the libraries of ours that it links.
    std::map<const Library*, std::set<std::string>> closure;
    // Computed once per library. References into a std::map survive later inserts, so the returned
    // set stays valid.
    auto links = [&](const Library* l) -> const std::set<std::string>& {
        auto it = closure.find(l);
        if (it == closure.end()) it = closure.emplace(l, LinkClosure(libraries, l->Name)).first;
        return it->second;
    };
    // Outside headers and the link name that brings each in.
    struct Package {
        std::function<bool(const std::string&)> Matches;
        // Compared as a prefix, so any link starting with "Qt6::" satisfies a Qt header, whichever
        // module it comes from.
        std::string LinkPrefix;
    };
    const std::vector<Package> packages = {
        {[](const std::string& s) { return s.size() > 1 && s[0] == 'Q' && std::isupper(s[1]); }, "Qt6::"},
        {[](const std::string& s) { return StartsWith(s, "nlohmann/"); }, "nlohmann_json"},
        {[](const std::string& s) { return s == "httplib.h"; }, "PkgConfig::HTTPLIB"},
        {[](const std::string& s) { return StartsWith(s, "curl/"); }, "CURL::"},
        {[](const std::string& s) { return s == "sqlite3.h"; }, "SQLite::"},
        {[](const std::string& s) { return StartsWith(s, "GL/"); }, "OpenGL::"},
    };

    std::vector<std::string> out;
    for (const SourceFile& f : files) {
        const std::set<const Library*> mine = owners(f.Path);
        if (mine.size() != 1) continue;  // not compiled into one library
        const Library* lib = *mine.begin();
        const std::set<std::string>& linked = links(lib);
        for (const Include& i : f.Includes) {
            if (i.Angle && !OwnTopFolder(top, i.Text)) {
                for (const Package& pkg : packages) {
                    if (!pkg.Matches(i.Text)) continue;
                    const bool has = std::any_of(linked.begin(), linked.end(),
                                                 [&](const std::string& l) { return StartsWith(l, pkg.LinkPrefix); });
                    if (!has)
                        out.push_back(Where(f, i) + " includes <" + i.Text + "> but " + lib->Name + " links no " +
                                      pkg.LinkPrefix);
                }
                continue;
            }
            const std::string target = Resolve(top, f.Path, i.Text);
            if (target.empty()) continue;
            const std::set<const Library*> theirs = owners(target);
            // A target without an owner, or one that this library owns too, needs no link.
            if (theirs.empty() || theirs.count(lib)) continue;
            // If several libraries share the target's folder, linking one of them is enough.
            const bool ok =
                std::any_of(theirs.begin(), theirs.end(), [&](const Library* l) { return linked.count(l->Name) > 0; });
            if (!ok)
                out.push_back(Where(f, i) + " includes " + target + " of " + (*theirs.begin())->Name + ", which " +
                              lib->Name + " does not link");
        }
    }
    return out;
}

}  // namespace cvp::test
