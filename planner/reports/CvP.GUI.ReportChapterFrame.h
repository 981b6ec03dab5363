#pragma once
// The report journal's sections of the chapters that were not exported because the template has
// no markers for them, and of the tables and pictures that could not be placed.
#include "planner/kit/CommonAccordionStyleFrame.h"

#include <utility>
#include <vector>

class QTreeWidget;

namespace cvp {

class TJournalGridColumns;
class TReportError;

// A journal section with a read-only grid below its caption (margins of 8 pixels); shared by
// both kinds of section.
class TCvPReportGridFrame : public TCommonAccordionStyleFrame {
public:
    TCvPReportGridFrame(QWidget* owner, const char* caption, const std::vector<std::pair<const char*, int>>& columns,
                        bool headers);
    QTreeWidget* Grid() const { return FGrid; }
    // The columns' widths that show every caption and text whole, with the grid's margins.
    int ContentWidth() const override;

protected:
    // The frame as high as the grid's rows need: grid top + content height + 10, and the height of
    // the sideways scroll bar while it shows.
    void FitHeight();
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidget* FGrid;
    TJournalGridColumns* FColumns;  // owned by the grid
};

class TCvPReportChapterFrame : public TCvPReportGridFrame {
public:
    explicit TCvPReportChapterFrame(QWidget* owner = nullptr);
    // One row per chapter, in natural order.
    void FillData(TReportError& errors);
};

// The section of the tables and pictures of exported chapters that could not be placed, each with
// its chapter, room and the reason.
class TCvPReportTablesFrame : public TCvPReportGridFrame {
public:
    explicit TCvPReportTablesFrame(QWidget* owner = nullptr);
    // One numbered row per table or picture, chapters in natural order, each in the order recorded.
    void FillData(TReportError& errors);
};

}  // namespace cvp
