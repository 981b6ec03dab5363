// Byte forms of the style records in every version their layouts change at, written
// and read back, and damaged records refused.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/annotation/ValueFormat.h"

#include <gtest/gtest.h>

#include <bit>

namespace cvp {
namespace {

// Builds expected records field by field.
struct B {
    std::vector<std::uint8_t> v;
    B& u8(std::uint8_t x) {
        v.push_back(x);
        return *this;
    }
    // Numbers go in low byte first, so 0x00FF becomes FF 00.
    B& u16(std::uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
    B& i32(std::int32_t x) {
        // The cast to unsigned makes the shift plain for negative values too. 400 is 0x190 and
        // gives 90 01 00 00.
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
        return *this;
    }
    // Stores the float's own bit pattern, so 1.0f (0x3F800000) gives 00 00 80 3F. A record can
    // then be compared byte for byte, with no rounding involved.
    B& f32(float f) { return i32(std::bit_cast<std::int32_t>(f)); }
    // A length byte and raw (already Windows-1251) bytes.
    B& text(const std::string& raw) {
        // The length is cut to eight bits while all the bytes are still appended, so an expected
        // text must stay within 255 bytes or its length would no longer match.
        u8(static_cast<std::uint8_t>(raw.size()));
        v.insert(v.end(), raw.begin(), raw.end());
        return *this;
    }
    B& raw(const std::string& r) {
        v.insert(v.end(), r.begin(), r.end());
        return *this;
    }
    // Four bytes per line attribute. Alpha has no place here, which is why the tests expect it to
    // come back as 1.
    B& attr(std::uint8_t color, std::uint8_t width, std::uint16_t style) { return u8(color).u8(width).u16(style); }
};

// Besides returning the bytes, checks that the count the style reports equals what reached the
// stream, so every test that writes through here also covers the return value.
template <class T>
std::vector<std::uint8_t> Write(T& style, int version) {
    TMemoryStream s;
    const int n = style.WriteToStream(s, version);
    EXPECT_EQ(n, s.Size());
    return s.Bytes();
}

// The reported count must equal the stream position. An exception from the read passes straight
// through, which the EXPECT_THROW tests for damaged records depend on.
template <class T>
int Read(T& style, const std::vector<std::uint8_t>& bytes, int version) {
    TMemoryStream s(bytes);
    const int n = style.ReadFromStream(s, version);
    EXPECT_EQ(n, s.Position());
    return n;
}

// --- table cell and table styles ------------------------------------------------------------

TEST(CellStyleRecord, DefaultStyleIsByteExactAndFiftyOneBytes) {
    TTableCellStyle st;
    B e;
    // This head takes 21 bytes: three empty texts (3), two alignments (2), three floats (12) and
    // four single bytes. Six enabled borders of 5 bytes each add 30, which makes 51.
    e.text("").text("").u8(haCenter).u8(vaCenter).f32(1).f32(1).f32(0).u8(0).text("").u8(0).u8(0).u8(0);
    for (int i = 0; i < 6; ++i) e.u8(1).attr(0, 1, 0xFFFF);
    EXPECT_EQ(Write(st, 14), e.v);
    EXPECT_EQ(st.GetSize(14), 51);

    TTableCellStyle r;
    Read(r, e.v, 14);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(r.GetOutBrdrAttr(i).Enable);
        EXPECT_FLOAT_EQ(r.GetOutBrdrAttr(i).Attr.AlphaValue, 1.0f);
    }
    EXPECT_FALSE(r.IsNew());
}

TEST(CellStyleRecord, NamesFillTextColourAndDisabledBorder) {
    TTableCellSettings s = TTableCellStyle().Settings();
    s.TxtStyle = "Текст";
    s.ValueFormat = "F2";
    s.Filled = true;
    s.FillColor = 7;
    s.TxtColorOverride = true;
    s.TextColor = 3;
    s.OutsideBorders[0] = {false, DefaultLineAttr()};
    s.InsideBorders[1].Attr = {4, 0.5f, 2, 0xF0F0};
    TTableCellStyle st("Ячейки", s);
    const std::string cp = "\xDF\xF7\xE5\xE9\xEA\xE8";  // "Ячейки"
    B e;
    e.text(cp).text("\xD2\xE5\xEA\xF1\xF2").u8(haCenter).u8(vaCenter).f32(1).f32(1).f32(0).u8(0);
    // The 2 after "F2" sits in the spare byte and equals the length of the format's name. After
    // it, each flag of 1 is followed by its colour; with a flag of 0, as in the default record,
    // the colour is left out.
    e.text("F2").u8(2).u8(1).u8(7).u8(1).u8(3);
    // The two inside borders come before the four outside ones. The 0.5 alpha of the second is not
    // written.
    e.u8(1).attr(0, 1, 0xFFFF).u8(1).attr(4, 2, 0xF0F0);
    // A disabled border is a single 0 with no attributes after it, so the first outside border
    // takes 1 byte instead of 5.
    e.u8(0).u8(1).attr(0, 1, 0xFFFF).u8(1).attr(0, 1, 0xFFFF).u8(1).attr(0, 1, 0xFFFF);
    EXPECT_EQ(Write(st, 14), e.v);
    EXPECT_EQ(st.GetSize(14), static_cast<int>(e.v.size()));

    TTableCellStyle r;
    Read(r, e.v, 14);
    EXPECT_EQ(r.Name(), "Ячейки");
    EXPECT_EQ(r.TextStyle(), "Текст");
    EXPECT_EQ(r.CellFormat(), "F2");
    EXPECT_EQ(r.FillColor(), 7);
    EXPECT_EQ(r.TextColor(), 3);
    // The record holds no attributes for the disabled border, so the reader has to supply the
    // default line: style 0xFFFF and width 1.
    EXPECT_FALSE(r.GetOutBrdrAttr(0).Enable);
    EXPECT_EQ(r.GetOutBrdrAttr(0).Attr.LineStyle, 0xFFFF);
    EXPECT_EQ(r.GetOutBrdrAttr(0).Attr.LineWidth, 1);
    EXPECT_EQ(r.GetInsBrdrAttr(1).Attr.Color, 4);
    EXPECT_TRUE(st.IsEqual(r));  // alpha is not stored and not compared
}

TEST(CellStyleRecord, VersionThirteenHasNoBordersAndSpareByteIsIgnored) {
    B e;
    // 0x77 stands in the spare place. Were it taken for a flag or a length, the values after it
    // would shift and the byte count checked below would differ. The record ends after the two
    // colour flags, yet the borders must come out enabled.
    e.text("A").text("").u8(haLeft).u8(vaTop).f32(2).f32(3).f32(45).u8(1).text("").u8(0x77).u8(0).u8(0);
    TTableCellStyle r;
    EXPECT_EQ(Read(r, e.v, 13), static_cast<int>(e.v.size()));
    EXPECT_EQ(r.HorAlignment(), haLeft);
    EXPECT_FLOAT_EQ(r.TextAngle(), 45);
    EXPECT_TRUE(r.GetInsBrdrAttr(0).Enable);
}

TEST(TableStyleRecord, CurrentAndOldForms) {
    TTableSettings ts{"", "T", "H", "F", "D"};
    TTableStyle st("Tab", ts);
    B cur;
    cur.text("Tab").text("T").text("H").text("F").text("D");
    EXPECT_EQ(Write(st, 14), cur.v);
    EXPECT_EQ(Write(st, 3), cur.v);  // the current form whatever the version
    EXPECT_EQ(st.GetSize(14), static_cast<int>(cur.v.size()));

    struct Row {
        const char* name;
        bool header;
        const char* expectHeader;
    };
    // An old record names a header style only when its flag is set. Without one the header takes
    // the data style, so "Data" is expected in the first row and "Head" in the second.
    for (const Row& row : {Row{"no header", false, "Data"}, Row{"header", true, "Head"}}) {
        SCOPED_TRACE(row.name);
        B old;
        old.text("Old").text("skip!").text("Data").u8(row.header ? 1 : 0);
        if (row.header) old.text("Head");
        // The old form ends in 21 bytes that carry nothing into the style. They must still be
        // consumed, or whatever follows in the stream would be read from the wrong place: 37 bytes
        // without a header, 42 with one.
        for (int i = 0; i < 21; ++i) old.u8(0xAB);
        TTableStyle r;
        EXPECT_EQ(Read(r, old.v, 13), static_cast<int>(old.v.size()));
        EXPECT_EQ(r.Name(), "Old");
        EXPECT_EQ(r.DataStyle(), "Data");
        EXPECT_EQ(r.HeaderStyle(), row.expectHeader);
        EXPECT_EQ(r.TitleStyle(), "");
        EXPECT_EQ(r.FooterStyle(), "");
        EXPECT_EQ(r.SkippedLength(), 5);
    }
}

// The mask holds one bit per property, numbered by its pn constant, and compares with the starting
// value rather than recording that a setter ran. Setting "X" and then "" therefore ends with
// nothing modified.
TEST(TableStyleRecord, ChangingBackClearsTheBit) {
    TTableStyle st;
    st.SetDataStyle("X");
    EXPECT_TRUE(st.Modified());
    EXPECT_EQ(st.ModMask(), 1u << TTableStyle::pnDataStyle);
    st.SetDataStyle("");
    EXPECT_EQ(st.ModMask(), 0u);
    EXPECT_FALSE(st.Modified());
}

// --- dimension and callout styles -----------------------------------------------------------

TEST(DimensionStyleRecord, SizesPerVersionAndRoundTrip) {
    auto ds = TDimensionStyle::DefaultSettings();
    ds.TextStyle = "Txt";
    ds.TerminatorType = ttTriangle;
    ds.UnitsPrecision = 3;
    ds.Scale = 2.5f;
    ds.UseTxtSize = false;
    ds.CalloutAsLabel = true;
    ds.DimLinesAttr = {9, 1.0f, 2, 0x00FF};
    TDimensionStyle st("Dims", ds);
    struct Row {
        int version, size;
    };
    // The 4 and 3 are the letters of "Dims" and "Txt". Version 13 is one byte shorter than the
    // current form, and version 12 four shorter again, the size of the float Scale, which comes
    // back as 1 there. Version 0 means the current form.
    for (const Row& r : {Row{14, 62 + 4 + 3}, Row{0, 69}, Row{13, 61 + 7}, Row{12, 57 + 7}, Row{1, 64}}) {
        SCOPED_TRACE(r.version);
        const auto bytes = Write(st, r.version);
        EXPECT_EQ(static_cast<int>(bytes.size()), r.size);
        TDimensionStyle back;
        // The style is written with false, so starting from true shows whether the value was read
        // from the record or left alone.
        back.SetUseTxtSize(true);
        Read(back, bytes, r.version);
        EXPECT_EQ(back.Name(), "Dims");
        EXPECT_EQ(back.Settings().TerminatorType, ttTriangle);
        EXPECT_EQ(back.Settings().DimLinesAttr.Color, 9);
        EXPECT_EQ(back.Settings().DiamSymbol, "Ø");
        EXPECT_FLOAT_EQ(back.Settings().DimLinesAttr.AlphaValue, 1.0f);
        // Version 0 is numerically the lowest but has the current layout, so the old range has to
        // start at 1.
        const bool old = r.version >= 1 && r.version <= 12;
        EXPECT_FLOAT_EQ(back.Settings().Scale, old ? 1.0f : 2.5f);
        // Version 13 keeps the reading object's value; current versions read it.
        EXPECT_EQ(back.Settings().UseTxtSize, old || r.version == 13);
    }
}

TEST(DimensionStyleRecord, LetterOAfterShowLabelIsNotAFlag) {
    TDimensionStyle st;
    const auto bytes = Write(st, 14);
    // The sum is 40 and holds only because this style's name and text style are empty, one length
    // byte each. With longer names the offset would move.
    const std::size_t at = 1 + 1 + 3 + 24 + 2 + 8 + 1;  // the byte after ShowLabel
    struct Row {
        std::uint8_t b;
        bool flag;
    };
    // Both letters are nonzero, so a plain nonzero test would turn the flag on. The reader must
    // treat them as false and still consume the whole record.
    for (const Row& r : {Row{'O', false}, Row{'o', false}, Row{1, true}, Row{0, false}}) {
        SCOPED_TRACE(int(r.b));
        auto v = bytes;
        v[at] = r.b;
        TDimensionStyle back;
        EXPECT_EQ(Read(back, v, 14), static_cast<int>(v.size()));
        EXPECT_EQ(back.Settings().CalloutAsLabel, r.flag);
    }
}

TEST(DimensionStyle, EditsScaleGuardAndUndo) {
    TDimensionStyle st;
    st.Accept();
    // The nearest float is one step above 0.5, about 6e-8 away. Setters compare with a tolerance,
    // so such a difference is no edit.
    st.SetTerminatorWidth(0.5f + 5e-8f);
    EXPECT_FALSE(st.Modified());
    // Zero and negative scales are ignored without an error. The mask checked below holds the
    // terminator width alone, so the refused calls leave no bit behind either.
    st.SetScale(0);
    st.SetScale(-1);
    EXPECT_FLOAT_EQ(st.Settings().Scale, 1.0f);
    st.SetTerminatorWidth(0.75f);
    EXPECT_EQ(st.ModMask(), 1u << TDimensionStyle::pnTerminatorWidth);
    // 0.5 is the accepted value, so going back to it clears the bit set by 0.75.
    st.SetTerminatorWidth(0.5f);
    EXPECT_FALSE(st.Modified());
    st.SetName("Renamed");
    EXPECT_TRUE(st.IsRenamed());
    st.Undo();
    EXPECT_EQ(st.Name(), "");
    TDimensionStyle other;
    other.SetDiamSymbol("D");
    EXPECT_TRUE(other.Modified());
    EXPECT_FALSE(TDimensionStyle().IsEqual(other));
}

TEST(CalloutStyleRecord, CurrentOldAndVersionRules) {
    auto cs = TCalloutStyle::DefaultSettings();
    cs.TextStyle = "TextStyl";
    cs.FrameType = ftHexagon;
    cs.UnderlineText = true;
    cs.AttachmentPoint = apFirstStringTop;
    cs.UseTxtSize = false;
    TCalloutStyle st("", cs);
    const auto current = Write(st, 14);
    // The empty name takes 1 byte and "TextStyl" 9 in both forms; the old one is two bytes
    // shorter.
    EXPECT_EQ(current.size(), 63u);
    const auto old = Write(st, 13);
    ASSERT_EQ(old.size(), 61u);
    // The spare byte of an old record holds the text style's length.
    const std::size_t spare = 1 + 9 + 1 + 1 + 4 + 1 + 4 + 4 + 1;
    EXPECT_EQ(old[spare], 8);

    TCalloutStyle cur;
    // Version 0 reads the record written at version 14, since both mean the current form.
    Read(cur, current, 0);
    EXPECT_EQ(cur.Settings().FrameType, ftHexagon);
    EXPECT_TRUE(cur.Settings().UnderlineText);
    EXPECT_EQ(cur.Settings().AttachmentPoint, apFirstStringTop);
    EXPECT_FALSE(cur.Settings().UseTxtSize);

    auto v = old;
    // Any value in the spare byte must be ignored: the text style below still comes back whole
    // although its supposed length is now 0xEE.
    v[spare] = 0xEE;
    TCalloutStyle v13;
    // Version 13 does not store this value, so the reading object keeps its own false. The
    // underline and the attachment point are not kept from the written style and come back as
    // defaults.
    v13.SetUseTxtSize(false);
    Read(v13, v, 13);
    EXPECT_FALSE(v13.Settings().UseTxtSize);
    EXPECT_FALSE(v13.Settings().UnderlineText);
    EXPECT_EQ(v13.Settings().AttachmentPoint, apLeftOrRight);
    EXPECT_EQ(v13.Settings().TextStyle, "TextStyl");

    TCalloutStyle v12;
    v12.SetUseTxtSize(false);
    // The same bytes read as version 12 give the opposite result: the value is forced to true even
    // though the object held false. The version alone decides.
    Read(v12, old, 12);
    EXPECT_TRUE(v12.Settings().UseTxtSize);
}

TEST(CalloutStyle, EqualityRenameAndUndo) {
    TCalloutStyle a, b;
    a.SetName("A");
    // The name takes no part in equality, so a renamed style still equals a default one.
    EXPECT_TRUE(TCalloutStyle().IsEqual(a));
    auto attr = b.Settings().FrameAttr;
    // Unlike in table cell styles, alpha counts when callout styles are compared.
    attr.AlphaValue = 0.5f;
    b.SetFrameAttr(attr);
    EXPECT_FALSE(TCalloutStyle().IsEqual(b));

    TCalloutStyle c;
    c.Accept();
    c.SetFrameWidth(1.0f + 5e-8f);
    EXPECT_FALSE(c.Modified());
    c.SetFrameWidth(2);
    EXPECT_EQ(c.ModMask(), 1u << TCalloutStyle::pnFrameWidth);
    c.SetStyleName("N");
    // A rename is tracked as a bit beside the other properties, and one Undo takes back both the
    // name and the width.
    EXPECT_EQ(c.ModMask(), (1u << TCalloutStyle::pnFrameWidth) | (1u << TCalloutStyle::pnStyleName));
    c.Undo();
    EXPECT_EQ(c.Name(), "");
    EXPECT_FLOAT_EQ(c.Settings().FrameWidth, 1);
}

// --- text styles ------------------------------------------------------------------------------

class TxtStyleRecord : public ::testing::Test {
protected:
    // As a member of the fixture, the scope is in place before a test body creates its first style
    // and ends only after the body's styles are gone.
    TGlyphSourceScope scope{std::make_shared<test::TSyntheticGlyphSource>()};
};

TEST_F(TxtStyleRecord, LayoutPerVersion) {
    TFontSettings fs = TTxtStyle::DefaultSettings();
    fs.SlantAngle = 12;
    fs.FixedColor = true;
    fs.TextColor = 5;
    fs.FillType = TFillType::Outline;
    fs.FillColor = 6;
    fs.Alignment = TAlignment::CenterTop;
    TTxtStyle st("Надписи", fs);
    const std::string name = "\xCD\xE0\xE4\xEF\xE8\xF1\xE8";
    // The part shared by all versions, 63 bytes with this name. The face name fills a fixed
    // 32-byte field: 5 letters, an end byte and 26 blanks. Each call returns a fresh builder, so
    // the versions can add different tails.
    auto common = [&] {
        B b;
        b.text(name).raw(std::string("Arial") + '\0' + std::string(26, ' ')).f32(10).f32(8).i32(400).u8(0).u8(0);
        b.f32(0).f32(0).u8(static_cast<std::uint8_t>(TAlignment::CenterTop));
        return b;
    };
    B current = common();
    // The current tail is the slant, then the colour flag with its text colour, fill type and fill
    // colour.
    current.f32(12).u8(1).u8(5).u8(2).u8(6);
    B v3 = common();
    // Version 3 adds one zero byte to the common part, while version 5 adds nothing. Neither has
    // room for slant or colours, so they come back as 0 and off.
    v3.u8(0);
    B v5 = common();
    EXPECT_EQ(Write(st, 14), current.v);
    EXPECT_EQ(Write(st, 0), current.v);
    EXPECT_EQ(Write(st, 3), v3.v);
    EXPECT_EQ(Write(st, 5), v5.v);

    TTxtStyle back;
    Read(back, current.v, 14);
    EXPECT_EQ(back.Name(), "Надписи");
    EXPECT_EQ(back.FontName(), "Arial");
    EXPECT_FLOAT_EQ(back.SlantAngle(), 12);
    EXPECT_EQ(back.FillColor(), 6);
    EXPECT_TRUE(back.IsEqual(st));
    TTxtStyle old;
    Read(old, v3.v, 3);
    EXPECT_FLOAT_EQ(old.SlantAngle(), 0);
    EXPECT_FALSE(old.FixedColor());
}

TEST_F(TxtStyleRecord, ReadRepairsSizesAndSlant) {
    struct Row {
        const char* name;
        float h, w, slant;
        float eh, ew, eslant;
    };
    // A missing width becomes 0.8 of the height (5 gives 4) and a missing height takes the width
    // (3 gives 3). With both missing the height becomes 0.1 and the width 0.08. A slant of 90
    // falls back to 0, while -89 is still accepted.
    const Row rows[] = {
        {"both zero", 0, 0, 0, 0.1f, 0.08f, 0}, {"height zero", 0, 3, 0, 3, 3, 0},
        {"negative width", 5, -2, 0, 5, 4, 0},  {"slant 90", 10, 8, 90, 10, 8, 0},
        {"slant -89", 10, 8, -89, 10, 8, -89},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        B b;
        b.text("").raw(std::string(32, ' ')).f32(r.h).f32(r.w).i32(400).u8(0).u8(0).f32(0).f32(0).u8(0);
        // A clear colour flag ends the record: the text colour and both fill values follow only
        // when it is set.
        b.f32(r.slant).u8(0);
        TTxtStyle st;
        Read(st, b.v, 14);
        EXPECT_FLOAT_EQ(st.SymbolHeight(), r.eh);
        EXPECT_FLOAT_EQ(st.SymbolWidth(), r.ew);
        EXPECT_FLOAT_EQ(st.SlantAngle(), r.eslant);
        // Repaired sizes must also give usable glyph measures, not an infinity or NaN.
        EXPECT_TRUE(std::isfinite(st.GetSymbol("A")->width));
    }
}

TEST_F(TxtStyleRecord, EmptyFaceNameSurvivesSavingTwice) {
    TTxtStyle st;
    // The default face is Arial, so this also shows that an empty name is not replaced by the
    // default on reading.
    st.SetFontName("");
    const auto once = Write(st, 14);
    TTxtStyle back;
    Read(back, once, 14);
    EXPECT_EQ(back.FontName(), "");
    EXPECT_EQ(Write(back, 14), once);
}

TEST_F(TxtStyleRecord, FaceNameOfThirtyTwoCharactersReadsAsItIsSaved) {
    TTxtStyle st;
    auto bytes = Write(st, 14);
    // 32 characters and no end byte: the cut to 31 leaves a blank at the end.
    const std::string face = "Arial Narrow Condensed Light   X";
    // The style has no name, so its record starts with one zero length byte and the face field
    // begins at offset 1. After the cut, three blanks remain and are trimmed, leaving 28
    // characters.
    std::copy(face.begin(), face.end(), bytes.begin() + 1);
    TTxtStyle back;
    Read(back, bytes, 14);
    EXPECT_EQ(back.FontName(), "Arial Narrow Condensed Light");
    TTxtStyle again;
    Read(again, Write(back, 14), 14);
    EXPECT_EQ(Write(again, 14), Write(back, 14));
}

TEST_F(TxtStyleRecord, LongNameAndDamagedRecords) {
    // 255 is the longest name its length byte can express.
    const std::string longName(255, 'N');
    TTxtStyle st;
    st.SetName(longName);
    const auto bytes = Write(st, 14);
    EXPECT_EQ(bytes[0], 255);
    TTxtStyle back;
    Read(back, bytes, 14);
    EXPECT_EQ(back.Name(), longName);

    auto bad = bytes;
    // The offset, 310, counts the length byte, the name, the face field and the numbers before the
    // alignment.
    bad[1 + 255 + 32 + 4 + 4 + 4 + 1 + 1 + 4 + 4] = 9;  // alignment beyond RightTop
    TTxtStyle r1;
    EXPECT_THROW(Read(r1, bad, 14), EStyleRecordError);
    // 100 bytes end inside the 255-byte name. Running out of data raises EReadError, while a
    // complete record with an impossible value raises EStyleRecordError.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 100);
    TTxtStyle r2;
    EXPECT_THROW(Read(r2, cut, 14), EReadError);
    // A failed read must not mark the style as loaded.
    EXPECT_TRUE(r2.IsNew());
}

// --- value formats ----------------------------------------------------------------------------

TEST(ValueFormatRecord, SizesAndRoundTrips) {
    TValueFormatSettings num;
    num.FormatType = ftNumerical;
    num.Prefix = "L=";
    num.Suffix = " мм";
    num.IntegerDigits = 1;
    num.DecimalDigits = 2;
    num.TrailingZeros = true;
    TValueFormat n("Длина", num);
    B e;
    // After the type and name, the 0 says there is no custom string, so prefix, suffix and five
    // number settings follow, the digit counts 1 and 2 first. That makes 20 bytes.
    e.u8(ftNumerical).text("\xC4\xEB\xE8\xED\xE0").u8(0).text("L=").text(" \xEC\xEC").u8(1).u8(2).u8(0).u8(1).u8(0);
    EXPECT_EQ(Write(n, 14), e.v);
    EXPECT_EQ(e.v.size(), 5u + 5 + 2 + 3 + 5);

    TValueFormatSettings dt;
    dt.FormatType = ftDateTime;
    dt.Days = 2;
    dt.Months = 2;
    dt.Years = 2;
    dt.DateDelimeter = true;
    TValueFormat d("D", dt);
    // The same five fixed bytes and a one-letter name, then nine date settings in place of the
    // five number ones.
    EXPECT_EQ(Write(d, 14).size(), 5u + 1 + 9);

    TValueFormatSettings custom;
    custom.FormatType = ftNumerical;
    custom.CustomString = true;
    custom.FormatString = std::string(300, '#') + "0.0";
    custom.Prefix = "lost";
    TValueFormat c("C", custom);
    const auto cb = Write(c, 14);
    // The fixed 7 bytes are type, name length, custom flag and a four-byte string length, because
    // 303 characters would not fit a length byte. No prefix or suffix is written, so "lost" does
    // not come back.
    EXPECT_EQ(cb.size(), 7u + 1 + 303);
    TValueFormat cr;
    Read(cr, cb, 14);
    EXPECT_EQ(cr.FormatString(), custom.FormatString);
    EXPECT_EQ(cr.Prefix(), "");

    TValueFormat nr;
    Read(nr, e.v, 1);
    EXPECT_EQ(nr.Name(), "Длина");
    EXPECT_EQ(nr.Suffix(), " мм");
    // Built from the settings, not stored: one integer digit and two decimals with trailing zeros
    // give "0.00".
    EXPECT_EQ(nr.FormatString(), "0.00");
    EXPECT_FALSE(nr.IsNew());

    auto bad = cb;
    // Offset 5 is the second byte of the string length, so 303 (0x012F) becomes 0x7F2F, or 32559.
    // The reader must refuse it rather than believe it.
    bad[1 + 2 + 1 + 1] = 0x7F;  // a format string length far beyond the record
    TValueFormat br;
    EXPECT_THROW(Read(br, bad, 14), EStyleRecordError);
}

TEST(ValueFormatsCollection, AllFormatsStoredAndFirstBecomesActive) {
    TValueFormatsCollection c;
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.GetFormat(""), nullptr);
    TMemoryStream empty;
    // An empty collection is just its four-byte count.
    EXPECT_EQ(c.WriteToStream(empty, 14), 4);
    EXPECT_EQ(empty.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    TValueFormatsCollection src;
    src.AddObject(std::make_shared<TValueFormat>("A", TValueFormatSettings{}));
    src.AddObject(std::make_shared<TValueFormat>("B", TValueFormatSettings{}));
    TMemoryStream s;
    const int n = src.WriteToStream(s, 14);
    EXPECT_EQ(n, s.Size());

    TValueFormatsCollection dst;
    dst.AddObject(std::make_shared<TValueFormat>("Z", TValueFormatSettings{}));
    // Writing left the position at the end, so it is moved back before reading.
    s.SetPosition(0);
    EXPECT_EQ(dst.ReadFromStream(s, 14), n);
    // Reading adds to what is there instead of replacing it. "Z", the first format added, stays
    // active, and "B" lands at index 2, found here by a lower-case name.
    ASSERT_EQ(dst.Count(), 3);
    EXPECT_EQ(dst.ActiveFormat()->Name(), "Z");
    EXPECT_EQ(dst.GetFormat("b"), dst.StyleAt(2));
}

}  // namespace
}  // namespace cvp
