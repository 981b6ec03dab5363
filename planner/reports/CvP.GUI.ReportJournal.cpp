/*
 * Assembles the journal dialog shown after a report export: CreateReportJournal sets the dialog
 * options and calls AddSections, which makes one frame for each non-empty list of the collector.
 * The same collector is read for all sections, and only ShowReportJournal runs the dialog.
 */
#include "planner/reports/CvP.GUI.ReportJournal.h"

#include "planner/model/CvP.Util.ReportError.h"
#include "planner/reports/CvP.GUI.ReportNotApprovedFrame.h"

namespace cvp {

void TCvPReportJournalForm::AddSections(TReportError& errors) {
    if (!errors.ChapterList().empty()) {
        // The frame is filled before Add, so it already has the height its rows need when it joins
        // the accordion. An empty list gets no section at all.
        auto* frame = new TCvPReportChapterFrame(this);
        frame->FillData(errors);
        Add(frame);  // clears the section's name, so two sections never clash
    }
    if (!errors.NotApprovedList().empty()) {
        auto* frame = new TCvPReportNotApprovedFrame(this);
        frame->FillData(errors);
        Add(frame);
    }
    if (!errors.TableList().empty()) {
        auto* frame = new TCvPReportTablesFrame(this);
        frame->FillData(errors);
        Add(frame);
    }
}

std::unique_ptr<TCvPReportJournalForm> CreateReportJournal(TReportError& errors, QWidget* parent) {
    TStyledDialogOptions options;
    options.SetDefaultValues();
    options.Caption = "Выгрузка завершена";
    options.AddMessage("Выгрузка технического паспорта завершена");
    options.IconType = sditOK;
    options.AddButton("ОК", true);
    options.ApplicationType = sdatTalvir;
    TStyledDialogFormSettings form;
    form.SetDefaultValues();
    form.TextAlign = sdhaCenter;
    form.FormWidth = 800;
    form.FormHeight = 500;
    TStyledDialogAccordionFormSettings accordion;
    accordion.SetDefaultValues();
    auto journal = CreateStyledDialog<TCvPReportJournalForm>(accordion, form, options, parent);
    journal->AddSections(errors);
    return journal;
}

void ShowReportJournal(TReportError& errors) {
    // The unique_ptr destroys the dialog with its sections when exec returns.
    std::unique_ptr<TCvPReportJournalForm> journal = CreateReportJournal(errors);
    journal->exec();
}

}  // namespace cvp
