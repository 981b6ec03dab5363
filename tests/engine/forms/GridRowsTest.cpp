// A window's grid laid out from a table of rows: where each cell lands, how wide it is, and the
// labels made from texts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include "engine/forms/GridRows.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"
#include "infrastructure/uloc.h"

namespace cvp {
namespace {

struct TPlace {
    int Row, Column, RowSpan, ColumnSpan;
    bool operator==(const TPlace&) const = default;
};

TPlace PlaceOf(QGridLayout& grid, QLayoutItem* item) {
    const int i = grid.indexOf(item);
    TPlace p{-1, -1, 0, 0};
    if (i >= 0) grid.getItemPosition(i, &p.Row, &p.Column, &p.RowSpan, &p.ColumnSpan);
    return p;
}

TPlace PlaceOf(QGridLayout& grid, QWidget* w) { return PlaceOf(grid, grid.itemAt(grid.indexOf(w))); }

QLabel* LabelAt(QGridLayout& grid, int row, int column) {
    QLayoutItem* item = grid.itemAtPosition(row, column);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

class GridRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::FormsTestApp();
        window = std::make_unique<QWidget>();
        grid = new QGridLayout(window.get());
    }
    void TearDown() override { LocStrings().Clear(); }
    std::unique_ptr<QWidget> window;
    QGridLayout* grid = nullptr;
};

TEST_F(GridRowsTest, CellsGoLeftToRightFromColumnZeroWithTheirSpans) {
    auto* width = new QLineEdit(window.get());
    auto* height = new QLineEdit(window.get());
    auto* lock = new QCheckBox(window.get());
    auto* wide = new QLineEdit(window.get());
    auto* strip = new QHBoxLayout;
    const int next = AddGridRows(
        *grid, 2,
        {{"Ширина", width, "мм"}, {"", height}, {Span(lock, 3)}, {"Цвет", Span(wide, 5), "мм"}, {Span(strip, 2)}});
    EXPECT_EQ(next, 7);
    const struct {
        QWidget* Widget;
        TPlace Place;
    } cases[] = {
        {width, {2, 1, 1, 1}},
        {height, {3, 1, 1, 1}},
        {lock, {4, 0, 1, 3}},
        {wide, {5, 1, 1, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceOf(*grid, c.Widget), c.Place) << c.Widget->objectName().toStdString();
    EXPECT_EQ(PlaceOf(*grid, static_cast<QLayoutItem*>(strip)), (TPlace{6, 0, 1, 2}));
    // The label after a spanned cell takes the column after the span.
    ASSERT_TRUE(LabelAt(*grid, 5, 6));
    EXPECT_EQ(LabelAt(*grid, 5, 6)->text(), "мм");
    // An empty text leaves its column empty.
    EXPECT_EQ(grid->itemAtPosition(3, 0), nullptr);
    EXPECT_EQ(grid->count(), 9);
}

TEST_F(GridRowsTest, LabelsAreTranslatedAndBelongToTheOwner) {
    LocStrings().strdict("TLF")[EncodeLocText("Высота")] = "Height";
    auto* edit = new QLineEdit(window.get());
    AddGridRows(*grid, 0, {{"Высота", edit}});
    QLabel* label = LabelAt(*grid, 0, 0);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Height");
    EXPECT_EQ(label->parentWidget(), window.get());

    // A grid not yet in a window gives its labels to the owner named.
    QWidget owner;
    QGridLayout loose;
    AddGridRows(loose, 0, {{"Высота", new QLineEdit(&owner)}}, &owner);
    ASSERT_TRUE(LabelAt(loose, 0, 0));
    EXPECT_EQ(LabelAt(loose, 0, 0)->parentWidget(), &owner);
}

}  // namespace
}  // namespace cvp
