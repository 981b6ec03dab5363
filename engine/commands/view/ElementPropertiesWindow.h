#pragma once
// The Qt view of the element properties panel (`TFormEInfo`): the tree of the selected elements
// above, the property pages of the focused element below. Expanding or focusing a row, and
// editing the level, colour, line style, line width or transparency in place, go to the model;
// the view is rebuilt from the model whenever it changes.
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TFormEInfo;
struct TElementRow;

class TElementPropertiesView final : public QWidget {
public:
    TElementPropertiesView(TFormEInfo& form, QWidget* parent = nullptr);
    // Rebuilds both trees from the model now.
    void Refresh();

    QTreeWidget* ElementsTree() const { return FElements; }
    QTreeWidget* PagesTree() const { return FPages; }
    // Opens the in-place editor of a page row whose kind can be edited (null otherwise, or when the
    // focused element is not in the active drawing).
    QWidget* EditRow(QTreeWidgetItem* item);

private:
    void ScheduleRefresh();
    void FillElements(QTreeWidgetItem* item, TElementRow& row);
    void FillPages();
    void FitNameColumn();
    TElementRow* RowOf(QTreeWidgetItem* item) const;

    TFormEInfo& FForm;
    QTreeWidget* FElements = nullptr;
    QTreeWidget* FPages = nullptr;
    bool FRefreshing = false;
    bool FPending = false;
};

}  // namespace cvp
