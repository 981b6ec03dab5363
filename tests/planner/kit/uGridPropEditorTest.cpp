/*
 * Registers small classes with the grid property editor, shows their objects in a grid, and checks
 * the rows, the detail tables and what an edit writes back. Registration names grids and views by
 * marker type; BindGrid and BindGridView then tie a marker to a real widget, and ShowEditor needs
 * both. An edited table item reaches the object through the setter lambda registered for its
 * property. The editor is a singleton, so the fixture frees it after each test and registers the
 * classes again.
 */
#include "planner/kit/uGridPropEditor.h"

#include "KitGuiMain.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <array>

namespace cvp {
namespace {

// The markers are empty because only their type matters: each serves as a template argument that
// links a registration to a binding.
struct TMainGrid {};
struct TOtherGrid {};
struct TListView {};
struct TMatrixView {};
struct TUnboundView {};

// A class shown in the grid: a plain property, a list and a matrix, with captions.
struct TRoomProps {
    QString name = "Помещение 101";
    std::vector<int> marks{10, 20, 30};
    // The last column holds invalid QVariants, and the detail table is expected to show two
    // columns, not three.
    std::array<std::array<QVariant, 3>, 2> matrix{{{1.5, 2.5, QVariant()}, {3.5, 4.5, QVariant()}}};
    // Counts setter calls, so a test can tell a skipped write from one that stored an equal value.
    int sets = 0;
    bool firstExpanded = false;
};

// Registered without a Grid marker, so ShowEditor adds no level even when a grid is passed to it.
struct TNoGridProps {
    int value = 1;
};

// Both of its properties are registered with the same view marker and the same number, 1.
// Registration accepts this; ShowEditor throws EGridPropError.
struct TClashProps {};

// TKitAppFirst is a base, so it is constructed before the grid and view members.
struct TGridPropFixture : ::testing::Test, test::TKitAppFirst {
    static void SetUpTestSuite() {
        RegisterGridPropClass<TRoomProps>()
            .Grid<TMainGrid>()
            .Property("gridCaptionProp", [](const TRoomProps& o) { return QVariant(o.name); })
            .Indexed("gridPropsExpanded",
                     [](const TRoomProps& o, int row) { return QVariant(row == 0 && o.firstExpanded); })
            .Indexed2(
                "Matrix",
                [](const TRoomProps& o, int r, int c) {
                    if (r < 0 || r >= 2 || c < 0 || c >= 3) return QVariant();
                    return o.matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                },
                [](TRoomProps& o, int r, int c, const QVariant& v) {
                    ++o.sets;
                    o.matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = v;
                })
            .View<TMatrixView>(2)
            .Indexed("MatrixCaptions",
                     [](const TRoomProps&, int i) {
                         // Index -1 is the caption of the row itself and 0 and up are column
                         // captions, hence the shift by one: -1 gives "Матрица", 1 gives "B", 2 an
                         // invalid QVariant.
                         static const char* captions[] = {"Матрица", "A", "B"};
                         return i >= -1 && i < 2 ? QVariant(QString::fromUtf8(captions[i + 1])) : QVariant();
                     })
            .Property(
                "Name", [](const TRoomProps& o) { return QVariant(o.name); },
                [](TRoomProps& o, const QVariant& v) {
                    ++o.sets;
                    o.name = v.toString();
                })
            .View<TListView>(1)
            .Indexed(
                "Marks",
                [](const TRoomProps& o, int i) {
                    return i >= 0 && i < static_cast<int>(o.marks.size())
                               ? QVariant(o.marks[static_cast<std::size_t>(i)])
                               : QVariant();
                },
                [](TRoomProps& o, int i, const QVariant& v) {
                    ++o.sets;
                    o.marks[static_cast<std::size_t>(i)] = v.toInt();
                })
            .View<TUnboundView>(3);
        RegisterGridPropClass<TNoGridProps>()
            .Property("Value", [](const TNoGridProps& o) { return QVariant(o.value); })
            .View<TListView>(1);
        RegisterGridPropClass<TClashProps>()
            .Grid<TOtherGrid>()
            .Property("A", [](const TClashProps&) { return QVariant(1); })
            .View<TListView>(1)
            .Property("B", [](const TClashProps&) { return QVariant(2); })
            .View<TListView>(1);
    }
    // Taken when the fixture is constructed; it must not be used after FreeInstance, which ends
    // the object it refers to.
    TGridPropEditor& editor = TGridPropEditor::GetInstance();
    TPropGridView listView, matrixView;
    TPropGrid grid;
    void SetUp() override {
        editor.BindGridView<TListView>(&listView);
        editor.BindGridView<TMatrixView>(&matrixView);
        editor.BindGrid<TMainGrid>(&grid);
    }
    void TearDown() override {
        TSingleton::FreeInstance<TGridPropEditor>();
        // The next test gets a new editor instance, and gtest itself calls this only once for the
        // suite, so the classes are registered again here.
        SetUpTestSuite();
    }
};

TEST_F(TGridPropFixture, RowsFollowSortOrderWithCaptionsViewsAndValues) {
    TRoomProps room;
    editor.ShowEditor(room);  // the grid bound to the class's marker
    TPropGridLevel* level = grid.ActiveLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(grid.Caption(), "Помещение 101");
    // Only properties given a View become rows. Name (1), Matrix (2) and Marks (3) follow their
    // numbers, although Matrix was registered first.
    ASSERT_EQ(level->RowCount(), 3);
    EXPECT_EQ(level->RowText(0), "");  // Name: no captions property
    EXPECT_EQ(level->RowText(1), "Матрица");
    EXPECT_TRUE(level->RowExpanded(0) == false && level->RowExpanded(1) == false);

    QTableWidget* name = level->Detail(0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->columnCount(), 1);
    EXPECT_EQ(name->rowCount(), 1);
    EXPECT_EQ(name->item(0, 0)->data(Qt::EditRole).toString(), "Помещение 101");

    QTableWidget* matrix = level->Detail(1);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->columnCount(), 2);
    EXPECT_EQ(matrix->horizontalHeaderItem(1)->text(), "B");
    EXPECT_EQ(matrix->rowCount(), 2);
    EXPECT_DOUBLE_EQ(matrix->item(1, 1)->data(Qt::EditRole).toDouble(), 4.5);

