#pragma once
// The annotation commands on the command harness without a window: the annotation element kinds,
// glyphs from a synthetic source and the active drawing's styles. The commands a test runs are
// registered by the test.
#include "engine/annotation/PLText.h"
#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLTable.h"
#include "engine/commands/support/CommandHarness.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"

#include <gtest/gtest.h>

namespace cvp::test {

class AnnotateCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterAnnotationElementKinds(true);
    }
    TStylesManager& Styles() { return *app().AppStyles.StylesManager; }
    // A named text style stored in the drawing (accepted, as one read from the file).
    std::shared_ptr<TTxtStyle> AddTextStyle(const std::string& name, float height) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = name;
        fs.SymbolHeight = height;
        fs.SymbolWidth = height * 0.8f;
        auto s = std::make_shared<TTxtStyle>(name, fs);
        Styles().TextStyles.AddObject(s);
        Styles().TextStyles.Accept(*s, false);
        return Styles().TextStyles.GetStyle(name);
    }
    // The texts of the active drawing, in the order they were registered.
    std::vector<TPLText*> Texts() {
        std::vector<TPLText*> out;
        for (std::int32_t id = 1; id <= Drawing().LastId(); ++id)
            if (Drawing().ElementExist(id))
                if (auto* t = dynamic_cast<TPLText*>(Drawing().GetElement(id))) out.push_back(t);
        return out;
    }

    // A table of the active drawing of data rows: columns and rows of the sizes given, its top-left
    // corner at origin, in the unnamed table style.
    TPLTable* AddTable(const TVector3D& origin, int columns, int rows, double width, double height) {
        auto table =
            std::make_unique<TPLTable>("", origin, TVector3F{0, 0, 1}, TVector3F{1, 0, 0}, columns, rows, 1, width,
                                       std::make_shared<TTableStyle>(), cctDataRow, cctDataRow, cctDataRow, &Styles());
        table->BeginUpdate();
        for (int r = 0; r < rows; ++r) table->SetRowHeight(r, height);
        table->EndUpdate();
        return static_cast<TPLTable*>(Add(std::move(table)));
    }

    TGlyphSourceScope Glyphs{std::make_shared<TSyntheticGlyphSource>()};
};

}  // namespace cvp::test
