/*
 * Keeps the tree of groups and files: children are held by unique pointers in their parent's list,
 * and each child points back through Parent. Add sets that link and ClearItem resets it, so nodes
 * should enter and leave through these methods. Searches go down through the lists, while paths
 * and the active-file marks go up through Parent.
 */
#include "engine/app/application/FileNode.h"

#include "engine/app/document/PLFile.h"

#include <stdexcept>

namespace cvp {

TFileNode* TFileNode::GetItem(std::int32_t Index) const {
    // The signed index is tested before the cast, which would turn -1 into a huge position.
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<std::size_t>(Index)].get();
}

TFileNode* TFileNode::Add(std::unique_ptr<TFileNode> node) {
    // Set before the move, after which node is empty.
    node->Parent = this;
    FItems.push_back(std::move(node));
    return FItems.back().get();
}

TFileNode* TFileNode::AddItem(bool Group) {
    auto n = std::make_unique<TFileNode>();
    n->IsGroup = Group;
    n->AppCode = AppCode;
    return Add(std::move(n));
}

std::int32_t TFileNode::ChildIndex(const std::string& Name) const {
    for (std::int32_t i = Count() - 1; i >= 0; --i)
        if (FItems[static_cast<std::size_t>(i)]->Name == Name) return i;
    return -1;
}

std::unique_ptr<TFileNode> TFileNode::ClearItem(std::int32_t Index) {
    if (Index < 0 || Index >= Count()) return nullptr;
    // The pointer is moved out first, since erasing the slot would otherwise free the node. From
    // A, B, C, index 1 hands over B and leaves A, C.
    std::unique_ptr<TFileNode> n = std::move(FItems[static_cast<std::size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    n->Parent = nullptr;
    return n;
}

bool TFileNode::RemoveItem(TFileNode* ChildNode) {
    const std::int32_t i = IndexOf(ChildNode);
    if (i < 0) return false;
    // Erasing frees the node, so the caller's ChildNode pointer dangles after a true result.
    FItems.erase(FItems.begin() + i);
    return true;
}

std::int32_t TFileNode::IndexOf(const TFileNode* child) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == child) return static_cast<std::int32_t>(i);
    return -1;
}

TFileNode* TFileNode::FindGroup(const std::string& Name) const {
    for (const auto& c : FItems) {
        // File nodes are skipped with all they hold, so their references are not searched.
        if (!c->IsGroup) continue;
        if (c->Name == Name) return c.get();
        if (TFileNode* d = c->FindGroup(Name)) return d;
    }
    return nullptr;
}

std::int32_t TFileNode::GetImageIndex() const {
    if (IsGroup) return Visible ? GroupImageIndex : InvisibleGroupImageIndex;
    if (ReadOnly || (FileRef && FileRef->isReference()))
        return Visible ? ReadOnlyFileImageIndex : InvisibleReadOnlyFileImageIndex;
    return Visible ? FileImageIndex : InvisibleFileImageIndex;
}

std::string TFileNode::GetParentPath() const {
    std::string path;
    // Each name goes in front: for a node in B below A the path grows as "B\", "A\B\", "\A\B\".
    for (const TFileNode* n = Parent; n; n = n->Parent) path = n->Name + "\\" + path;
    return path;
}

void TFileNode::MarkActiveFileOwner() {
    // Marks are only set here; those of a formerly active file stay until something resets them.
    for (TFileNode* n = Parent; n; n = n->Parent) n->ActiveFileOwner = true;
}

}  // namespace cvp
