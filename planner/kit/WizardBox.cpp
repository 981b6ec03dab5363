/*
 * Draws a wizard's step list into an off-screen pixmap and turns clicks into page changes. A
 * change of pages, index or size goes through Redraw and so through Rows, which lets PreparePages
 * insert and flag the group headers, lays out the visible rows and records their pages in
 * FIndexes. ClickAt uses FIndexes to get from a row back to its page. Because preparing can insert
 * pages and shift FPageIndex, an index taken before a redraw may be stale after it; IndexOfData
 * finds a page again by its data.
 */
#include "planner/kit/WizardBox.h"

#include "planner/kit/Helper.cxButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace cvp {

namespace {
// Splits at the first backslash only: "A\B\C" belongs to group "A" and is captioned "B\C".
QString GroupOf(const QString& name) {
    const int pos = name.indexOf('\\');
    return pos < 0 ? QString() : name.left(pos);
}
bool HasGroup(const QString& name) { return name.contains('\\'); }
// The caption of a page's row: a step of a group shows its name without the group's.
QString StepCaption(const QString& name) { return HasGroup(name) ? name.mid(name.indexOf('\\') + 1) : name; }
// The bounds of row r in a box of the given width: a group's step sits 16 pixels further in.
QRect RowBounds(bool subStep, int r, int width, int height, int top) {
    // Both corners are inclusive, hence the -1 terms: with height 48 and top 2, row 1 covers y 50
    // to 97 and touches row 2 at 98. The visible gap between rows comes from DrawnRow, which takes
    // a pixel off the top and bottom.
    return QRect(QPoint(24 + (subStep ? 16 : 0), r * height + top), QPoint(width - 5 - 1, (r + 1) * height + top - 1));
}
// A row's bounds widened as the row is drawn.
QRect DrawnRow(const QRect& bounds) { return bounds.adjusted(-20, 1, 1, -1); }
// The caption's room in a drawn row: 48 pixels in from its left.
QRect CaptionRect(const QRect& row) { return row.adjusted(48, 0, 0, 0); }
constexpr int kCaptionSpare = 4;  // above and below a caption that fits
}  // namespace

TWizardBox::TWizardBox(QWidget* parent) : QWidget(parent) {
    // Sizes are given for 96 dpi and rounded: at 120 dpi the scale is 1.25, so the space becomes 3
    // and the row height 60.
    const double scale = logicalDpiY() / 96.0;
    FVSpace = static_cast<int>(2 * scale + 0.5);
    FHeight = static_cast<int>(48 * scale + 0.5);
    BackgroundColor = QColor(0, 64, 128);
    BorderColor = Qt::white;
    InactiveFontColor = Qt::black;
    ActiveFontColor = Qt::black;
    setAttribute(Qt::WA_OpaquePaintEvent);  // the buffer covers everything: no erasing
}

void TWizardBox::SetPages(std::vector<TWizardBoxPage> pages) {
    FPages = std::move(pages);
    Redraw();
}

void TWizardBox::AddPage(const QString& name, const void* data) {
    FPages.push_back({name, data});
    Redraw();
}

int TWizardBox::IndexOfData(const void* data) const {
    for (std::size_t i = 0; i < FPages.size(); ++i)
        if (FPages[i].Data == data) return static_cast<int>(i);
    return -1;
}

// The index is not checked here; Rows treats one outside the pages as no current page. Neither
// OnChanging nor OnChange is called, so code can move the list even where clicks are refused.
void TWizardBox::SetPageIndex(int index) {
    FPageIndex = index;
    Redraw();
}

// Safe to repeat: flags are rebuilt from nothing, and a header inserted earlier is found by its
// name and only flagged again. For "Start", "Net\A", "Net\B" the step at 1 finds no page "Net", so
// one is inserted at 1 and the steps move to 2 and 3; "Net\B" continues the same group and is
// skipped.
void TWizardBox::PreparePages() {
    FHeaders.assign(FPages.size(), false);
    QString previousGroup;
    bool anyGroup = false;
    for (std::size_t i = 0; i < FPages.size(); ++i) {
        if (!HasGroup(FPages[i].Name)) continue;
        const QString group = GroupOf(FPages[i].Name);
        if (anyGroup && group == previousGroup) continue;
        anyGroup = true;
        previousGroup = group;
        int found = -1;
        for (std::size_t k = 0; k < FPages.size(); ++k)
            if (FPages[k].Name == group) {
                found = static_cast<int>(k);
                break;
            }
        if (found < 0) {
            FPages.insert(FPages.begin() + static_cast<std::ptrdiff_t>(i), TWizardBoxPage{group, nullptr});
            FHeaders.insert(FHeaders.begin() + static_cast<std::ptrdiff_t>(i), true);
            // Keeps the current index on the same page after the insertion: 1 becomes 2 when the
            // header goes in at 1.
            if (FPageIndex >= static_cast<int>(i)) ++FPageIndex;
            ++i;  // the sub-step moved one on
        } else if (found < static_cast<int>(i)) {
            FHeaders[static_cast<std::size_t>(found)] = true;
        }
    }
}

// The size of FHeaders is checked, not that of FPages, since FHeaders is shorter until the pages
// have been prepared.
bool TWizardBox::IsGroupHeader(int page) const {
    return page >= 0 && page < static_cast<int>(FHeaders.size()) && FHeaders[static_cast<std::size_t>(page)];
}

