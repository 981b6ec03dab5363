#include "planner/views/CvP.Common.TableFrame.h"

#include "engine/views/QtAppUi.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/FileError.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

#include <xlsxwriter.h>

#include <QBrush>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// A number as the grid writes it (`NumberText`: "1 350.0", "-12.5", "1e-05"), as its value. A
// leading zero ("001") or a group that is not three digits ("3 5") is text: codes keep their zeros.
bool PlainNumber(const std::string& text, double& value) {
    const TFormatSettings& fs = NumberTextSettings();
    std::string plain;  // without the thousands separators, with "." for the decimal one
    std::size_t i = 0, n = text.size();
    auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    if (i < n && text[i] == '-') plain += text[i++];
    const std::size_t start = i;
    while (digit(i)) plain += text[i++];
    const std::size_t lead = i - start;
    if (lead == 0 || (lead > 1 && text[start] == '0')) return false;
    if (i < n && text[i] == fs.ThousandSeparator) {
        if (lead > 3 || text[start] == '0') return false;
        while (i < n && text[i] == fs.ThousandSeparator) {
            if (!digit(i + 1) || !digit(i + 2) || !digit(i + 3) || digit(i + 4)) return false;
            plain.append(text, i + 1, 3);
            i += 4;
        }
    }
    if (i < n && text[i] == fs.DecimalSeparator) {
        plain += '.';
        if (!digit(++i)) return false;
        while (digit(i)) plain += text[i++];
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        if (!digit(i)) return false;
        while (digit(i)) plain += text[i++];
    }
    if (i != n) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(plain.c_str(), &end);
    return end == plain.c_str() + plain.size() && errno == 0 && std::isfinite(value);
}

// A header's caption as the user sees it: none where the header shows a picture in its place
// (its text drawn transparent).
std::string ShownCaption(QTreeWidgetItem* head, int column) {
    const QVariant v = head->data(column, Qt::ForegroundRole);
    const QColor colour = v.userType() == QMetaType::QBrush ? v.value<QBrush>().color() : v.value<QColor>();
    if (v.isValid() && colour.isValid() && colour.alpha() == 0) return {};
    return head->text(column).replace("\r\n", "\n").replace('\r', '\n').toStdString();  // a line break in a cell
}

// A new file beside the target for the workbook, made as any new file of the user is (the umask
// and the folder's default permissions apply); a target that exists passes its permissions on.
std::string MakeWorkbookTemp(const std::filesystem::path& file) {
    struct stat st {};
    const bool replaces = ::stat(file.c_str(), &st) == 0;
    // what exports killed part-way left beside it
    RemoveStaleTemporaries(file);
    std::string temp;
    const int fd = CreateMarkedTemporary(file, temp, 0666);
    if (fd < 0) throw Exception(CannotWriteText(file, errno));
    if (replaces) (void)::fchmod(fd, st.st_mode & 0777);
    ::close(fd);
    return temp;
}

}  // namespace

std::string ExcelSheetName(const std::string& caption) {
    // At most 31 characters, none of []:*?/\, not beginning or ending with an apostrophe.
    std::u32string name;
    for (char32_t c : utf8::ToU32(caption))
        name += std::u32string_view(U"[]:*?/\\").find(c) == std::u32string_view::npos ? c : U' ';
    auto trim = [&name] {
        while (!name.empty() && (name.front() == U' ' || name.front() == U'\'')) name.erase(0, 1);
        while (!name.empty() && (name.back() == U' ' || name.back() == U'\'')) name.pop_back();
    };
    trim();
    if (name.size() > 31) name.resize(31);
    trim();
    return utf8::FromU32(name);
}

TCommonTableFrame::TCommonTableFrame(QWidget* parent) : TCommonCvPFrame(parent), FGrid(new QTreeWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FGrid);
    // Captions are multi-line: a caption wider than its column wraps at its blanks, and the header
    // is as high as the caption of the most lines.
    FGrid->setHeader(new TWrappedHeaderView(FGrid));
    FGrid->setSortingEnabled(true);
    FGrid->setUniformRowHeights(true);
    FGrid->setTextElideMode(Qt::ElideRight);
    FGrid->setAlternatingRowColors(false);
    FGrid->header()->setStretchLastSection(false);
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
    // The workbook's extension is forced by the dialog, before it asks about replacing a file.
    const std::optional<std::string> file = RunSaveFileDialog(
        this, "Сохранить в Excel", "Файлы MS Excel (*.xlsx)|*.xlsx", "", "xlsx", TDefaultExtension::Force);
    if (!file) return;
    try {
        ExportToExcel(*file);
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what());
    }
}

