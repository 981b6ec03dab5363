#pragma once
// The columns of a journal section's grid: each as wide as its caption and texts need and at least
// its design width, the last one taking what the grid leaves; where they need more than the grid's
// width it scrolls sideways, and the section makes room for that scroll bar below its rows.
#include <QObject>

#include <functional>
#include <vector>

class QTreeWidget;

namespace cvp {

class TJournalGridColumns final : public QObject {
public:
    // sidewaysBarChanged: the grid's sideways scroll bar was shown or hidden (the section's height
    // follows it).
    TJournalGridColumns(QTreeWidget& grid, std::function<void()> sidewaysBarChanged);
    // The design widths, in column order.
    void SetLeastWidths(std::vector<int> widths);
    void Fit();
    // The width that shows every column whole, with the grid's frame.
    int ContentWidth() const;
    // The height of the sideways scroll bar while it shows, else 0.
    int SidewaysBarHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget& FGrid;
    // What the filter watches, kept apart: its events still come while the grid is being
    // destroyed, when the grid can no longer be asked.
    const QObject* FViewport;
    const QObject* FSidewaysBar;
    std::function<void()> FSidewaysBarChanged;
    std::vector<int> FLeast;
};

}  // namespace cvp