int TWizardBox::StepOf(int page) const {
    if (!IsGroupHeader(page)) return page;
    const QString& group = FPages[static_cast<std::size_t>(page)].Name;
    for (std::size_t k = 0; k < FPages.size(); ++k)
        if (HasGroup(FPages[k].Name) && GroupOf(FPages[k].Name) == group) return static_cast<int>(k);
    return page;
}

std::vector<TWizardBoxRow> TWizardBox::Rows() {
    PreparePages();
    std::vector<TWizardBoxRow> rows;
    const int count = static_cast<int>(FPages.size());
    // A header is never current while it has sub-steps: its first sub-step stands in for it, which
    // also opens the group. With no valid index nothing is highlighted and all sub-steps stay
    // hidden.
    const int current = (FPageIndex >= 0 && FPageIndex < count) ? StepOf(FPageIndex) : -1;
    const QString currentGroup = current >= 0 ? GroupOf(FPages[static_cast<std::size_t>(current)].Name) : QString();
    for (int i = 0; i < count; ++i) {
        const QString& name = FPages[static_cast<std::size_t>(i)].Name;
        TWizardBoxRow row;
        row.Page = i;
        row.Header = IsGroupHeader(i);
        row.Current = i == current;
        if (HasGroup(name)) {
            if (current < 0 || GroupOf(name) != currentGroup) continue;
            row.SubStep = true;
        }
        row.Caption = StepCaption(name);
        // The position counts visible rows, while Page keeps the index among all pages. Numbers
        // can therefore jump: with a closed group of two sub-steps at 2 and 3, the rows show 1, 2
        // and 5.
        row.Bounds = RowBounds(row.SubStep, static_cast<int>(rows.size()), width(), FHeight, FVSpace);
        rows.push_back(row);
    }
    FIndexes.clear();
    for (const auto& row : rows) FIndexes.push_back(row.Page);
    return rows;
}

void TWizardBox::DrawInto(QPixmap& buffer) {
    QPainter p(&buffer);
    p.fillRect(buffer.rect(), BackgroundColor);
    if (OnPaintBackground) OnPaintBackground(*this, p, buffer.rect());
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const TWizardBoxRow& row : Rows()) {
        const QRect r = DrawnRow(row.Bounds);
        p.fillPath(RoundRectPath(r.left(), r.top(), r.width(), r.height(), 4),
                   row.Current ? QColor(96, 100, 124) : QColor(72, 75, 94));
        const QRect circle(r.left() + 4, r.top() + (r.height() - 32) / 2, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(row.Current ? QColor(0, 120, 215) : QColor(45, 92, 139));
        p.drawEllipse(circle);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, QString::number(row.Page + 1));
        QFont captionFont = font();
        captionFont.setBold(row.Header && !row.Current);
        p.setFont(captionFont);
        p.setPen(row.Current ? ActiveFontColor : InactiveFontColor);
        p.drawText(CaptionRect(r), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row.Caption);
    }
}

// Measures all pages, including sub-steps now hidden, in bold, so the width still holds when a
// group opens. The search goes in steps of 4 and ends at twice the minimum: from 220 it stops at
// 440 and returns that even if a caption still does not fit.
int TWizardBox::WidthForCaptions(int least) const {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const auto fits = [&](int w) {
        for (const TWizardBoxPage& page : FPages) {
            // The page's row as Rows() places it at width w, as it is drawn.
            const QRect room = CaptionRect(DrawnRow(RowBounds(HasGroup(page.Name), 0, w, FHeight, 0)));
            const QString caption = StepCaption(page.Name);
            const QRect need =
                fm.boundingRect(QRect(0, 0, room.width(), 10 * FHeight), Qt::AlignLeft | Qt::TextWordWrap, caption);
            // The width is tested too, because a single long word cannot wrap and would stick out
            // sideways. At row height 48 the drawn row is 46 high, which leaves 38 for the text.
            if (need.width() > room.width() || need.height() + 2 * kCaptionSpare > room.height()) return false;
        }
        return true;
    };
    int w = least;
    while (!fits(w) && w < 2 * least) w += 4;
    return w;
}

void TWizardBox::Redraw() {
    // Without an area there is nothing to draw, but the headers, FPageIndex and FIndexes must
    // still be brought up to date.
    if (width() <= 0 || height() <= 0) {
        Rows();
        return;
    }
    FBuffer = QPixmap(size());
    DrawInto(FBuffer);
    update();
}

void TWizardBox::paintEvent(QPaintEvent*) {
    if (FBuffer.size() != size()) Redraw();
    QPainter p(this);
    p.drawPixmap(0, 0, FBuffer);
}

void TWizardBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Redraw();
}

void TWizardBox::ClickAt(int y) {
    // Needed because integer division rounds toward zero: y = 0 would give (0 - 2) / 48 = 0 and
    // hit the first row.
    if (y < FVSpace) return;
    Rows();
    const int row = (y - FVSpace) / FHeight;
    if (row < 0 || row >= static_cast<int>(FIndexes.size())) return;
    // A click on a header offers the group's first sub-step.
    const int page = StepOf(FIndexes[static_cast<std::size_t>(row)]);
    bool allow = true;
    if (OnChanging) OnChanging(*this, FPageIndex, page, allow);
    if (!allow) return;
    const int previous = FPageIndex;
    SetPageIndex(page);
    if (OnChange) {
        // An exception from OnChange cancels the change: the previous index comes back and the
        // exception goes no further.
        try {
            OnChange(*this);
        } catch (...) {
            SetPageIndex(previous);
        }
    }
}

void TWizardBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ClickAt(static_cast<int>(event->position().y()));
}

}  // namespace cvp
