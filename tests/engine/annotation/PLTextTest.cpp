// The text element over the synthetic glyph source: with the default style (height 10, width
// 8) every glyph advances 6 and a blank 4.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/PLText.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "tests/engine/elements/ElementTestSupport.h"
#include "tests/engine/elements/RecordBytes.h"
#include "tests/support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace cvp {
namespace {

using test::Bytes;
using test::ExpectNear;
using test::ReadBack;
using test::RecordingMessages;
using test::Written;

// Checks a multi-line text element: splitting into lines, its exact stored form, refusal of
// damaged records, style ownership, geometry, grips and copies. Two kinds of style run through the
// tests: a named one, shared through the styles manager and stored by name, and a nameless private
// one that belongs to its text and is stored inside the record. Operations that have to alter a
// style give the text a private copy, so several tests check afterwards that the named style is
// unchanged.
class PLTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnnotationElementKinds();
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = "Основной";  // 8 characters, 8 bytes in Windows-1251
        named = std::make_shared<TTxtStyle>("Основной", fs);
        sm.TextStyles.AddObject(named);
        // The red part differs for each index, so no two entries of the table are equal.
        for (int i = 0; i < 256; ++i) sm.ColorTable[i] = {i / 255.0f, 0, 0, 1};
    }
    // The origin (1, 2, 3) has three different coordinates, so swapped axes show up in the record
    // and range checks.
    std::unique_ptr<TPLText> Named(const std::string& s) { return TPLText::Create1(s, "Основной", &sm, {1, 2, 3}); }
    // An empty name makes the style private; each call returns a new object, so two texts built
    // this way do not share one.
    std::shared_ptr<TTxtStyle> Private(TAlignment a = TAlignment::LeftBottom) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.Alignment = a;
        return std::make_shared<TTxtStyle>("", fs);
    }

    TGlyphSourceScope glyphs{std::make_shared<test::TSyntheticGlyphSource>()};
    TStylesManager sm;
    std::shared_ptr<TTxtStyle> named;
    RecordingMessages messages;
};

TEST_F(PLTextTest, LinesCountWithTheirBreaks) {
    auto one = Named("A");
    EXPECT_EQ(one->SymbolsCount(), 1);
    auto two = Named("A\r\nB");
    // A line break counts as two symbols: 1 + 2 + 1 = 4.
    EXPECT_EQ(two->SymbolsCount(), 4);
    EXPECT_EQ(two->RowsNumber(), 2);
    EXPECT_EQ(two->GetText(), "A\r\nB");
    two->AddString("CD");
    EXPECT_EQ(two->GetText(), "A\r\nB\r\nCD");
    EXPECT_EQ(two->RowsNumber(), 3);
    EXPECT_EQ(TPLText::Create1("", "Основной", &sm, {})->SymbolsCount(), 0);
    // Breaks of any form; one at the end keeps an empty last line, as the record holds it.
    auto mixed = Named("2AB\n\r#C\r\n");
    // Here "\n\r" is two breaks, not a pair: "\n" ends "2AB" and "\r" ends an empty line. "\r\n"
    // is one break and leaves the last empty line. GetText then joins the four lines with "\r\n",
    // whatever form the breaks had.
    EXPECT_EQ(mixed->Lines(), (std::vector<std::string>{"2AB", "", "#C", ""}));
    EXPECT_EQ(mixed->GetText(), "2AB\r\n\r\n#C\r\n");
    auto back = ReadBack<TPLText>(Written(*mixed), 0, &sm);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Lines(), mixed->Lines());
}

TEST_F(PLTextTest, RecordOfANamedStyleIsByteExact) {
    // Each of the two letters takes one byte in the record, 0xC0 and 0xFF, so the stored count is
    // 2 although the source string is longer in bytes.
    auto t = Named("Ая");
    t->SetAngle(30);
    const std::vector<std::uint8_t> b = Written(*t);
    ASSERT_EQ(b.size(), 177u);  // 98 + 66 + 1 + 8 + 2 + 2
    EXPECT_EQ(t->GetSize(0), 177);
    EXPECT_TRUE(messages.Sizes.empty());
    std::int32_t size = 0;
    std::memcpy(&size, &b[12], 4);
    EXPECT_EQ(size, 177);
    Bytes kind;
    // The part before the style is 24 + 12 + 12 + 8 + 8 + 1 + 1 = 66 bytes. The x axis comes
    // before the normal, the reverse of the argument order of Create2. The angle is stored beside
    // the axis and not worked into it: after SetAngle(30) the axis is still (1, 0, 0).
    kind.v3d(1, 2, 3).v3f(1, 0, 0).v3f(0, 0, 1).f64(30).f64(0).u8(1).u8(0);  // opaque fill, colour 0
    // A one-byte length precedes the style name, a two-byte count the characters.
    kind.u8(8).text("\xCE\xF1\xED\xEE\xE2\xED\xEE\xE9", 8).u16(2).text("\xC0\xFF", 2);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 98, b.end()), kind.b);

    auto back = ReadBack<TPLText>(b, 0, &sm);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TextStyle(), named);
    EXPECT_EQ(back->GetText(), "Ая");
    EXPECT_DOUBLE_EQ(back->Angle(), 30);
    ExpectNear(back->Origin(), TVector3D{1, 2, 3});
    ExpectNear(back->Range(), t->Range());
    EXPECT_EQ(Written(*back), b);
}

