#pragma once
// A node of the file-and-group tree of the CAD application: a group of groups and file nodes, or
// a file node that stands for one open document and holds the nodes of its loaded references.
// A node owns its children; the document of a file node is not owned.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TPLFile;

class TFileNode {
public:
    TFileNode() = default;
    ~TFileNode() = default;
    TFileNode(const TFileNode&) = delete;
    TFileNode& operator=(const TFileNode&) = delete;

    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    // Raises std::out_of_range outside the list.
    TFileNode* GetItem(std::int32_t Index) const;
    // Takes the node as the last child.
    TFileNode* Add(std::unique_ptr<TFileNode> node);
    // A new last child of the kind with this node's AppCode.
    TFileNode* AddItem(bool Group);
    // The last child of the name (case-sensitive); -1 when none.
    std::int32_t ChildIndex(const std::string& Name) const;
    // Takes the child at Index out of the list and hands it over; null outside the list.
    std::unique_ptr<TFileNode> ClearItem(std::int32_t Index);
    // Frees a child with its subtree; false when node is no child of this one.
    bool RemoveItem(TFileNode* ChildNode);
    void DestroyItems() { FItems.clear(); }
    std::int32_t IndexOf(const TFileNode* child) const;
    // The first group of the name (case-sensitive) anywhere below this node, each group's own
    // groups searched before its next sibling; null when none.
    TFileNode* FindGroup(const std::string& Name) const;

    std::int32_t GetImageIndex() const;
    // "\A\B\" for a node in group B below group A below the root (whose name is empty).
    std::string GetParentPath() const;
    // Sets ActiveFileOwner on every node above this one, the root included.
    void MarkActiveFileOwner();

    bool IsGroup = false;
    bool ShowCaption = false;
    bool Visible = false;
    bool ReadOnly = false;
    bool Expanded = false;
    bool ActiveFileOwner = false;
    std::int32_t GroupImageIndex = 0;
    std::int32_t InvisibleGroupImageIndex = 1;
    std::int32_t FileImageIndex = 2;
    std::int32_t InvisibleFileImageIndex = 3;
    std::int32_t ReadOnlyFileImageIndex = 4;
    std::int32_t InvisibleReadOnlyFileImageIndex = 5;
    std::string AppCode;
    std::string Name;
    std::string Hint;
    TPLFile* FileRef = nullptr;
    TFileNode* Parent = nullptr;

private:
    std::vector<std::unique_ptr<TFileNode>> FItems;
};

}  // namespace cvp
