#pragma once
// The report journal: shown instead of the success message when a report export ended with
// problems — the message that the export finished and one section per kind of chapter problem.
#include "planner/kit/CommonAccordionStyledDialog.h"

#include <memory>

namespace cvp {

class TReportError;

class TCvPReportJournalForm : public TCommonAccordionStyledDialogForm {
public:
    using TCommonAccordionStyledDialogForm::TCommonAccordionStyledDialogForm;
    // The sections the collector calls for: chapters not exported, chapters not approved, then the
    // tables and pictures that could not be placed.
    void AddSections(TReportError& errors);
};

// The journal as `ShowReportJournal` shows it (caption, message, button, size), not yet shown.
std::unique_ptr<TCvPReportJournalForm> CreateReportJournal(TReportError& errors, QWidget* parent = nullptr);
// Shows the journal modally and returns when it is closed; the caller keeps the collector.
void ShowReportJournal(TReportError& errors);

}  // namespace cvp
