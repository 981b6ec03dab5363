#pragma once
// The file-and-group tree as the files manager shows it, without Qt: a row for each node below
// the root, groups before files at every level (each kind in the order of the node's children)
// and a file's loaded references below it; how a row is emphasised, which rows may join a
// selection and take a drop, the check of a group name, and the rows' visibility switches.
#include <cstdint>
#include <string>
#include <vector>

namespace cvp {

class TFileNode;
class TPLFile;

class TFileRows {
public:
    struct TRow {
        TFileNode* Node = nullptr;
        int Parent = -1;        // the row above; -1 at the top
        bool ReadOnly = false;  // a reference below its file
    };
    void Build(TFileNode& root);
    // Every row, each before its children.
    const std::vector<TRow>& Rows() const { return FRows; }
    // -1 when the node has no row.
    int RowOf(const TFileNode* node) const;
    // Every file row, references too, on when it is `keep` and off otherwise; groups keep theirs.
    void ShowOnly(const TFileNode* keep);
    // Every row on; or every row but the groups off.
    void SetAllVisible(bool on);

private:
    void Add(TFileNode& node, int parent);
    std::vector<TRow> FRows;
};

enum class TFileEmphasis : std::uint8_t { None, ActiveFile, ActiveFileOwner };
// The active file's row is emphasised, and the groups holding it (marked ActiveFileOwner).
TFileEmphasis FileEmphasis(const TFileNode& node, const TPLFile* active);

// A group does not join a selection made with Ctrl or Shift.
bool CanJoinSelection(const TFileNode* node, bool ctrlOrShift);

// Dragged nodes go to the root (a null target) or to a group that is none of them and lies in
// none of them.
bool CanDropOn(const TFileNode* target, const std::vector<TFileNode*>& dragged);

enum class TGroupNameCheck : std::uint8_t { Ok, Empty, Taken };
// The name typed for a group below `under` (`start`: the name it had, empty for a new group):
// not empty and, unless unchanged, the name of no group anywhere below `under`.
TGroupNameCheck CheckGroupName(const TFileNode& under, const std::string& name, const std::string& start);

}  // namespace cvp
