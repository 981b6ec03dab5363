#pragma once
// The style windows' tests: the real style windows (ToolWindowsTestSupport.h) over one open
// drawing, with glyphs from a synthetic source.
#include "engine/annotation/PLText.h"
#include "engine/annotation/StylesManager.h"
#include "engine/forms/styles/FormStylesBase.h"
#include "engine/forms/styles/StyleWindows.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"

#include <QTreeWidget>

namespace cvp::test {

// A row of a style window's list as its rows say, checked against what the tree shows.
inline std::string RowText(const TStylesForm& w, int row) {
    if (const QTreeWidgetItem* it = w.StylesTL->topLevelItem(row)) {
        EXPECT_EQ(it->text(0).toStdString(), w.Rows().Text(row)) << row;
    } else {
        ADD_FAILURE() << "no item for row " << row;
    }
    return w.Rows().Text(row);
}
inline bool RowBlue(const TStylesForm& w, int row) {
    if (const QTreeWidgetItem* it = w.StylesTL->topLevelItem(row)) {
        EXPECT_EQ(it->foreground(0).color() == QColor(Qt::blue), w.Rows().Blue(row)) << row;
    } else {
        ADD_FAILURE() << "no item for row " << row;
    }
    return w.Rows().Blue(row);
}
inline bool RowBold(const TStylesForm& w, int row) {
    if (const QTreeWidgetItem* it = w.StylesTL->topLevelItem(row)) {
        EXPECT_EQ(it->font(0).bold(), w.Rows().Bold(row)) << row;
    } else {
        ADD_FAILURE() << "no item for row " << row;
    }
    return w.Rows().Bold(row);
}

class StyleWindowsTest : public ToolWindowsTest {
protected:
    void SetUp() override {
        FormsTestApp();
        RegisterAnnotationElementKinds();
        RegisterStyleToolWindows();
        StartApp();
        FileId = App->CreateFile(Dir.Path("files/styles.qvdr"), ft2D, "", nullptr);
        ASSERT_GE(FileId, 0);
        App->SetActiveFile(FileId);
        ASSERT_TRUE(App->AppStyles.StylesManager);
    }
    TStylesManager& sm() { return *App->AppStyles.StylesManager; }
    TPLFile& file() { return *App->ActiveFile(); }
    // What the drawing's store holds for id, read afresh.
    template <class T>
    std::unique_ptr<T> Stored(std::int32_t id) {
        std::unique_ptr<TPLElement> e = file().getElementFromFile(id);
        auto* t = dynamic_cast<T*>(e.get());
        if (!t) return nullptr;
        e.release();
        return std::unique_ptr<T>(t);
    }

    TGlyphSourceScope glyphs{std::make_shared<TSyntheticGlyphSource>()};
    TStyleConfirmationScope yes{[](const std::string&) { return true; }};
    std::int32_t FileId = -1;
};

}  // namespace cvp::test
