#pragma once
// `TForm_cm`, the active commands window: the running commands of the listener that are not
// resident, the active one in bold, and "Выгрузить команду" to end one. It follows the listener's
// command list while shown.
#include "engine/views/AppChildForm.h"

class QMenu;
class QTreeWidget;

namespace cvp {

class TPLListener;

// The text of a command priority.
const char* CommandPriorityText(TCommandPriority p);

class TForm_cm final : public TAppChildForm {
public:
    explicit TForm_cm(QWidget* parentForm = nullptr);
    ~TForm_cm() override;

    // Rebuilds the rows from the listener's list.
    void UpdateForm();
    // "Выгрузить команду": ends the command of the focused row.
    void N1Click();
    // Whether the row shows the listener's active command (drawn bold).
    bool RowIsActive(int row) const;

    QTreeWidget* cxTreeListCmd = nullptr;
    QMenu* PopupMenu1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TPLListener* Listener() const;
    void Detach();
};

}  // namespace cvp