    EXPECT_EQ(level->Detail(2), nullptr);  // Marks: no view bound to its marker
    EXPECT_EQ(level->DetailEmptyText(2), "No GridView for display");

    room.firstExpanded = true;
    // The changed flag is read when the object is shown again.
    editor.ShowEditor(room, &grid);
    EXPECT_EQ(grid.LevelCount(), 1);  // the level is reused
    EXPECT_TRUE(grid.ActiveLevel()->RowExpanded(0));
    EXPECT_FALSE(grid.ActiveLevel()->RowExpanded(1));
}

TEST_F(TGridPropFixture, EditsWriteExactlyTheChangedElement) {
    TRoomProps room;
    editor.ShowEditor(room, &grid);
    QTableWidget* matrix = grid.ActiveLevel()->Detail(1);
    // Table row and column are the getter's r and c, so this replaces 3.5 in matrix[1][0] with one
    // setter call.
    matrix->item(1, 0)->setData(Qt::EditRole, 9.25);
    EXPECT_EQ(room.sets, 1);
    EXPECT_DOUBLE_EQ(room.matrix[1][0].toDouble(), 9.25);
    EXPECT_DOUBLE_EQ(room.matrix[0][0].toDouble(), 1.5);
    matrix->item(0, 1)->setData(Qt::EditRole, QString("2.5"));  // same value as text: nothing is written
    EXPECT_EQ(room.sets, 1);

    grid.ActiveLevel()->Detail(0)->item(0, 0)->setData(Qt::EditRole, QString("Склад"));
    EXPECT_EQ(room.name, "Склад");
    EXPECT_EQ(room.sets, 2);
}

TEST_F(TGridPropFixture, NothingIsShownWithoutMarkerOrGrid) {
    TNoGridProps plain;
    editor.ShowEditor(plain, &grid);
    EXPECT_EQ(grid.LevelCount(), 0);

    // Drops the bindings made in SetUp while keeping the classes known; from here only the newly
    // fetched instance may be used.
    TSingleton::FreeInstance<TGridPropEditor>();
    SetUpTestSuite();
    TGridPropEditor& fresh = TGridPropEditor::GetInstance();
    TRoomProps room;
    fresh.ShowEditor(room);  // no grid bound to the marker
    EXPECT_EQ(grid.LevelCount(), 0);

    TClashProps clash;
    // The grid is passed directly because TOtherGrid is never bound; without it the clash would
    // not be what is tested.
    EXPECT_THROW(fresh.ShowEditor(clash, &grid), EGridPropError);
}

TEST_F(TGridPropFixture, BindingTheGridAgainRemovesItsLevels) {
    TRoomProps room;
    editor.ShowEditor(room);
    ASSERT_EQ(grid.LevelCount(), 1);
    // Even the same grid under the same marker loses its levels, and the next ShowEditor builds
    // one anew.
    editor.BindGrid<TMainGrid>(&grid);
    EXPECT_EQ(grid.LevelCount(), 0);
    editor.ShowEditor(room, &grid);
    EXPECT_EQ(grid.LevelCount(), 1);
}

}  // namespace
}  // namespace cvp
