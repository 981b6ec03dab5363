/*
 * Turns the flat level table into rows and carries edits of those rows back into the drawing.
 * Build splits the level names, merges equal prefixes into shared rows and lays the result out
 * depth first in FRows; the other methods address rows by their position there. Switch changes are
 * gathered in a list and passed to the document in one call, while names and descriptions are
 * written straight into the table. Rename and Delete leave the layout of FRows as it was, so Build
 * has to run again before the rows are read as current.
 */
#include "engine/app/document/LevelTree.h"

#include "engine/app/document/LevelDisplay.h"
#include "engine/app/document/PLFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <set>

namespace cvp {

// The result has at least one part, because the text after the last backslash is added even when
// empty; Build relies on this to find a leaf row. For example "A\\B" gives A and B, "A\" gives A
// and an empty part, and an empty name gives one empty part.
std::vector<std::string> LevelNameParts(const std::string& name) {
    const std::string s = name.substr(0, name.find('\0'));
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Works in two passes: the first merges the names into `made`, in the order the table introduces
// them, and the second copies that tree into FRows with each row before its children. Row numbers
// kept from an earlier Build mean nothing afterwards.
void TLevelTree::Build(TPLFile& file, const std::map<int, int>& counts) {
    FFile = &file;
    const TLevelsInfo& levels = file.LevelsInfo();
    FRows.clear();
    FExisting = 0;
    for (const TLevelInfo& l : levels.Levels) FExisting += l.Exist ? 1 : 0;

    // The rows in the order they are made, then laid out each before its children.
    std::vector<TRow> made;
    // Holds positions in `made`, not in FRows; the two numberings differ as soon as a later level
    // adds a row to an earlier group.
    std::vector<int> top;
    for (std::size_t i = 0; i < levels.Levels.size(); ++i) {
        const TLevelInfo& l = levels.Levels[i];
        if (!l.Exist) continue;
        const std::vector<std::string> parts = LevelNameParts(l.Name);
        const int n = static_cast<int>(parts.size());
        int parent = -1;
        for (int j = 0; j < n; ++j) {
            // This reference may point into `made`, which the push_back below can move, so the
            // child list is looked up afresh when the new row is linked in.
            const std::vector<int>& siblings = parent < 0 ? top : made[static_cast<std::size_t>(parent)].Children;
            const auto found = std::find_if(siblings.begin(), siblings.end(), [&](int r) {
                return made[static_cast<std::size_t>(r)].Name == parts[static_cast<std::size_t>(j)];
            });
            // An existing sibling of the same name is reused, which is how "A\L1" and "A\L2" come
            // to share one row A. The comparison is exact, so "a" and "A" make two rows.
            int row = found == siblings.end() ? -1 : *found;
            if (row < 0) {
                row = static_cast<int>(made.size());
                made.push_back({parts[static_cast<std::size_t>(j)], -1, parent, {}, true, 0, {}});
                (parent < 0 ? top : made[static_cast<std::size_t>(parent)].Children).push_back(row);
            }
            // For "A\B\L1" n is 3, so A gets 2, B gets 1 and L1 gets 0, the index of the flag in
            // ViewVisible. A level has eight flags; a row eight or more steps up has none and
            // counts as on.
            const int above = n - 1 - j;  // steps from the level up to this row
            made[static_cast<std::size_t>(row)].Visible =
                above < 8 ? l.ViewVisible[static_cast<std::size_t>(above)] : true;
            parent = row;
        }
        // The row may already exist as a group: after "A\B" a level named "A" gives the row A its
        // number, and the row keeps its children. A row can therefore be a level and have rows
        // below it.
        TRow& leaf = made[static_cast<std::size_t>(parent)];
        leaf.Number = l.Number;
        leaf.Description = l.Description;
    }
    // Maps a position in `made` to the row's final position in FRows.
    std::vector<int> index(made.size(), -1);
    std::function<void(int, int)> lay = [&](int r, int parent) {
        index[static_cast<std::size_t>(r)] = static_cast<int>(FRows.size());
        // A copy is taken because `made` must keep its child list for the loop below; the copy's
        // list is emptied and refilled with FRows positions.
        TRow row = made[static_cast<std::size_t>(r)];
        row.Parent = parent;
        row.Children.clear();
        if (row.Number >= 0)
            if (const auto c = counts.find(row.Number); c != counts.end()) row.Count = c->second;
        FRows.push_back(std::move(row));
        const int me = index[static_cast<std::size_t>(r)];
        for (int c : made[static_cast<std::size_t>(r)].Children) {
            // The child's position is the present size of FRows, since lay() appends the child
            // before anything else. The parent is reached by index each time, as the appends may
            // move the rows.
            FRows[static_cast<std::size_t>(me)].Children.push_back(static_cast<int>(FRows.size()));
            lay(c, me);
        }
    };
    for (int r : top) lay(r, -1);
}

std::vector<int> TLevelTree::TopRows() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Parent < 0) out.push_back(static_cast<int>(i));
    return out;
}

