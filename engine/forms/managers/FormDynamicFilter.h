// The window "Динамический фильтр": the application's filter tree with the element count of every
// node. The user drags filters into the tree, switches nodes and branches on and off (showing or
// hiding their elements), selects a node's elements, steps through them in a view, renames
// levels after the tree (the filter list's rule, `TPFilterList::AssignLevelNames`) and saves the
// tree as text. While the window exists it performs the
// filter tasks the application queues, one per idle turn of the event loop, and rebuilds the
// tree once the queues have run dry; without it queued tasks wait.
#pragma once

#include "engine/views/AppChildForm.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TCADApplication;
class TPFilterNode;
class TTaskList;
enum TStructTaskOpType : std::uint8_t;

class TDynamicFilterForm : public TAppChildForm {
public:
    explicit TDynamicFilterForm(QWidget* parentForm = nullptr);
    ~TDynamicFilterForm() override;

    // One idle turn: performs one queued structure task, else one element task; true when both
    // queues were empty (a rebuild of the tree then follows when tasks were performed).
    bool IdleStep();
    // Idle turns until the queues are empty, then the rebuild (what the event loop does).
    void RunQueuedTasks();
    void UpdateFilterTree();
    void UpdateCategories();
    void ComboCatsChanged();

    static TPFilterNode* RowNode(const QTreeWidgetItem* row);
    QTreeWidgetItem* RowOf(const TPFilterNode* node) const;
    std::vector<QTreeWidgetItem*> AllRows() const;
    // The text a row shows: the node's description and its element count in parentheses.
    static std::string RowText(const TPFilterNode& node);

    // A filter of the list dropped on a row (null: empty space).
    void DropFilter(std::int32_t filterId, QTreeWidgetItem* target, bool shift, bool ctrl);
    // A row of the tree dragged and released outside it.
    void DragTreeRowOutside(bool shift, bool ctrl);
    void VisibilityClick(QTreeWidgetItem* row);
    void FocusChanged();
    void ElementStep(int position);
    void PreviousClick(bool ctrl);
    void NextClick(bool ctrl);
    void SelectNodeElements(bool ctrl);
    void CentreInView(int view, bool ctrl);
    void QueueStructTask(TStructTaskOpType op, TPFilterNode* node, bool clearFlag, bool multiFlag, int filter = -1);
    void RebuildFromDocuments();
    // The active drawing's levels after the tree.
    void ChangeLevelNames();
    // The tree as text: a line per row, depth first, two blanks per depth level.
    std::vector<std::string> TreeLines() const;
    bool SaveAsText(const std::string& path) const;
    void PopupFPopup();
    void TreeModeClick();

    QToolButton *cxButton1, *cxButton2, *cxButton3, *cxButton4;
    QComboBox *ComboV, *ComboCats;
    QLabel* Lbl;
    QTreeWidget *FilterTreeList, *FilList;
    QMenu* PopupF;
    QAction *NF_sel, *NF_on_all, *NF_off_all, *N18, *N19, *NF_on, *NF_expand_all, *NF_collapse_all, *NF_expand,
        *NF_collapse, *NF_clear, *NF_clear_all, *N24, *N15, *N21;
    std::vector<QAction*> ViewItems;  // "Вид 1" to "Вид 8"
    int FEIndex = 0;
    int wc = 0;
    std::intptr_t LastTopNode = 0;
    bool FilterNodeDragging = false;

private:
    TCADApplication* App() const;
    void AddNodeRows(TPFilterNode& node, QTreeWidgetItem* parent, bool visible);
    void SetRowImage(QTreeWidgetItem* row) const;
    void DrawAll();
    void StepIndicator();
    void WatchQueues();
    QTimer FIdle;
    std::function<void()> FOldQueued[2];  // what the queues announced to before
    bool FRebuildPosted = false;
};

}  // namespace cvp
