// The levels manager "Менеджер слоев": the levels of one open drawing as a tree by the parts of
// their names ("A\B\L1" is the level row L1 in group B in group A), where the user adds, renames,
// regroups and deletes levels, switches levels and groups on and off, edits descriptions and
// chooses the active level. Changes go straight into the drawing's level table (no undo). The rules
// are the level tree's (engine/app/document/LevelTree.h); the window shows its rows and forwards.
#pragma once

#include "engine/app/document/LevelTree.h"
#include "engine/views/AppChildForm.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QSplitter;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TFilesListFollower;

class TCADApplication;
class TPLFile;

class TFormLM2 : public TAppChildForm {
public:
    explicit TFormLM2(QWidget* parentForm = nullptr);
    ~TFormLM2() override;

    // Columns of the level tree.
    enum { colName, colNumber, colDescription, colVisible, colCount };

    void FormShow();
    void UpdateFilesList();
    void UpdateLevelsTree();
    // The columns sized to their headers and texts and, until the user sets a width, to the tree's width.
    void FitColumns();
    void cxListFilesFocusedNodeChanged();
    void cxListLevelsFocusedNodeChanged();
    // The visibility toggle of a row (its image or its check box).
    void ToggleRowVisibility(QTreeWidgetItem* row);
    void SetDescription(const std::string& text);
    void C1Click();
    void RenameClick();
    void RestoreClick();
    void N1Click();
    void N2Click();
    void SetAllVisible(bool on);

    TPLFile* afile = nullptr;
    // The row of the level of that number; null when it has none.
    QTreeWidgetItem* LevelRow(int number) const;
    // The row at the path of names from the top ("A", "B", "L1").
    QTreeWidgetItem* RowAt(const std::vector<std::string>& path) const;
    static bool RowVisible(const QTreeWidgetItem* row);
    static bool IsGroupRow(const QTreeWidgetItem* row);
    static int RowNumber(const QTreeWidgetItem* row);
    std::string RowPath(const QTreeWidgetItem* row) const;

    QTreeWidget *cxListFiles, *cxListLevels;
    QSplitter* Splitter1 = nullptr;
    QLineEdit* cxButtonEdit1;
    QToolButton *ApplyPathBtn, *RestorePathBtn;
    QLabel *StatusFile, *StatusActive, *StatusCount;
    QMenu* PopupMenu1;
    QAction *C1, *N6, *N8, *N1, *N2, *N4, *N5;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCADApplication* App() const;
    // The change of afile's levels announced to every window (TCADApplication::LevelsChanged).
    // A change this window makes, run while it announces, so that it keeps its rows as they are.
    void Announcing(const std::function<void()>& change);
    void FireLevelEvent();
    void RefreshViews();
    // The row of the level tree an item shows, and back; -1 and null for none.
    int TreeRow(const QTreeWidgetItem* row) const;
    QTreeWidgetItem* Item(int row) const;
    void ShowSwitch(QTreeWidgetItem* row, bool on);
    void ShowSwitches();
    void FocusLevel(int number);
    TLevelTree FTree;                      // the rules; the items show its rows
    std::vector<QTreeWidgetItem*> FItems;  // the item of each row of FTree
    std::unique_ptr<TFilesListFollower> FFilesFollower;
    bool FFilling = false;
    bool FShown = false;
    bool FAnnouncing = false;        // FireLevelEvent runs: this window shows the change itself
    bool FFitting = false;           // FitColumns is setting the widths
    bool FColumnsSetByUser = false;  // a column's width was set from outside FitColumns
    bool FSplitterMoved = false;     // the user moved the splitter
};

}  // namespace cvp
