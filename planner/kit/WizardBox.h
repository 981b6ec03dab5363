#pragma once
// `TWizardBox`: the step list of a wizard. Each page is a step; a page named "group\step" is a sub-step
// of that group: a header row for the group is put in before its first sub-step (a page of the group's
// name is inserted when there is none), and sub-steps are listed only while the current page is in their
// group. Each row shows the page's number (its position among all pages, plus 1) in a circle and its
// caption. A click offers the row's page through `OnChanging`; only an allowed change moves `PageIndex`.
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace cvp {

struct TWizardBoxPage {
    QString Name;
    const void* Data = nullptr;  // the owner's descriptor of the page, not owned
};

// One drawn row of the step list.
struct TWizardBoxRow {
    int Page = -1;        // index in Pages
    QString Caption;      // the name without its group
    bool Header = false;  // a group header
    bool SubStep = false;
    bool Current = false;
    QRect Bounds;  // the row's rectangle before widening
};

class TWizardBox : public QWidget {
    Q_OBJECT
public:
    explicit TWizardBox(QWidget* parent = nullptr);

    // The pages; changing them redraws.
    const std::vector<TWizardBoxPage>& Pages() const { return FPages; }
    void SetPages(std::vector<TWizardBoxPage> pages);
    void AddPage(const QString& name, const void* data = nullptr);
    // Index of the page with that data, -1 when none.
    int IndexOfData(const void* data) const;

    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int index);

    QColor BackgroundColor, BorderColor, InactiveFontColor, ActiveFontColor;

    std::function<void(TWizardBox&)> OnChange;
    std::function<void(TWizardBox&, int currentPage, int newPage, bool& allow)> OnChanging;
    std::function<void(TWizardBox&, QPainter&, const QRect&)> OnPaintBackground;

    // Inserts the missing group headers and flags the headers (what drawing does first).
    void PreparePages();
    bool IsGroupHeader(int page) const;
    // The rows as drawn now.
    std::vector<TWizardBoxRow> Rows();
    // The click at y (in widget coordinates): the row's page is offered and, when allowed, becomes current.
    void ClickAt(int y);

    // The least width from `least` on at which the caption of every page, bold, word-wrapped, fits its
    // row with a few pixels to spare above and below.
    int WidthForCaptions(int least) const;

    int RowHeight() const { return FHeight; }
    int RowSpace() const { return FVSpace; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Redraw();
    void DrawInto(QPixmap& buffer);
    // The first sub-step of a group header, or the page itself.
    int StepOf(int page) const;
    std::vector<TWizardBoxPage> FPages;
    std::vector<bool> FHeaders;
    std::vector<int> FIndexes;  // the page of each drawn row
    int FPageIndex = -1;
    int FVSpace = 2, FHeight = 48;
    QPixmap FBuffer;
};

}  // namespace cvp