int TLevelTree::LevelRow(int number) const {
    for (std::size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Number >= 0 && FRows[i].Number == number) return static_cast<int>(i);
    return -1;
}

// Follows one name per step, each among the children of the row found before. An empty path gives
// -1, as no row is ever chosen.
int TLevelTree::RowAt(const std::vector<std::string>& path) const {
    int cur = -1;
    for (const std::string& p : path) {
        const std::vector<int> siblings = cur < 0 ? TopRows() : FRows[static_cast<std::size_t>(cur)].Children;
        const auto it = std::find_if(siblings.begin(), siblings.end(),
                                     [&](int r) { return FRows[static_cast<std::size_t>(r)].Name == p; });
        if (it == siblings.end()) return -1;
        cur = *it;
    }
    return cur;
}

// Built from the row upwards: "L1", then "B\L1", then "A\B\L1". A row outside the list gives an
// empty string.
std::string TLevelTree::Path(int row) const {
    std::string path;
    for (int r = row; r >= 0 && r < static_cast<int>(FRows.size()); r = FRows[static_cast<std::size_t>(r)].Parent)
        path = FRows[static_cast<std::size_t>(r)].Name + (path.empty() ? "" : "\\" + path);
    return path;
}

// The row must be a valid index, as it is not checked here. A level row that also has children
// adds its own elements to theirs.
int TLevelTree::SubtreeCount(int row) const {
    const TRow& r = FRows[static_cast<std::size_t>(row)];
    int n = r.Number >= 0 ? r.Count : 0;
    for (int c : r.Children) n += SubtreeCount(c);
    return n;
}

// IsGroup is also true for a row outside the list, so the index below is in range. The level's
// number serves as its position in the table, and the pointer holds only until the table's vector
// changes.
TLevelInfo* TLevelTree::Level(int row) {
    if (!FFile || IsGroup(row)) return nullptr;
    std::vector<TLevelInfo>& levels = FFile->LevelsInfo().Levels;
    const int n = FRows[static_cast<std::size_t>(row)].Number;
    return n < static_cast<int>(levels.size()) ? &levels[static_cast<std::size_t>(n)] : nullptr;
}

void TLevelTree::SetVisible(int row, bool on) {
    if (row < 0 || row >= static_cast<int>(FRows.size()) || !FFile) return;
    FRows[static_cast<std::size_t>(row)].Visible = on;
    // The switches are collected first and handed over in one call, so a group with many levels is
    // announced as one change.
    std::vector<TLevelSwitch> switches;
    if (IsGroup(row))
        WriteBackSwitches(row, switches);
    else
        switches.push_back({FRows[static_cast<std::size_t>(row)].Number, 0, on});
    FFile->SetLevelSwitches(switches);
}

void TLevelTree::SetAllVisible(bool on) {
    if (!FFile) return;
    for (TRow& r : FRows) r.Visible = on;
    std::vector<TLevelSwitch> switches;
    // Starting from the top rows reaches every level once, and each level receives its own flag
    // and those of its groups.
    for (int r : TopRows()) WriteBackSwitches(r, switches);
    FFile->SetLevelSwitches(switches);
}

// Only the levels at and below the row: a level elsewhere keeps its switches as the table holds
// them, even when another window changed them after the rows were read.
void TLevelTree::WriteBackSwitches(int row, std::vector<TLevelSwitch>& switches) const {
    const TRow& r = FRows[static_cast<std::size_t>(row)];
    if (!IsGroup(row)) {
        switches.push_back({r.Number, 0, r.Visible});
        // For "A\B\L1" the walk writes flag 1 from B and flag 2 from A. It stops after flag 7, the
        // last one a level holds.
        int k = 1;
        for (int p = r.Parent; p >= 0 && k < 8; p = FRows[static_cast<std::size_t>(p)].Parent, ++k)
            switches.push_back({r.Number, k, FRows[static_cast<std::size_t>(p)].Visible});
    }
    // This stands outside the test above because a level row may have children as well.
    for (int c : r.Children) WriteBackSwitches(c, switches);
}

