/*
 * Shows an info list as a read-only grid inside an accordion section. FillData takes caption,
 * columns and rows from the list and ends with FitHeight, which saves the height the section
 * needs. FColumns looks after the column widths and holds a callback to FitHeight. A click in the
 * link column leads to rhlLinkPropertiesStartClick, which opens the address.
 */
#include "planner/reports/CvP.GUI.AutofillInfoListFrame.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.APP.InfoList.h"
#include "planner/reports/JournalGridColumns.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

namespace cvp {

TCvPGUIAutofillInfoListFrame::TCvPGUIAutofillInfoListFrame(QWidget* owner) : TCommonAccordionStyleFrame(owner) {
    Grid = new QTreeWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setRootIsDecorated(false);
    Grid->setTextElideMode(Qt::ElideRight);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FColumns = new TJournalGridColumns(*Grid, [this] { FitHeight(); });
    Grid->setProperty("kitRole", QStringLiteral("list"));
    QFont f(KitFontFamily());
    f.setPixelSize(13);
    Grid->setFont(f);
    // FLinkColumn is -1 until FillData meets a hyperlink column, and a clicked column is 0 or
    // more, so a list without links ignores clicks.
    connect(Grid, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        if (column == FLinkColumn) rhlLinkPropertiesStartClick(row);
    });
}

// Expects an empty grid: rows are appended and nothing is cleared first.
void TCvPGUIAutofillInfoListFrame::FillData(const std::string& ACaption, const TInfoList& AList) {
    LbCaption()->setText(QString::fromStdString(ACaption));
    const TInfoListHeader& header = AList.Header();
    QStringList captions;
    for (int32_t c = 0; c < header.Count(); ++c) captions << QString::fromStdString(header.Columns(c)->Caption);
    Grid->setColumnCount(header.Count());
    Grid->setHeaderLabels(captions);
    std::vector<int> widths;
    for (int32_t c = 0; c < header.Count(); ++c) {
        const bool link = header.Columns(c)->DataType == TInfoColumnDataType::icdtHyperlink;
        if (link) FLinkColumn = c;
        widths.push_back(link ? 200 : 120);
    }
    FColumns->SetLeastWidths(std::move(widths));
    for (int32_t i = 0; i < AList.Count(); ++i) {
        auto* row = new QTreeWidgetItem(Grid);
        for (int32_t c = 0; c < header.Count(); ++c) {
            const QString text = QString::fromStdString(AList.Items(i)->Texts(c));
            row->setText(c, text);
            // Cells are elided on the right when narrow; the tool tip still gives the whole text.
            row->setToolTip(c, text);
            if (c == FLinkColumn) {
                QFont link = row->font(c);
                link.setUnderline(true);
                row->setFont(c, link);
                row->setForeground(c, QColor(29, 141, 206));
            }
        }
    }
    FitHeight();
}

// The 16 are the grid's left and right margins of 8 set in resizeEvent; change both together.
int TCvPGUIAutofillInfoListFrame::ContentWidth() const { return FColumns->ContentWidth() + 16; }

void TCvPGUIAutofillInfoListFrame::FitHeight() {
    // Widths are settled first, because they decide whether the sideways bar, counted in below, is
    // needed.
    FColumns->Fit();
    // The rows, one more header line and the caption; at least what the grid needs below the caption
    // bar within its margins, and the sideways scroll bar while it shows.
    const int rows = TreeListContentHeight(*Grid);
    // The rows stand on both sides of the max, so only the extras compete: with a header of 24, a
    // caption of 30 and a content top of 30, 54 wins over 46.
    SetSavedHeight(std::max(rows + TreeListHeaderHeight(*Grid) + PnlCaption()->height(), ContentTop() + 16 + rows) +
                   FColumns->SidewaysBarHeight());
}

bool TCvPGUIAutofillInfoListFrame::rhlLinkPropertiesStartClick(QTreeWidgetItem* row) {
    // The address is read from column 2, so a grid with fewer than three columns has none to open.
    if (!row || Grid->columnCount() < 3) return false;
    return OpenUrlOrTell(row->text(2).toStdString());
}

void TCvPGUIAutofillInfoListFrame::resizeEvent(QResizeEvent* event) {
    TCommonAccordionStyleFrame::resizeEvent(event);
    const int top = ContentTop();
    // A frame smaller than its margins gives the grid size 0 instead of a negative one: width 10
    // would otherwise yield -6.
    Grid->setGeometry(8, top + 8, std::max(0, width() - 16), std::max(0, height() - top - 16));
}

}  // namespace cvp
