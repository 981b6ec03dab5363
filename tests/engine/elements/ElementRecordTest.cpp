// The common record part, the size rule, the factory's reader and its refusals.
#include "ElementTestSupport.h"
#include "RecordBytes.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/StreamUtils.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Bytes;

// A line whose GetSize disagrees with what it writes.
class MisSizedLine : public TPLLine {
public:
    // A line record takes 146 bytes, so 140 is six short and gives the size check of the write
    // something to report.
    int GetSize(int) const override { return 140; }
};

TEST(ElementRecord, LineRecordIsByteExact) {
    TPLLine l({1, 2, 3}, {4, 5, 6});
    l.SetID(7);
    const double range[6] = {1, 2, 3, 4, 5, 6};
    // 98 common bytes and two points of three 8-byte coordinates make 98 + 48 = 146. The range
    // holds the low corner first, here the same numbers as the line's two ends.
    const auto expected = Bytes().common(7, etLine, 146, range).v3d(1, 2, 3).v3d(4, 5, 6).b;
    EXPECT_EQ(test::Written(l), expected);
    EXPECT_EQ(l.GetSize(0), 146);
    EXPECT_FALSE(l.IsModified());
    // The write also leaves the size in the element's own header, not just in the stream.
    EXPECT_EQ(l.ElementHeader().Size, 146);
}

TEST(ElementRecord, PointAndLineComeBackThroughTheFactory) {
    test::TestStyles sm;
    TPLPoint p(1.5, -2, 3e10);
    p.SetID(3);
    p.SetColor(12);
    p.SetLevel(9);
    auto bytes = test::Written(p);
    ASSERT_EQ(bytes.size(), 122u);
    auto q = test::ReadBack<TPLPoint>(bytes, 0, &sm);
    ASSERT_TRUE(q);
    test::ExpectNear(q->Vertex(), {1.5, -2, 3e10});
    EXPECT_EQ(q->ID(), 3);
    EXPECT_EQ(q->Level(), 9);
    // The colour value comes from the styles manager handed to the reader: index 12 gives (12/255,
    // 0.5, 243/255, 1).
    EXPECT_EQ(q->ColorValue(), sm.ColorOf(12));
    EXPECT_FALSE(q->IsModified());

    TPLLine l({0, 0, 0}, {3, 4, 0});
    for (int version : {0, 1, 3, 9, 14}) {
        SCOPED_TRACE(version);
        auto b = test::Written(l, version);
        EXPECT_EQ(static_cast<int>(b.size()), l.GetSize(version));
        // The bytes written for each version are read as version 0, so the loop relies on the line
        // being written in a form the current reader takes.
        auto m = test::ReadBack<TPLLine>(b, 0);
        ASSERT_TRUE(m);
        EXPECT_DOUBLE_EQ(m->ELength(), 5);
    }
}

TEST(ElementRecord, OldHeaderLayoutKeepsTheAspect) {
    // Versions 1 to 9: a 16-byte group where the current layout has 14 bytes and the aspect.
    const double range[6] = {};
    auto b = Bytes().common(1, etPoint, 122, range).v3d(1, 1, 1).b;
    // The old group fills bytes 20 to 35. In the current layout it ends at 33 and the aspect
    // follows in 34 and 35, so taking these bytes for the current layout would turn 'x', 0 into
    // aspect 120.
    b[20] = 'G';
    b[34] = 'x';  // inside the old group
    b[35] = 0;
    TMemoryStream s(b);
    TPLPoint p;
    // Set before the read because an old record has no aspect to give: the 5 must come through
    // untouched.
    p.SetAspect(5);
    p.ReadFromStream(s, 3);
    EXPECT_EQ(p.Aspect(), 5);
    EXPECT_EQ(p.ElementHeader().Group.substr(0, 1), "G");
}

TEST(ElementRecord, SizeMismatchIsReportedAndTheRecordStaysWhole) {
    test::RecordingMessages messages;
    MisSizedLine l;
    const auto b = test::Written(l);
    EXPECT_EQ(b.size(), 146u);
    // The stored Size is the count really written, not the 140 GetSize claims. A record saying 140
    // would be shorter than its own data, which the reader refuses.
    EXPECT_EQ(LoadLE<std::int32_t>(b.data() + 12), 146);
    ASSERT_EQ(messages.Sizes.size(), 1u);
    EXPECT_EQ(messages.Sizes[0], "Line - size error!");
    EXPECT_FALSE(l.IsModified());
}

TEST(ElementRecord, LineWidthIsHeldToTheMappingOnRead) {
    const double range[6] = {};
    // 200 goes in as the line width and 16 comes out: the value is limited, the record is not
    // refused.
    auto q = test::ReadBack<TPLPoint>(Bytes().common(1, etPoint, 122, range, 200).v3d(0, 0, 0).b);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->LineWidth(), 16);
}

