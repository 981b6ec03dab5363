/*
 * Builds the closing dialog of a flow fill from its TFlowfillSummary and runs it modally.
 * CreateAutofillJournal chooses caption, message and icon by whether the summary carries a stop
 * note, then has CreateStyledDialog construct the form. The form's constructor does the rest in
 * one pass: a fixed list of counts on top, then one accordion section per list it shows. Texts and
 * counts are read from the summary once, so a later change to it does not appear in an open
 * journal.
 */
#include "planner/reports/CvP.GUI.AtofillJournal.h"

#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/reports/CvP.GUI.AutofillInfoListFrame.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

TCvPAutofillJournalForm::TCvPAutofillJournalForm(TFlowfillSummary& ASummary,
                                                 const TStyledDialogAccordionFormSettings& AccordionFormSettings,
                                                 const TStyledDialogFormSettings& StyledFormSettings,
                                                 const TStyledDialogOptions& StyledOptions, QWidget* parent)
    : TCommonAccordionStyledDialogForm(AccordionFormSettings, StyledFormSettings, StyledOptions, parent) {
    // The list is for reading only: it takes no focus, allows no editing and has no header or
    // scroll bars.
    lstSummary = new QTreeWidget;
    lstSummary->setObjectName(QStringLiteral("lstSummary"));
    lstSummary->setColumnCount(2);
    lstSummary->setHeaderHidden(true);
    lstSummary->setRootIsDecorated(false);
    lstSummary->setFocusPolicy(Qt::NoFocus);
    lstSummary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstSummary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstSummary->setProperty("kitRole", QStringLiteral("list"));
    // The stretch of the last section has to be off, or Qt would widen the count column and ignore
    // its fixed 30 pixels. The caption column takes the remaining width.
    lstSummary->header()->setStretchLastSection(false);
    lstSummary->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstSummary->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    lstSummary->header()->resizeSection(1, 30);
    const struct {
        TFlowfillSummaryType type;
        const char* caption;
    } rows[] = {
        {TFlowfillSummaryType::fstDistributed, "Элементов ОИАЭ, распределенных по потокам"},
        {TFlowfillSummaryType::fstDataError, "Элементов ОИАЭ, не обработанных из-за ошибки в данных"},
        {TFlowfillSummaryType::fstNonDistributed, "Элементов ОИАЭ, оставшихся без назначения потока"},
        {TFlowfillSummaryType::fstMultiFlow, "Элементов ОИАЭ, имеющих несколько вариантов потоков отходов"},
    };
    // An outcome without elements keeps its row and shows 0, so the list has the same four rows
    // after any fill.
    for (const auto& r : rows) {
        auto* row = new QTreeWidgetItem(lstSummary);
        row->setText(0, QStringLiteral(" - ") + QString::fromUtf8(r.caption));
        row->setText(1, QString::number(ASummary.GetSummary(r.type).size()));
    }
    // The height is taken once the rows exist. With the scroll bars off, a row beyond it could not
    // be reached.
    lstSummary->setFixedHeight(TreeListContentHeight(*lstSummary));
    // At the top of the scroll box, above the sections.
    if (auto* box = qobject_cast<QVBoxLayout*>(ScrollBox()->widget()->layout())) box->insertWidget(0, lstSummary);

    // This section is added even when its list is empty. FillData runs before Add, so caption,
    // rows and saved height are set when the accordion receives the frame.
    auto* frame = new TCvPGUIAutofillInfoListFrame(this);
    frame->FillData("Элементы ОИАЭ, оставшиеся без назначения потоков",
                    *ASummary.Lists().GetList<TNonDistributedObjects>());
    Add(frame);
    // Elements whose data stopped the distribution have a section of their own, when there are any.
    for (TInfoList* list : ASummary.Lists().Lists()) {
        // Lists are told apart by class, and others are passed over; the undistributed elements
        // already have their section above.
        if (!dynamic_cast<TDataErrorObjects*>(list)) continue;
        auto* errors = new TCvPGUIAutofillInfoListFrame(this);
        errors->FillData("Элементы ОИАЭ, не обработанные из-за ошибки в данных", *list);
        Add(errors);
    }
}

std::unique_ptr<TCvPAutofillJournalForm> CreateAutofillJournal(TFlowfillSummary& ASummary, QWidget* parent) {
    TStyledDialogOptions options;
    options.SetDefaultValues();
    // A stopped run says so and what it left in place of the outcome of a whole run.
    const bool stopped = !ASummary.StopNote().empty();
    options.Caption = stopped ? "Распределение по потокам остановлено" : "Завершение расчета";
    // The stop note itself becomes the message, so its text must be fit for the user to read.
    options.AddMessage(stopped ? ASummary.StopNote()
                               : "Расчет автоматического отнесения элементов ОИАЭ к потокам отходов завершен");
    options.IconType = stopped ? sditWarning : sditOK;
    options.AddButton("ОК", true);
    options.ApplicationType = sdatTalvir;
    TStyledDialogFormSettings form;
    form.SetDefaultValues();
    form.FormWidth = 800;
    form.FormHeight = 500;
    TStyledDialogAccordionFormSettings accordion;
    accordion.SetDefaultValues();
    return CreateStyledDialog<TCvPAutofillJournalForm>(ASummary, accordion, form, options, parent);
}

void ShowAutofillJournal(TFlowfillSummary& ASummary) {
    // The main window is the parent, but the unique_ptr deletes the form on return; Qt then drops
    // it from the parent's children, so it is not deleted twice.
    std::unique_ptr<TCvPAutofillJournalForm> journal = CreateAutofillJournal(ASummary, ApplicationMainForm());
    RunStyledDialog(*journal);
}

}  // namespace cvp
