#pragma once
// `TCommonPopupTreeControlFrame`: a tree chooser as drop-down content. `ColumnMain` shows the text,
// the hidden `ColumnId` the key; derived frames fill the tree from the project once in `BuildTree`.
// Only leaves can be chosen (click or Enter); Esc closes without choosing.
#include "planner/kit/CvP.Common.PopupControl.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TCvPProject;

class TCommonPopupTreeControlFrame : public TCommonPopupControlFrame {
    Q_OBJECT
public:
    static constexpr int ColumnMain = 0;
    static constexpr int ColumnId = 1;

    explicit TCommonPopupTreeControlFrame(QWidget* parent = nullptr);

    QString GetDisplayText() override;
    void StoreSelection() override;

    QString SelectedId() const { return FSelectedId; }
    // Builds the tree, then focuses the first item (in tree order, collapsed ones too) whose ColumnId
    // contains the value (case-sensitive); without one, nothing is focused and SelectedId becomes empty.
    void SetSelectedId(const QString& value);
    void SetProject(TCvPProject* project) { FProject = project; }
    TCvPProject* Project() const { return FProject; }

    // A click (or Enter) on the focused item: accepted only for an item without children.
    void TreeClick();
    // The cursor over an item: the arrow over branches, the pointing hand over leaves.
    Qt::CursorShape CursorFor(const QTreeWidgetItem* item) const;

    QTreeWidget* Tree = nullptr;

protected:
    virtual void BuildTree(TCvPProject* project) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FBuilt = false;  // set by derived frames once the tree is filled

private:
    QString FSelectedId;
    TCvPProject* FProject = nullptr;  // not owned
};

}  // namespace cvp
