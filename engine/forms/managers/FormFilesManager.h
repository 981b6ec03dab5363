// The window "Файлы и группы": the application's tree of file groups and open drawings. The user
// arranges files into groups by drag and drop, makes, renames and closes groups, closes and
// re-opens files, shows or hides files and groups, makes a file active, binds a file to a view
// and starts the file-set dialogs. The tree belongs to the application; the window mirrors it.
#pragma once

#include "engine/views/AppChildForm.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TFilesListFollower;

class TCADApplication;
class TFileNode;

class TFilesManagerForm : public TAppChildForm {
public:
    explicit TFilesManagerForm(QWidget* parentForm = nullptr);
    ~TFilesManagerForm() override;

    // Asks for a text: caption, prompt and the starting text; none when cancelled.
    using TInputQuery =
        std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)>;
    TInputQuery InputQuery;

    void Refresh();
    // The node a row stands for.
    static TFileNode* RowNode(const QTreeWidgetItem* row);
    QTreeWidgetItem* RowOf(const TFileNode* node) const;
    std::vector<QTreeWidgetItem*> AllRows() const;

    void ToggleVisibility(QTreeWidgetItem* row);
    void MakeActive(QTreeWidgetItem* row);
    // Whether the row may join the selection (Ctrl or Shift held while it is picked).
    bool CanSelectNode(QTreeWidgetItem* row, bool ctrlOrShift) const;
    void FixSelection();
    // Whether a drop over the row is accepted (null: empty space); updates DNode.
    bool DragOver(QTreeWidgetItem* target);
    void StartDrag();
    void EndDrag();
    // Sets the popup's items for what lies under the mouse (null: empty space).
    void PopupFLPopup(QTreeWidgetItem* under);

    void N_act_and_showClick();
    void N_addClick();
    void N_closeClick();
    void NreopenClick();
    void N_closefileClick();
    void N3Click();
    void N_renameClick();
    void SetAllVisible(bool on);
    void ExpandAll(bool on);
    void BindToView(const std::string& viewCaption, std::int32_t fileId);
    void NDeAccClick();
    void N22Click();

    QTreeWidget* filelist;
    QMenu *PopupFL, *N6;
    QAction *N_act_and_show, *N_add, *N_close, *Nreopen, *N_closefile, *N3, *N_rename, *N_openset, *N_saveset,
        *N_expand, *N_collapse, *N_show, *N_show2, *NDeAcc, *N20, *N22;
    std::vector<TFileNode*> draglist;
    TFileNode* DNode = nullptr;
    // The row the popup was opened over.
    QTreeWidgetItem* PopupRow = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCADApplication* App() const;
    void AddNodeRows(TFileNode* node, QTreeWidgetItem* parent);
    QTreeWidgetItem* AddRow(TFileNode* node, QTreeWidgetItem* parent, bool readOnly);
    void PaintRow(QTreeWidgetItem* row) const;
    void Announce();
    void Redraw();
    std::optional<std::string> NewGroupName(TFileNode* under, const std::string& caption, const std::string& start);
    std::unique_ptr<TFilesListFollower> FFilesFollower;
    bool FFilling = false;
};

}  // namespace cvp
