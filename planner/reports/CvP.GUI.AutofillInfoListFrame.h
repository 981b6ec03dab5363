#pragma once
// `TCvPGUIAutofillInfoListFrame`: a journal section that shows any journal list: one column per
// column of the list's header, one row per item; a link column opens its row's web address.
#include "planner/kit/CommonAccordionStyleFrame.h"

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TInfoList;

class TCvPGUIAutofillInfoListFrame : public TCommonAccordionStyleFrame {
public:
    explicit TCvPGUIAutofillInfoListFrame(QWidget* owner = nullptr);
    void FillData(const std::string& ACaption, const TInfoList& AList);
    // Opens the third column's address of the row; false when nothing was opened.
    bool rhlLinkPropertiesStartClick(QTreeWidgetItem* row);
    QTreeWidget* Grid = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int FLinkColumn = -1;
};

}  // namespace cvp
