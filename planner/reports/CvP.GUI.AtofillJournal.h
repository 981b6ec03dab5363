#pragma once
// The journal of a flow fill: how many elements fell into each of the four outcomes, the
// elements left without a waste flow and those whose data stopped the distribution, with links to
// their web pages.
#include "planner/kit/CommonAccordionStyledDialog.h"

#include <memory>

class QTreeWidget;

namespace cvp {

class TFlowfillSummary;

class TCvPAutofillJournalForm : public TCommonAccordionStyledDialogForm {
public:
    TCvPAutofillJournalForm(TFlowfillSummary& ASummary, const TStyledDialogAccordionFormSettings& AccordionFormSettings,
                            const TStyledDialogFormSettings& StyledFormSettings,
                            const TStyledDialogOptions& StyledOptions, QWidget* parent = nullptr);
    QTreeWidget* lstSummary = nullptr;
};

// The journal as `ShowAutofillJournal` shows it, not yet shown.
std::unique_ptr<TCvPAutofillJournalForm> CreateAutofillJournal(TFlowfillSummary& ASummary, QWidget* parent = nullptr);
// Shows the journal modally; the caller keeps the summary.
void ShowAutofillJournal(TFlowfillSummary& ASummary);

}  // namespace cvp