void TCommonTableFrame::ExportToExcel(const std::filesystem::path& file) {
    // Written beside the target and renamed over it, so a failed export leaves the old file.
    const std::string temp = MakeWorkbookTemp(file);
    lxw_workbook* book = workbook_new(temp.c_str());
    if (book == nullptr) {
        ::unlink(temp.c_str());
        throw Exception(CannotWriteText(file, "книга не создана"));
    }
    // The sheet is named after the table ("Лист1" style names tell nothing).
    const std::string sheetName = ExcelSheetName(GetTableName());
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.empty() ? nullptr : sheetName.c_str());
    if (sheet == nullptr) sheet = workbook_add_worksheet(book, nullptr);
    QHeaderView* header = FGrid->header();
    QTreeWidgetItem* head = FGrid->headerItem();
    // The visible columns that show some text: a column of check boxes under a picture (the
    // elements' tick column) holds none and would be an empty first column of the sheet.
    std::function<bool(QTreeWidgetItem*, int)> holdsText = [&](QTreeWidgetItem* item, int c) {
        if (!item->text(c).isEmpty()) return true;
        for (int k = 0; k < item->childCount(); ++k)
            if (holdsText(item->child(k), c)) return true;
        return false;
    };
    std::vector<int> cols;
    for (int v = 0; v < FGrid->columnCount(); ++v) {
        int c = header->logicalIndex(v);
        if (header->isSectionHidden(c)) continue;
        bool text = !ShownCaption(head, c).empty();
        for (int k = 0; !text && k < FGrid->topLevelItemCount(); ++k) text = holdsText(FGrid->topLevelItem(k), c);
        if (text) cols.push_back(c);
    }
    // Each column as wide as the grid shows it: a sheet's column width counts the widths of a digit
    // of the sheet's font, so the grid's pixels go as the digits of the grid's font they hold.
    const QFontMetrics metrics(FGrid->font());
    int digit = 1;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    for (std::size_t i = 0; i < cols.size(); ++i)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                             static_cast<double>(header->sectionSize(cols[i])) / digit, nullptr);
    // The captions wrapped as the grid wraps them, the row as high as the caption of the most lines.
    lxw_format* captionFormat = workbook_add_format(book);
    format_set_text_wrap(captionFormat);
    format_set_align(captionFormat, LXW_ALIGN_CENTER);
    format_set_align(captionFormat, LXW_ALIGN_VERTICAL_CENTER);
    const auto* wrapping = dynamic_cast<const TWrappedHeaderView*>(header);
    int captionLines = 1;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string caption = ShownCaption(head, cols[i]);
        if (caption.empty()) continue;
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), caption.c_str(), captionFormat);
        const int breaks = static_cast<int>(std::count(caption.begin(), caption.end(), '\n'));
        captionLines = std::max({captionLines, breaks + 1, wrapping ? wrapping->CaptionLines(cols[i]) : 1});
    }
    if (captionLines > 1) worksheet_set_row(sheet, 0, captionLines * LXW_DEF_ROW_HEIGHT, nullptr);
    std::vector<bool> textOnly;
    for (int c : cols) textOnly.push_back(IsTextColumn(c));
    lxw_row_t row = 1;
    std::function<void(QTreeWidgetItem*, int)> put = [&](QTreeWidgetItem* item, int level) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            std::string text = item->text(cols[i]).toStdString();
            double value = 0;
            if (text.empty()) continue;
            if (!textOnly[i] && PlainNumber(text, value))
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
        const std::string reason =
            err != LXW_NO_ERROR ? std::string("ошибка записи книги (") + lxw_strerror(err) + ")" : FileErrorText(errno);
        ::unlink(temp.c_str());
        throw Exception(CannotWriteText(file, reason));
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
