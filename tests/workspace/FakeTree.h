/*
 * Keeps a tree in memory behind the ITreeList and ITreeListNode interfaces, with public fields
 * that tests read back directly. Top nodes are children of the list's own Root, and each node owns
 * its children. Adding a node checks the update depth that BeginUpdate and EndUpdate raise and
 * lower, so callers have to bracket their additions.
 */
#pragma once
// A tree list of the user interface held in memory, for the workspace's search lists: nodes with
// their text, data, focus, selection and visibility; adding a node outside an update fails.
#include "workspace/uCvSearchClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

class TFakeTree;

class TFakeNode final : public ITreeListNode {
public:
    TFakeNode(TFakeTree& tree, TFakeNode* parent) : Tree(tree), Parent(parent) {}
    ITreeList& TreeList() override;
    ITreeListNode* AddChild() override;
    void SetText(const std::string& t) override { Text = t; }
    void SetHeight(int h) override { Height = h; }
    void SetData(void* d) override { DataPtr = d; }
    void* Data() const override { return DataPtr; }
    void SetFocused(bool f) override { Focused = f; }
    void SetSelected(bool s) override { Selected = s; }
    void SetVisible(bool v) override { Visible = v; }
    // Counts direct children by their own flag, whether or not this node is visible itself.
    int VisibleChildCount() const override {
        int n = 0;
        for (const auto& c : Children) n += c->Visible;
        return n;
    }
    bool HasChildren() const override { return !Children.empty(); }
    void Delete() override;

    TFakeTree& Tree;
    TFakeNode* Parent;
    std::vector<std::unique_ptr<TFakeNode>> Children;
    std::string Text;
    int Height = 0;
    void* DataPtr = nullptr;
    bool Focused = false, Selected = false, Visible = true;
};

class TFakeTree final : public ITreeList {
public:
    TFakeTree() : Root(*this, nullptr) {}
    ITreeListNode* AddTopNode() override { return Root.AddChild(); }
    void BeginUpdate() override { ++Depth; }
    void EndUpdate() override {
        --Depth;
        ++Updates;
    }
    TFakeNode Root;
    int Depth = 0, Updates = 0;
};

// Defined down here because the bodies that use Tree's members need the complete TFakeTree.
inline ITreeList& TFakeNode::TreeList() { return Tree; }
inline ITreeListNode* TFakeNode::AddChild() {
    EXPECT_GT(Tree.Depth, 0) << "nodes are added inside an update";
    Children.push_back(std::make_unique<TFakeNode>(Tree, this));
    return Children.back().get();
}
// Erasing the owning pointer destroys this node with its whole subtree, so pointers to them must
// not be used afterwards. The predicate compares addresses only.
inline void TFakeNode::Delete() {
    auto& siblings = (Parent ? Parent : &Tree.Root)->Children;
    std::erase_if(siblings, [this](const auto& c) { return c.get() == this; });
}

}  // namespace cvp::test