// A private style has no name to look up later, so its settings travel in the record. Their length
// depends on the style: 61 bytes when plain, 2 more with a fixed colour and 1 more again with an
// outline, giving records of 229, 231 and 232 bytes.
TEST_F(PLTextTest, RecordOfAPrivateStyleCarriesTheStyleRecord) {
    struct Case {
        const char* name;
        bool fixed;
        TFillType fill;
        int styleBytes;
    } cases[] = {{"plain", false, TFillType::Opaque, 61},
                 {"fixed colour", true, TFillType::Opaque, 63},
                 {"fixed colour, outline", true, TFillType::Outline, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto st = Private();
        st->SetFixedColor(c.fixed);
        st->SetFillType(c.fill);
        if (c.fixed) st->SetTextColor(5);
        if (c.fill == TFillType::Outline) st->SetFillColor(7);
        // The setters and Accept come before Create2, so the text is built on the finished style.
        st->Accept();
        auto t = TPLText::Create2("xy", st, {}, {0, 0, 1}, {1, 0, 0}, 0);
        const std::vector<std::uint8_t> b = Written(*t);
        EXPECT_EQ(b.size(), static_cast<std::size_t>(98 + 66 + c.styleBytes + 2 + 2));
        EXPECT_EQ(t->GetSize(0), static_cast<int>(b.size()));
        EXPECT_EQ(b[98 + 64], static_cast<std::uint8_t>(c.fill));
        auto back = ReadBack<TPLText>(b, 0, &sm);
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->TextStyle());
        // The reader has to build a new style object; sharing st would mean the record was not the
        // source.
        EXPECT_NE(back->TextStyle(), st);
        EXPECT_TRUE(back->TextStyle()->Name().empty());
        EXPECT_EQ(back->TextStyle()->FillType(), c.fill);
        EXPECT_EQ(back->TextStyle()->FillColor(), st->FillColor());
        // With a fixed colour the text reports the style's colour 5; otherwise it keeps the
        // element colour 0.
        EXPECT_EQ(back->Color(), c.fixed ? 5 : 0);
        EXPECT_EQ(Written(*back), b);
    }
    EXPECT_TRUE(messages.Sizes.empty());
}

// A record may be read before a manager is at hand. The text then has no style and no rows, but it
// must keep the style name and the characters so that it can be saved unchanged and laid out once
// SetStyles is called.
TEST_F(PLTextTest, NamedStyleWaitsForTheStylesManager) {
    const std::vector<std::uint8_t> b = Written(*Named("AB"));
    auto back = ReadBack<TPLText>(b, 0, nullptr);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->TextStyle());
    EXPECT_EQ(back->RowsNumber(), 0);
    EXPECT_EQ(back->StyleName(), "Основной");
    EXPECT_EQ(Written(*back), b);  // the name is kept as read
    back->SetStyles(&sm);
    EXPECT_EQ(back->TextStyle(), named);
    EXPECT_EQ(back->RowsNumber(), 1);
    // Two glyphs of advance 6 give 12, which shows that the layout ran after the style was found.
    EXPECT_DOUBLE_EQ(back->MaxStringWidth(), 12);
}

