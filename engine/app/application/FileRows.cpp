/*
 * Flattens the file tree into a list of rows and decides how rows behave in it. Build fills the
 * list through the recursive Add, and the visibility switches then write through the rows into the
 * nodes themselves. Rows hold plain node pointers, so the list must be built again after nodes are
 * added or removed.
 */
#include "engine/app/application/FileRows.h"

#include "engine/app/application/FileNode.h"
#include "engine/app/document/PLFile.h"

#include <algorithm>

namespace cvp {

void TFileRows::Build(TFileNode& root) {
    FRows.clear();
    Add(root, -1);
}

void TFileRows::Add(TFileNode& node, int parent) {
    // Two passes put groups first. With children file F and group G holding file H, the rows are G
    // (parent -1), H (parent 0), F (parent -1).
    for (int pass = 0; pass < 2; ++pass)
        for (std::int32_t i = 0; i < node.Count(); ++i) {
            TFileNode* c = node.GetItem(i);
            if (c->IsGroup != (pass == 0)) continue;
            // Taken before the push, this is the index the new row will get; an index stays valid
            // as the vector grows, where a pointer to the row would not.
            const int row = static_cast<int>(FRows.size());
            FRows.push_back({c, parent, false});
            if (c->IsGroup) {
                Add(*c, row);
            } else {
                for (std::int32_t k = 0; k < c->Count(); ++k) FRows.push_back({c->GetItem(k), row, true});
            }
        }
}

int TFileRows::RowOf(const TFileNode* node) const {
    for (std::size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Node == node) return static_cast<int>(i);
    return -1;
}

void TFileRows::ShowOnly(const TFileNode* keep) {
    // A null keep matches no row and so turns every file off.
    for (const TRow& r : FRows)
        if (!r.Node->IsGroup) r.Node->Visible = r.Node == keep;
}

void TFileRows::SetAllVisible(bool on) {
    for (const TRow& r : FRows)
        if (on || !r.Node->IsGroup) r.Node->Visible = on;
}

TFileEmphasis FileEmphasis(const TFileNode& node, const TPLFile* active) {
    // Documents are compared by id, not by address.
    if (!node.IsGroup && node.FileRef && active && node.FileRef->FileId() == active->FileId())
        return TFileEmphasis::ActiveFile;
    if (node.IsGroup && node.ActiveFileOwner) return TFileEmphasis::ActiveFileOwner;
    return TFileEmphasis::None;
}

bool CanJoinSelection(const TFileNode* node, bool ctrlOrShift) { return !(node && node->IsGroup && ctrlOrShift); }

bool CanDropOn(const TFileNode* target, const std::vector<TFileNode*>& dragged) {
    if (!target) return true;
    if (!target->IsGroup) return false;
    // Climbing from the target to the root catches both the target itself and any group around it:
    // dragging A onto B inside A finds A on the second step.
    for (const TFileNode* p = target; p; p = p->Parent)
        if (std::find(dragged.begin(), dragged.end(), p) != dragged.end()) return false;
    return true;
}

TGroupNameCheck CheckGroupName(const TFileNode& under, const std::string& name, const std::string& start) {
    if (name.empty()) return TGroupNameCheck::Empty;
    // The unchanged name must pass before the search, which would find the group being renamed
    // itself.
    if (name != start && under.FindGroup(name)) return TGroupNameCheck::Taken;
    return TGroupNameCheck::Ok;
}

}  // namespace cvp
