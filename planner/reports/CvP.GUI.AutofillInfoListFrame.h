#pragma once
// `TCvPGUIAutofillInfoListFrame`: a journal section that shows any journal list: one column per
// column of the list's header, one row per item; a link column opens its row's web address.
#include "planner/kit/CommonAccordionStyleFrame.h"

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TInfoList;
class TJournalGridColumns;

class TCvPGUIAutofillInfoListFrame : public TCommonAccordionStyleFrame {
public:
    explicit TCvPGUIAutofillInfoListFrame(QWidget* owner = nullptr);
    void FillData(const std::string& ACaption, const TInfoList& AList);
    // Opens the third column's address of the row; false when nothing was opened.
    bool rhlLinkPropertiesStartClick(QTreeWidgetItem* row);
    QTreeWidget* Grid = nullptr;
    // The columns' widths that show every caption and text whole, with the grid's margins.
    int ContentWidth() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The frame as high as the rows, one more header line and the caption (at least what the grid
    // needs in its margins), and the sideways scroll bar while it shows.
    void FitHeight();
    int FLinkColumn = -1;
    TJournalGridColumns* FColumns = nullptr;  // owned by the grid
};

}  // namespace cvp