TEST_F(PLTextTest, DamagedRecordsAreRefused) {
    const std::vector<std::uint8_t> good = Written(*Named("AB"));
    // Overwrites bytes without changing the length; at() throws if an offset lies outside the
    // record.
    auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        std::vector<std::uint8_t> b = good;
        for (std::uint8_t v : bytes) b.at(at++) = v;
        return b;
    };
    // Shortens the record and lowers its size field at offset 12 to match. The head then agrees
    // with the stream, and the reader has to notice that the contents do not fit.
    auto cut = [&](std::size_t n) {
        std::vector<std::uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const auto size = static_cast<std::int32_t>(n);
        std::memcpy(&b[12], &size, 4);
        return b;
    };
    const double nan = std::nan("");
    std::vector<std::uint8_t> nanOrigin = good;
    std::memcpy(&nanOrigin[98], &nan, 8);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"cut in the placement", cut(130)},
        {"style name past the record", patched(164, {200})},
        {"cut in the style name", cut(170)},
        {"character count past the record", patched(173, {0xFF, 0x7F})},
        {"origin not finite", nanOrigin},
        {"fill type of a private style beyond its members",
         [&] {
             auto t = TPLText::Create2("x", Private(), {}, {0, 0, 1}, {1, 0, 0}, 0);
             std::vector<std::uint8_t> b = Written(*t);
             b[98 + 64] = 9;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Records.clear();
        TMemoryStream s(c.bytes);
        EXPECT_FALSE(ReadElement(s, 0, &sm));
        // A refused record must give no element and exactly one message; the list is cleared for
        // each case so that reports do not add up.
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

TEST_F(PLTextTest, StyleReplacementAndOwnership) {
    auto st = Private();
    // A weak pointer watches the style without keeping it alive. The std::move below matters too:
    // a copy left in st would stop the style from expiring.
    std::weak_ptr<TTxtStyle> gone = st;
    auto t = TPLText::Create2("AB", std::move(st), {}, {0, 0, 1}, {1, 0, 0}, 0);
    t->SetTextStyle(named);
    EXPECT_TRUE(gone.expired());  // the private style went with the replacement
    EXPECT_EQ(t->TextStyle(), named);

    // Another object of the same name changes nothing.
    TFontSettings big = TTxtStyle::DefaultSettings();
    big.SymbolHeight = 50;
    // This style is not in sm and differs in height; since the name matches the current one, the
    // text keeps the object it has.
    auto sameName = std::make_shared<TTxtStyle>("Основной", big);
    t->SetTextStyle(sameName);
    EXPECT_EQ(t->TextStyle(), named);
}

TEST_F(PLTextTest, WidthAndAngleSetters) {
    auto t = Named("AB CD");
    // "AB CD" is 6 + 6 + 4 + 6 + 6 = 28 wide, so a limit of 15 forces a wrap.
    t->SetTextWidth(15);
    const int rows = t->RowsNumber();
    EXPECT_GT(rows, 1);
    t->SetIsModified(false);
    // A width of 0 is ignored, and so is a change as small as 1e-8. Neither may set the modified
    // flag or alter the rows.
    t->SetTextWidth(0);
    t->SetTextWidth(15 + 1e-8);
    EXPECT_DOUBLE_EQ(t->TextWidth(), 15);
    EXPECT_FALSE(t->IsModified());
    EXPECT_EQ(t->RowsNumber(), rows);

    t->SetAngle(90);
    // The first three matrix entries are the writing direction. At 90 degrees it points along y,
    // and moving the text must not lose the angle, which would turn it back to (1, 0, 0).
    ExpectNear(TVector3D{t->ModMatrix()[0], t->ModMatrix()[1], t->ModMatrix()[2]}, TVector3D{0, 1, 0});
    t->Transform(MatTranslation({10, 0, 0}), false);
    ExpectNear(TVector3D{t->ModMatrix()[0], t->ModMatrix()[1], t->ModMatrix()[2]}, TVector3D{0, 1, 0});
    ExpectNear(t->Origin(), TVector3D{11, 2, 3});
}

TEST_F(PLTextTest, ReadableMirrorLandsOnTheMirrorImage) {
    auto t = TPLText::Create1("AB", "Основной", &sm, {5, 0, 0});
    const TRange3D before = t->Range();  // x from 5.4 to 16.6
    // The text stays readable, so its x axis is kept and the alignment changes sides instead.
    // Right-aligned at -5, the glyphs cover -16.6 to -5.4, the exact image of 5.4 to 16.6; left
    // alignment would have let them run to the right from -5.
    t->Mirror({0, 0, 0}, {1, 0, 0}, false);
    ExpectNear(t->X_Axe(), TVector3F{1, 0, 0});
    ExpectNear(t->Origin(), TVector3D{-5, 0, 0});
    EXPECT_EQ(t->TextStyle()->Alignment(), TAlignment::RightBottom);
    EXPECT_TRUE(t->TextStyle()->Name().empty());            // a private copy
    EXPECT_EQ(named->Alignment(), TAlignment::LeftBottom);  // the named style is left alone
    EXPECT_FALSE(named->Modified());
    // The glyph extent is the mirror image of the old one.
    EXPECT_NEAR(t->Range().Xmin, -before.Xmax, 1e-9);
    EXPECT_NEAR(t->Range().Xmax, -before.Xmin, 1e-9);
    EXPECT_NEAR(t->Range().Ymax, before.Ymax, 1e-9);

    auto e = TPLText::Create1("AB", "Основной", &sm, {5, 0, 0});
    // This variant reverses the writing direction itself, so the alignment need not change and the
    // named style can stay in use.
    e->TrueMirror({0, 0, 0}, {1, 0, 0});
    ExpectNear(e->X_Axe(), TVector3F{-1, 0, 0});
    ExpectNear(e->Origin(), TVector3D{-5, 0, 0});
    EXPECT_EQ(e->TextStyle(), named);
}

TEST_F(PLTextTest, ProjectionOntoThePlan) {
    const double a = 60 * Pi / 180;
    // The normal is tilted by 60 degrees about the x axis, which itself lies in the plan. Seen
    // from above the height shrinks to 10 * cos 60 = 5, the width stays 8 and no slant appears.
    auto t = TPLText::Create2("AB", Private(), {0, 0, 7},
                              {0, static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a))}, {1, 0, 0}, 0);
    t->ProjectToXYPlane(false);
    EXPECT_DOUBLE_EQ(t->Origin().z, 0);
    ExpectNear(t->Normal(), TVector3F{0, 0, 1});
    // The tolerance allows for the normal being given in single precision.
    EXPECT_NEAR(t->TextStyle()->SymbolHeight(), 5, 1e-5);
    EXPECT_NEAR(t->TextStyle()->SymbolWidth(), 8, 1e-5);
    EXPECT_EQ(t->TextStyle()->Italic(), 0);

    // This text stands upright, with its normal lying in the plan, so projecting it would leave no
    // height. It is only lowered to z = 0 and keeps its normal.
    auto upright = TPLText::Create2("AB", Private(), {1, 2, 7}, {1, 0, 0}, {0, 1, 0}, 0);
    upright->ProjectToXYPlane(false);
    ExpectNear(upright->Origin(), TVector3D{1, 2, 0});
    ExpectNear(upright->Normal(), TVector3F{1, 0, 0});

    auto shared = Named("AB");
    // The same tilt on a named style: the squeezed height has to go into a separate style object.
    shared->Rotate(a, {1, 0, 0}, {0, 0, 0}, false);
    shared->ProjectToXYPlane(false);
    EXPECT_NE(shared->TextStyle(), named);  // the named style is not squeezed for everyone
    EXPECT_FLOAT_EQ(named->SymbolHeight(), 10);
}

