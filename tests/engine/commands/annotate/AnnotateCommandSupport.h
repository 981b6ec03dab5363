#pragma once
// The annotation commands on the command harness without a window: the annotation element kinds,
// glyphs from a synthetic source and the active drawing's styles. The commands a test runs are
// registered by the test.
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLTable.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/elements/PLHandle.h"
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

    std::vector<TPLTextNode*> Nodes() {
        std::vector<TPLTextNode*> out;
        for (std::int32_t id = 1; id <= Drawing().LastId(); ++id)
            if (Drawing().ElementExist(id))
                if (auto* n = dynamic_cast<TPLTextNode*>(Drawing().GetElement(id))) out.push_back(n);
        return out;
    }
    void PlaceNodes(std::initializer_list<TVector3D> at) {
        KeyIn("Place TextNode");
        for (const TVector3D& p : at) DataPoint(p);
        ResetClick();
    }
    TPLText* AddText(const std::string& content, const TVector3D& at) {
        auto t = TPLText::Create2(content, Styles().GetTextStyleInstance(""), at, {0, 0, 1}, {1, 0, 0}, 0);
        return static_cast<TPLText*>(Add(std::move(t)));
    }
    // The grip of the kind on the element, handed to the command manager as a click on it does.
    void ClickGrip(TPLElement& e, THandleType kind, const std::string& name = "") {
        Grips.clear();
        e.GetHandles(Grips);
        for (const auto& g : Grips)
            if (g->HandleType() == kind && (name.empty() || g->Name() == name)) {
                app().CommandManager().LaunchHandleEditor(g.get(), smNew, g->Origin());
                return;
            }
        ADD_FAILURE() << "no grip of kind " << static_cast<int>(kind);
    }
    std::vector<std::unique_ptr<TPLHandle>> Grips;
    TGlyphSourceScope Glyphs{std::make_shared<TSyntheticGlyphSource>()};
};

}  // namespace cvp::test
