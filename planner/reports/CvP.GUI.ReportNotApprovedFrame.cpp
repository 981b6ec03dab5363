/*
 * Supplies the grid section for unapproved chapters: the constructor defines seven columns, and
 * FillData turns each collector line into one row of the same order.
 */
#include "planner/reports/CvP.GUI.ReportNotApprovedFrame.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.Util.ReportError.h"

#include <algorithm>

#include <QTreeWidget>

namespace cvp {

TCvPReportNotApprovedFrame::TCvPReportNotApprovedFrame(QWidget* owner)
    : TCvPReportGridFrame(owner, "Следующие выгруженные разделы не утверждены:",
                          {{"№", 40},
                           {"Здание", 120},
                           {"Отметка", 0},
                           {"Помещение", 130},
                           {"Вариант тех. паспорта", 120},
                           {"Раздел", 120},
                           {"Вариант раздела", 120}},
                          true) {}

void TCvPReportNotApprovedFrame::FillData(TReportError& errors) {
    QTreeWidget* grid = Grid();
    grid->setUpdatesEnabled(false);
    grid->clear();
    // Only pointers are sorted, so the collector's list keeps its own order; the pointers are used
    // within this call alone, while that list still holds the lines.
    std::vector<const TReportErrorNotApprovedLine*> lines;
    for (const auto& line : errors.NotApprovedList()) lines.push_back(line.get());
    // The stable sort compares buildings only, so lines of one building stay in the order
    // recorded: B2, A1, B1 by building and entry becomes A1, B2, B1.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto* a, const auto* b) { return CompareNatural(a->BuildingName, b->BuildingName) < 0; });
    int n = 0;
    for (const TReportErrorNotApprovedLine* line : lines) {
        QStringList row;
        row << QString::number(++n);
        for (const std::string* s : {&line->BuildingName, &line->FloorName, &line->RoomName, &line->TKVariant,
                                     &line->ChapterName, &line->VariantName})
            row << QString::fromStdString(*s);
        new QTreeWidgetItem(grid, row);
    }
    grid->setUpdatesEnabled(true);
    FitHeight();
}

}  // namespace cvp