TEST_F(PLTextTest, GripsFollowTheAlignment) {
    auto t = TPLText::Create2("AB", Private(TAlignment::LeftBottom), {10, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    t->GetHandles(hl);
    ASSERT_EQ(hl.size(), 4u);
    EXPECT_EQ(hl[0]->Name(), "Изменение текста");
    EXPECT_EQ(hl[1]->Name(), "Точка вставки");
    EXPECT_EQ(hl[2]->HIndex(), 0);
    EXPECT_EQ(hl[3]->HIndex(), 1);
    // For left-bottom alignment the text extends to the right of and above its origin. The last
    // two grips therefore sit at the right end, one on the base line and one at glyph height,
    // while the text and insertion grips share the origin.
    const double W = t->MaxStringWidth(), h = t->GlyphHeight();
    ExpectNear(hl[1]->Origin(), TVector3D{10, 0, 0});
    ExpectNear(hl[2]->Origin(), TVector3D{10 + W, 0, 0});
    ExpectNear(hl[3]->Origin(), TVector3D{10 + W, h, 0});
    ExpectNear(hl[0]->Origin(), TVector3D{10, 0, 0});
    for (const auto& g : hl) EXPECT_EQ(g->Element(), t.get());
}

TEST_F(PLTextTest, CopiesShareNamedAndDuplicatePrivateStyles) {
    auto t = Named("AB\r\nC");
    auto c = t->CopyElement();
    auto* ct = dynamic_cast<TPLText*>(c.get());
    ASSERT_TRUE(ct);
    EXPECT_EQ(ct->TextStyle(), named);
    EXPECT_EQ(ct->GetText(), "AB\r\nC");
    ExpectNear(ct->Range(), t->Range());

    auto p = TPLText::Create2("AB", Private(), {}, {0, 0, 1}, {1, 0, 0}, 0);
    auto pc = p->CopyElement();
    auto* pt = dynamic_cast<TPLText*>(pc.get());
    ASSERT_TRUE(pt);
    ASSERT_TRUE(pt->TextStyle());
    EXPECT_NE(pt->TextStyle(), p->TextStyle());

    // The light copy drops the style but keeps text and range. With no style to measure by, the
    // range has to be carried over from the source.
    auto light = t->CopyElement2();
    auto* lt = dynamic_cast<TPLText*>(light.get());
    ASSERT_TRUE(lt);
    EXPECT_FALSE(lt->TextStyle());
    EXPECT_EQ(lt->GetText(), "AB\r\nC");
    ExpectNear(lt->Range(), t->Range());
}

}  // namespace
}  // namespace cvp
