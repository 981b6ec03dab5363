#pragma once
// The levels of a drawing as a tree by the parts of their names ("A\B\L1" is the level row L1 in
// group B in group A): what the levels manager shows, without Qt. Built from the drawing's level
// table, it switches levels and groups on and off, renames a level or a group (refused when a name
// clashes with another level's), deletes rows with their levels, and sets a level's description
// and the active level; every change goes straight into the drawing: the switches and the active
// level through the drawing's own operations, which announce them.
#include "engine/app/document/LevelDisplay.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TPLFile;

// The parts of a level name cut at each backslash: empty parts are dropped, except that the text
// after the last backslash is always the last part; a NUL ends the name.
std::vector<std::string> LevelNameParts(const std::string& name);

class TLevelTree {
public:
    struct TRow {
        std::string Name;           // this part of the level names
        int Number = -1;            // the level of a level row; -1 on a group row
        int Parent = -1;            // the row above; -1 at the top
        std::vector<int> Children;  // in the order of the level table
        bool Visible = true;        // the row's switch
        int Count = 0;              // the elements on a level row's level
        std::string Description;    // a level row's
    };
    enum class TDeletion : std::uint8_t { Refused, NothingDeleted, Deleted };

    // The rows of the drawing's existing levels. A group row takes its switch from the level flags
    // of the levels below it (ViewVisible[k] for the group k steps above the level; the last level
    // read wins). `counts` holds the elements per level number.
    void Build(TPLFile& file, const std::map<int, int>& counts = {});

    // Every row, each before its children; row indices are positions in this list.
    const std::vector<TRow>& Rows() const { return FRows; }
    std::vector<int> TopRows() const;
    int ExistingLevels() const { return FExisting; }
    bool IsGroup(int row) const { return row < 0 || row >= static_cast<int>(FRows.size()) || FRows[row].Number < 0; }
    // The row of the level of that number; -1 when it has none.
    int LevelRow(int number) const;
    // The row at the path of names from the top ("A", "B", "L1"); -1 when there is none.
    int RowAt(const std::vector<std::string>& path) const;
    // The names from the top joined by backslashes.
    std::string Path(int row) const;
    // The elements on the levels of the row and of every row below it.
    int SubtreeCount(int row) const;

    // A level row's switch is the level's own flag (ViewVisible[0]); a group row's switch is
    // written into the flags of every level below it (TPLFile::SetLevelSwitches).
    void SetVisible(int row, bool on);
    void SetAllVisible(bool on);
    // The new name of a level row, or the new path of a group whose levels follow it. Every
    // resulting name is compared, case-insensitively, with the levels that keep theirs (level 0
    // aside): on a clash nothing changes and the answer is empty. Otherwise the number of the level
    // to look at after the rename (the row's own, or a group's first level). Rebuild afterwards.
    std::optional<int> Rename(int row, const std::string& text);
    // False on a group row.
    bool SetDescription(int row, const std::string& text);
    // A level row's level made the drawing's active level; false on a group row.
    bool MakeActive(int row);
    // Deletes the rows (a row inside another chosen row goes with it), children first: a level
    // row goes when `deleteLevel(number)` deletes its level, a row that keeps a child stays.
    // Refused, deleting nothing, when a chosen row's levels hold elements. Rebuild afterwards.
    TDeletion Delete(std::vector<int> rows, const std::function<bool(int number)>& deleteLevel);

private:
    void WriteBackSwitches(int row, std::vector<TLevelSwitch>& switches) const;
    void DeleteRow(int row, const std::function<bool(int)>& deleteLevel, bool& deleted);
    TLevelInfo* Level(int row);

    TPLFile* FFile = nullptr;
    std::vector<TRow> FRows;
    int FExisting = 0;
};

}  // namespace cvp