TEST(ElementRecord, DamagedRecordsAreRefused) {
    const double range[6] = {};
    const auto good = Bytes().common(1, etLine, 146, range).v3d(0, 0, 0).v3d(1, 1, 1).b;
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Row> rows;
    // 40 lies inside the 98 common bytes; 120 lies past them, 22 bytes into the 48 of the two
    // points.
    rows.push_back({"cut in the header", {good.begin(), good.begin() + 40}});
    rows.push_back({"cut in the data", {good.begin(), good.begin() + 120}});
    auto sizeTooLarge = good;
    // Size is little-endian and 146 fits in its low byte, so changing byte 12 alone sets the whole
    // value.
    sizeTooLarge[12] = 200;
    rows.push_back({"Size beyond the stream", sizeTooLarge});
    auto sizeTooSmall = good;
    sizeTooSmall[12] = 120;
    rows.push_back({"Size shorter than the data", sizeTooSmall});
    auto sizeNegative = good;
    // The top bit of byte 15 is the sign of the 32-bit Size.
    sizeNegative[15] = 0x80;
    rows.push_back({"negative Size", sizeNegative});
    auto unknown = good;
    unknown[4] = 28;  // etPattern has no class
    rows.push_back({"type code without a class", unknown});
    auto beyond = good;
    beyond[4] = 200;
    rows.push_back({"type code above the kinds", beyond});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Built anew for each row, so the count below is that of one refusal and does not add up
        // over the table.
        test::RecordingMessages messages;
        TMemoryStream s(r.bytes);
        EXPECT_EQ(ReadElement(s, 0, nullptr), nullptr);
        EXPECT_EQ(s.Position(), 0);
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

// The bytes of a vector behind the plain stream interface (a stream that is no memory stream, as a
// file is): reads go through Read, not in place.
class PlainStream : public TStream {
public:
    explicit PlainStream(std::vector<std::uint8_t> b) : FBytes(std::move(b)) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        // A request past the end is cut to what is left: at position 140 of 146, asking for 24
        // bytes gives 6.
        const std::size_t n = std::min(count, FBytes.size() - static_cast<std::size_t>(FPos));
        std::memcpy(buffer, FBytes.data() + FPos, n);
        FPos += static_cast<std::int64_t>(n);
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::int64_t Position() const override { return FPos; }
    void SetPosition(std::int64_t pos) override { FPos = pos; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }

private:
    std::vector<std::uint8_t> FBytes;
    std::int64_t FPos = 0;
};

TEST(ElementRecord, ARecordWhoseSizeDoesNotFitLeavesTheElementAsItWas) {
    const double range[6] = {1, 1, 1, 2, 2, 2};
    // The record differs from the element below in ID (9 against 5) and line width (4 against 2),
    // so a field taken over before the throw would show.
    const auto good = Bytes().common(9, etLine, 146, range, 4).v3d(1, 1, 1).v3d(2, 2, 2).b;
    auto beyond = good;
    beyond[12] = 200;
    auto below = good;
    // 90 is less than the common part alone, while 200 is more than the stream holds.
    below[12] = 90;
    for (bool inMemory : {true, false})
        for (const auto& bytes : {beyond, below}) {
            SCOPED_TRACE(std::string(inMemory ? "memory" : "plain") + " stream, Size " + std::to_string(bytes[12]));
            TPLLine l({0, 0, 0}, {3, 4, 0});
            l.SetID(5);
            l.SetLevel(3);
            l.SetLineWidth(2);
            TMemoryStream m(bytes);
            PlainStream plain(bytes);
            // The cast gives both branches the type TStream; the two stream classes do not convert
            // to each other, so the conditional would not compile without it.
            TStream& s = inMemory ? static_cast<TStream&>(m) : plain;
            // Called directly, the element's own read throws, where ReadElement answers a bad
            // record with null and a message. The stream goes back to the record's start either
            // way.
            EXPECT_THROW(l.ReadFromStream(s, 0), EElementRecordError);
            EXPECT_EQ(s.Position(), 0);
            EXPECT_EQ(l.ID(), 5);
            EXPECT_EQ(l.Level(), 3);
            EXPECT_EQ(l.LineWidth(), 2);
            EXPECT_DOUBLE_EQ(l.ELength(), 5);
        }
    // The sound record reads the same through both.
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "plain");
        TPLLine l;
        TMemoryStream m(good);
        PlainStream plain(good);
        TStream& s = inMemory ? static_cast<TStream&>(m) : plain;
        // The read returns the full record size, and writing the element again must give the same
        // bytes, so no field may be lost or altered on the way.
        EXPECT_EQ(l.ReadFromStream(s, 0), 146);
        EXPECT_EQ(l.ID(), 9);
        EXPECT_EQ(l.LineWidth(), 4);
        EXPECT_EQ(test::Written(l), good);
    }
}

TEST(ElementFactory, RegistrationGivesEmptyElementsWithFileAndStyles) {
    test::TestStyles sm;
    auto l = CreateElementOfType(etLine, 42, &sm);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->FileId(), 42);
    EXPECT_EQ(l->SM(), &sm);
    for (TElementType t : {etNotDefined, etPattern, etPIDCell}) EXPECT_EQ(CreateElementOfType(t, 0, nullptr), nullptr);
    auto& f = TElementFactory::Instance();
    f.Register(etPattern, [] { return std::make_unique<TPLPoint>(); });
    EXPECT_TRUE(CreateElementOfType(etPattern, 0, nullptr));
    // The factory is one shared instance. Left registered, etPattern would break the tests here
    // that expect it to have no class, if they ran later in the same process.
    f.Unregister(etPattern);
    EXPECT_FALSE(f.IsRegistered(etPattern));
}

TEST(ElementFactory, CopiesComeFromTheFactory) {
    TPLLine l({0, 0, 0}, {1, 2, 3});
    l.SetID(5);
    l.SetColor(4);
    auto c = l.CopyElement();
    // CopyElement returns the base type; the cast shows that the copy is a real line and not just
    // the common part.
    auto* lc = dynamic_cast<TPLLine*>(c.get());
    ASSERT_TRUE(lc);
    EXPECT_EQ(lc->ID(), 5);
    EXPECT_EQ(lc->Color(), 4);
    test::ExpectNear(lc->EndPoint(), {1, 2, 3});
    EXPECT_EQ(lc->Owner(), nullptr);
}

}  // namespace
}  // namespace cvp
