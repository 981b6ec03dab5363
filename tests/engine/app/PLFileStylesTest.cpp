// Texts of a drawing find the document's named styles: when stored and read back, and after the
// file is saved and loaded into another document.
#include "DocumentSupport.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/StylesManager.h"
#include "support/TempDir.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

TEST(DocumentStylesTest, TextsFindTheNamedStyleOfTheirDocument) {
    RegisterAnnotationElementKinds();
    // Declared before both documents, as is the temporary directory, so the glyph source outlives
    // them when the test ends.
    TGlyphSourceScope glyphs{std::make_shared<TSyntheticGlyphSource>()};
    TempDir dir;
    const std::string path = (dir / "styles.qvdr").string();

    Doc d;
    TFontSettings fs = TTxtStyle::DefaultSettings();
    // The style carries its name in its settings too; it matches the name it is registered under
    // and the one the text asks for.
    fs.StyleName = "Заголовок";
    d.File.StylesManager().TextStyles.AddObject(std::make_shared<TTxtStyle>("Заголовок", fs));
    const std::int32_t id = d.Add(TPLText::Create1("План", "Заголовок", &d.File.StylesManager(), {1, 2, 0}));
    EXPECT_EQ(d.File.ElementStyles()->NamedStyles(), &d.File.StylesManager());

    auto stored = d.File.getElementFromFile(id);
    auto* text = dynamic_cast<TPLText*>(stored.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->StyleName(), "Заголовок");
    // Compares addresses, not contents: a private copy with equal settings would fail here.
    EXPECT_EQ(text->TextStyle(), d.File.StylesManager().GetTextStyle("Заголовок")) << "the shared style, not a copy";

    ASSERT_TRUE(d.File.SaveToFile(path));
    Doc back;
    ASSERT_TRUE(back.File.LoadFromFile(path, false, false));
    // The id given out by the first document is used on the second, so saving and loading must
    // keep element ids.
    auto loaded = back.File.getElementFromFile(id);
    auto* again = dynamic_cast<TPLText*>(loaded.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->StyleName(), "Заголовок");
    // The first document is still alive, so a text bound to its style would differ from this
    // pointer.
    EXPECT_EQ(again->TextStyle(), back.File.StylesManager().GetTextStyle("Заголовок"));
    EXPECT_EQ(again->GetText(), "План");
}

}  // namespace
}  // namespace cvp::test
