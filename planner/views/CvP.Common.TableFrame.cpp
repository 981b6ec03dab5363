#include "planner/views/CvP.Common.TableFrame.h"

#include "planner/kit/Helper.cxTreeList.h"
#include "platform/Exception.h"

#include <xlsxwriter.h>

#include <QFileDialog>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <unistd.h>

namespace cvp {

namespace {

// Rows of 24 pixels with a horizontal grid line; expanded group rows on the table colour.
class TGroupRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return {s.width(), std::max(s.height(), 24)};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        auto* tree = qobject_cast<const QTreeWidget*>(option.widget);
        QModelIndex first = index.siblingAtColumn(0);
        if (tree != nullptr && tree->model()->hasChildren(first) && tree->isExpanded(first)) {
            painter->fillRect(option.rect, GroupRowColor);
            opt.palette.setColor(QPalette::Text, Qt::white);
            opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        }
        QStyledItemDelegate::paint(painter, opt, index);
        painter->save();
        painter->setPen(QColor(216, 216, 216));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// A plain number ("12", "-3,5", "1 000.25"), as its value.
bool PlainNumber(const std::string& text, double& value) {
    std::string s;
    for (char c : text)
        if (c != ' ') s += c == ',' ? '.' : c;
    if (s.empty() || s.size() > 30 || s.find_first_not_of("-0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end != nullptr && *end == '\0';
}

}  // namespace

TCommonTableFrame::TCommonTableFrame(QWidget* parent) : TCommonCvPFrame(parent), FGrid(new QTreeWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FGrid);
    FGrid->setSortingEnabled(true);
    FGrid->setUniformRowHeights(true);
    FGrid->setTextElideMode(Qt::ElideRight);
    FGrid->setAlternatingRowColors(false);
    FGrid->header()->setStretchLastSection(false);
    // Captions are multi-line: a caption wider than its column wraps at its blanks.
    FGrid->header()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    FGrid->setItemDelegate(new TGroupRowDelegate(FGrid));
    FGrid->setColumnCount(0);
    // Hiding a section makes its size 0; the fit counts the width it had.
    connect(FGrid->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0) FWidths[logical] = size;
    });
}

int TCommonTableFrame::ColumnWidth(int logical) const {
    QHeaderView* header = FGrid->header();
    if (!header->isSectionHidden(logical)) return header->sectionSize(logical);
    auto it = FWidths.find(logical);
    return it == FWidths.end() ? header->defaultSectionSize() : it->second;
}

TCommonTableFrame::~TCommonTableFrame() = default;

std::shared_ptr<IReportTable> TCommonTableFrame::GetReportTable() { return std::make_shared<TFrameReportTable>(this); }

bool TCommonTableFrame::IsExpandedGroup(const QTreeWidgetItem& item) {
    return item.childCount() > 0 && item.isExpanded();
}

void TCommonTableFrame::FitColumns() {
    QHeaderView* header = FGrid->header();
    int count = FGrid->columnCount(), visible = 0, sum = 0;
    for (int c = 0; c < count; ++c)
        if (!header->isSectionHidden(c)) {
            ++visible;
            sum += header->sectionSize(c);
        }
    int client = FGrid->viewport()->width();
    if (sum >= client || visible <= 2) return;
    // The first two columns (in their visual order) keep their widths, hidden or not.
    int first = count > 0 ? ColumnWidth(header->logicalIndex(0)) : 0;
    int second = count > 1 ? ColumnWidth(header->logicalIndex(1)) : 0;
    int width = (client - first - second) / (visible - 2);
    for (int v = 2; v < count; ++v) {
        int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c)) header->resizeSection(c, width);
    }
}

void TCommonTableFrame::resizeEvent(QResizeEvent* event) {
    TCommonCvPFrame::resizeEvent(event);
    FitColumns();
}

void TCommonTableFrame::SaveToExcel() {
    QString file = QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить в Excel"), QString(),
                                                QString::fromUtf8("Файлы MS Excel (*.xlsx)"));
    if (file.isEmpty()) return;
    std::filesystem::path path = file.toStdString();
    path.replace_extension(".xlsx");
    ExportToExcel(path);
}

void TCommonTableFrame::ExportToExcel(const std::filesystem::path& file) {
    // Written beside the target and renamed over it, so a failed export leaves the old file.
    std::string temp = (file.parent_path() / (file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw Exception("Cannot write \"" + file.string() + "\"");
    ::close(fd);
    lxw_workbook* book = workbook_new(temp.c_str());
    if (book == nullptr) {
        ::unlink(temp.c_str());
        throw Exception("Cannot write \"" + file.string() + "\"");
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    QHeaderView* header = FGrid->header();
    std::vector<int> cols;
    for (int v = 0; v < FGrid->columnCount(); ++v) {
        int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c)) cols.push_back(c);
    }
    QTreeWidgetItem* head = FGrid->headerItem();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        QString caption = head->text(cols[i]).replace("\r\n", "\n").replace('\r', '\n');  // a line break in a cell
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), caption.toStdString().c_str(), nullptr);
    }
    lxw_row_t row = 1;
    std::function<void(QTreeWidgetItem*, int)> put = [&](QTreeWidgetItem* item, int level) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            std::string text = item->text(cols[i]).toStdString();
            double value = 0;
            if (text.empty()) continue;
            if (PlainNumber(text, value))
                worksheet_write_number(sheet, row, static_cast<lxw_col_t>(i), value, nullptr);
            else
                worksheet_write_string(sheet, row, static_cast<lxw_col_t>(i), text.c_str(), nullptr);
        }
        if (level > 0) {
            lxw_row_col_options options{0, static_cast<uint8_t>(std::min(level, 7)), 0};
            worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options);
        }
        ++row;
        for (int k = 0; k < item->childCount(); ++k) put(item->child(k), level + 1);
    };
    for (int k = 0; k < FGrid->topLevelItemCount(); ++k) put(FGrid->topLevelItem(k), 0);
    lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR || std::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw Exception("Cannot write \"" + file.string() + "\": " + lxw_strerror(err));
    }
}

TFrameReportTable::TFrameReportTable(TCommonTableFrame* owner)
    : FName(owner->GetTableName()), FType(owner->GetTableType()) {
    QTreeWidget* grid = owner->Grid();
    QTreeWidgetItem* head = grid->headerItem();
    for (int c = 0; c < grid->columnCount(); ++c)
        FCols.emplace(ReplaceLineBreaks(head->text(c).toStdString()), c);  // the first column of a caption wins
    for (int k = 0; k < grid->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = grid->topLevelItem(k);
        std::vector<std::string>& row = FRows.emplace_back();
        for (int c = 0; c < grid->columnCount(); ++c) row.push_back(item->text(c).toStdString());
    }
}

std::string TFrameReportTable::TableName() { return FName; }

int32_t TFrameReportTable::RowCount() { return static_cast<int32_t>(FRows.size()); }

TQsVariant TFrameReportTable::Col(const std::string& name, int32_t row) {
    auto it = FCols.find(name);
    if (it == FCols.end() || row < 0 || row >= RowCount()) return {};
    return FRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(it->second)];
}

TReportTableType TFrameReportTable::GetType() { return FType; }

}  // namespace cvp
