#pragma once
// `TTableSelectedFrame`: the element table of the "Selected" page — the rows ticked on every other
// page. It gives no report table, is not registered with the table manager and leaves the
// unticking of rows elsewhere alone; unticking one of its rows unticks the row itself, so that its
// own page follows.
#include "planner/views/CvP.GUI.TableElements.h"

namespace cvp {

class TTableSelectedFrame : public TTableElementsFrame {
    Q_OBJECT
public:
    explicit TTableSelectedFrame(QWidget* parent = nullptr);
    std::shared_ptr<IReportTable> GetReportTable() override { return nullptr; }

protected:
    void RegisterTable() override {}
    bool HandlesUnchecked() const override { return false; }

private:
    void GridNodeCheckChanged(QTreeWidgetItem* item, Qt::CheckState state);
    // The posted unticking of a row (after the grid's own handling of the click).
    void RowUnticked(TFlowRow* row);
};

}  // namespace cvp