// Gathers the new names in a map, checks them all, and writes only then, so a refusal leaves the
// table untouched.
std::optional<int> TLevelTree::Rename(int row, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(FRows.size()) || !FFile) return std::nullopt;
    auto& levels = FFile->LevelsInfo().Levels;
    const TRow& it = FRows[static_cast<std::size_t>(row)];
    // The new name of every level the rename touches.
    std::map<int, std::string> renamed;
    int focus = -1;
    // A level without rows below it takes the text as its whole name, groups included: "A\L1"
    // renamed to "B\L1" moves to group B.
    if (!IsGroup(row) && it.Children.empty()) {
        renamed[it.Number] = text;
        focus = it.Number;
    } else {
        // The level to look at is found by following first children down to a row that has none.
        int first = row;
        while (!FRows[static_cast<std::size_t>(first)].Children.empty())
            first = FRows[static_cast<std::size_t>(first)].Children.front();
        focus = FRows[static_cast<std::size_t>(first)].Number;
        // Carries the new path down the subtree: with A renamed to X, the level "A\B\L1" becomes
        // "X\B\L1".
        std::function<void(int, const std::string&)> rename = [&](int g, const std::string& prefix) {
            // Applies when the renamed row is itself a level with children: it takes the new path
            // as its own name, without a further part.
            if (!IsGroup(g) && g == row) renamed[FRows[static_cast<std::size_t>(g)].Number] = prefix;
            for (int c : FRows[static_cast<std::size_t>(g)].Children) {
                const std::string name = prefix + "\\" + FRows[static_cast<std::size_t>(c)].Name;
                if (!IsGroup(c)) renamed[FRows[static_cast<std::size_t>(c)].Number] = name;
                if (!FRows[static_cast<std::size_t>(c)].Children.empty()) rename(c, name);
            }
        };
        rename(row, text);
    }
    // Every resulting name against the levels that keep theirs (level 0 is not compared); the
    // renamed levels themselves take no part.
    std::vector<std::string> checked{text};
    // The text itself is already in the list, so a group cannot take the full name of a level
    // outside it either.
    for (const auto& [n, name] : renamed) checked.push_back(name);
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (!levels[i].Exist || renamed.count(static_cast<int>(i))) continue;
        const std::string other = utf8::Upper(levels[i].Name);
        for (const std::string& c : checked)
            if (utf8::Upper(c) == other) return std::nullopt;
    }
    for (const auto& [n, name] : renamed)
        if (n >= 0 && n < static_cast<int>(levels.size())) levels[static_cast<std::size_t>(n)].Name = name;
    return focus;
}

// Written to both the table and the row, so the rows stay current without another Build.
bool TLevelTree::SetDescription(int row, const std::string& text) {
    TLevelInfo* l = Level(row);
    if (!l) return false;
    l->Description = text;
    FRows[static_cast<std::size_t>(row)].Description = text;
    return true;
}

bool TLevelTree::MakeActive(int row) {
    return FFile && !IsGroup(row) && FFile->SetActiveLevel(FRows[static_cast<std::size_t>(row)].Number);
}

TLevelTree::TDeletion TLevelTree::Delete(std::vector<int> rows, const std::function<bool(int)>& deleteLevel) {
    std::erase_if(rows, [&](int r) { return r < 0 || r >= static_cast<int>(FRows.size()); });
    // Sorting puts parents before their children, since FRows is laid out that way, and brings
    // duplicates together for unique to drop.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // All chosen rows are counted before anything is deleted. A row chosen together with its group
    // is counted twice, which does not matter because only zero or more than zero is asked.
    int count = 0;
    for (int r : rows) count += SubtreeCount(r);
    if (count > 0) return TDeletion::Refused;
    bool deleted = false;
    const std::set<int> chosen(rows.begin(), rows.end());
    // Goes from the last row to the first. A row with a chosen row above it is skipped, as
    // DeleteRow takes it along with that one.
    for (auto i = rows.size(); i-- > 0;) {
        bool inside = false;
        for (int p = FRows[static_cast<std::size_t>(rows[i])].Parent; p >= 0 && !inside;
             p = FRows[static_cast<std::size_t>(p)].Parent)
            inside = chosen.count(p) > 0;
        if (!inside) DeleteRow(rows[i], deleteLevel, deleted);
    }
    return deleted ? TDeletion::Deleted : TDeletion::NothingDeleted;
}

void TLevelTree::DeleteRow(int row, const std::function<bool(int)>& deleteLevel, bool& deleted) {
    TRow& r = FRows[static_cast<std::size_t>(row)];
    // A copy, because each child deleted below erases itself from this row's own list.
    const std::vector<int> children = r.Children;
    for (auto i = children.size(); i-- > 0;) DeleteRow(children[i], deleteLevel, deleted);
    // A child that stayed keeps this row too, and through it every group above.
    if (!FRows[static_cast<std::size_t>(row)].Children.empty()) return;
    if (!IsGroup(row)) {
        // When the callback declines, the row stays linked to its parent, so the parent is not
        // treated as emptied.
        if (!deleteLevel(FRows[static_cast<std::size_t>(row)].Number)) return;
        deleted = true;
    }
    // The row leaves its parent, so that a group emptied this way goes too.
    const int parent = FRows[static_cast<std::size_t>(row)].Parent;
    // The row is only unlinked, not erased from FRows; the indices the callers still hold stay
    // valid until the next Build.
    if (parent >= 0) std::erase(FRows[static_cast<std::size_t>(parent)].Children, row);
}

}  // namespace cvp
