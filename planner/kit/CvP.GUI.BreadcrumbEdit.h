#pragma once
// `TTavrelBreadcrumbEdit`: the path of the selected project-tree node as a row of clickable elements
// (root, building, floor, room, ...). Its node tree mirrors the project tree from `TreeMainNode` down
// (children named "..." stand for branches not loaded yet and are left out). A coloured backlight can be
// painted under one element of the shown path. Paths are chosen by clicking an element or an element's
// arrow (a menu of its children); they cannot be typed.
#include "planner/kit/Helper.cxTreeList.h"
#include "platform/Exception.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTreeWidgetItem;

namespace cvp {

CVP_DECLARE_EXCEPTION(EAssertionFailed, Exception);

struct TBreadcrumbNode {
    QString Name;
    int ImageIndex = -1;
    bool HasChildren = false;
    QTreeWidgetItem* Data = nullptr;  // the project-tree node it stands for, not owned
    TBreadcrumbNode* Parent = nullptr;
    std::vector<std::unique_ptr<TBreadcrumbNode>> Children;
    // The child of that name, null when none.
    TBreadcrumbNode* Child(const QString& name) const;
};

class TTavrelBreadcrumbEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNoSelection = "Элемент проекта не выбран";
    static constexpr char kPathDelimiter = '\\';

    explicit TTavrelBreadcrumbEdit(QWidget* parent = nullptr);
    ~TTavrelBreadcrumbEdit() override;

    QTreeWidgetItem* TreeMainNode() const { return FTreeMainNode; }
    void SetTreeMainNode(QTreeWidgetItem* node) { FTreeMainNode = node; }
    QString Title() const;
    void SetTitle(const QString& title);

    uint32_t BacklightColor() const { return FBacklightColor; }  // ARGB
    void SetBacklightColor(uint32_t argb);
    int BacklightHeight() const { return FBacklightHeight; }
    void SetBacklightHeight(int height);
    int BacklightRadius() const { return FBacklightRadius; }
    void SetBacklightRadius(int radius);
    uint8_t BacklightAlpha() const { return FBacklightAlpha; }
    void SetBacklightAlpha(uint8_t alpha);
    int BacklightIndex() const { return FBacklightIndex; }
    void SetBacklightIndex(int index);
    void SetLastBacklightIndex();

    // Rebuilds the node tree from TreeMainNode; raises EAssertionFailed without one.
    void FullSynchronize();
    static void SynchronizeNodes(TBreadcrumbNode& node, QTreeWidgetItem& treeNode);

    // The names from the root to the selected node joined by "\".
    QString SelectedPath() const;
    // Rebuilds, then selects the path; a path that cannot be selected is ignored. Never fires OnPathSelected.
    void SetSelectedPath(const QString& path);
    // Empties the tree, shows kNoSelection, selects the root, switches the backlight off.
    void Reset();

    TBreadcrumbNode& Root() { return *FRoot; }
    TBreadcrumbNode* Selected() const { return FSelected; }
    // The shown elements: the root down to the selected node.
    std::vector<TBreadcrumbNode*> ShownPath() const;
    // The bounds of shown element i (empty outside).
    QRect ElementBounds(int index) const;
    // What a user's choice does: selects the node and fires OnPathSelected.
    void SelectNode(TBreadcrumbNode* node);

    TImageList* Images = nullptr;  // not owned

    std::function<void(TTavrelBreadcrumbEdit&, TBreadcrumbNode&)> OnPathSelected;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SyncChildren(TBreadcrumbNode& node, QTreeWidgetItem& treeNode);
    int ElementWidth(const TBreadcrumbNode& node) const;
    void PaintBacklight(QPainter& painter);
    std::unique_ptr<TBreadcrumbNode> FRoot;
    TBreadcrumbNode* FSelected = nullptr;
    QTreeWidgetItem* FTreeMainNode = nullptr;
    uint32_t FBacklightColor = 0x00FFFFFFu;
    int FBacklightHeight = 5;
    int FBacklightRadius = 5;
    uint8_t FBacklightAlpha = 127;
    int FBacklightIndex = -1;
};

}  // namespace cvp
