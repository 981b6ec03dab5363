// The phantom geometry check over phantoms held in memory: what is missing, malformed
// coordinates, impossible walls and edges, the texts of the message and of the hints; and the
// volumes and areas the phantoms compute.
#include "workspace/uPhantom.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

namespace cvp::test {
namespace {

// In-memory source of phantom values for the checker. Its TQsObject pointers are really addresses
// of Obj records, so they may only be handed back to this class and must never be used as real
// objects.
class FakePhantoms final : public IPhantomValues {
public:
    // Make fills this record by position, so the order of the fields must match its initializer.
    struct Obj {
        std::string Name;
        TPhantomKind Kind = TPhantomKind::Other;
        std::map<std::string, std::string> Texts;
        std::map<std::string, TQsObject*> Links;
        std::string Key;
    };
    // Returns the handle of a new record. A key is given to the constants, such as the phantom
    // types, so that links can find them through Keys and IsObject can recognise them; phantoms
    // themselves are made without one.
    TQsObject* Make(const std::string& name, TPhantomKind kind = TPhantomKind::Other, const std::string& key = "") {
        FObjects.push_back({name, kind, {}, {}, key});
        auto* h = reinterpret_cast<TQsObject*>(&FObjects.back());
        if (!key.empty()) Keys[key] = h;
        return h;
    }
    Obj& Of(TQsObject* h) { return *reinterpret_cast<Obj*>(h); }

    TPhantomKind Kind(TQsObject* p) override { return Of(p).Kind; }
    std::string Name(TQsObject* p) override { return Of(p).Name; }
    // An attribute that was not set gives nullopt, not an empty text; this is how the tests
    // express a lacking value.
    std::optional<std::string> Text(TQsObject* p, const char* key) override {
        auto it = Of(p).Texts.find(key);
        return it == Of(p).Texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    TQsObject* Link(TQsObject* p, const char* key) override {
        auto it = Of(p).Links.find(key);
        return it == Of(p).Links.end() ? nullptr : it->second;
    }
    // A null object matches no key, so an unset link can be asked about directly.
    bool IsObject(TQsObject* obj, const char* key) override { return obj && Of(obj).Key == key; }
    // Puts the key itself in quotes, so the expected texts show exactly which attribute was
    // reported.
    std::string AttributeName(const char* key) override { return std::string("«") + key + "»"; }

    // Reading with operator[] adds a null entry for an unknown key, so a mistyped type name
    // quietly produces a null link.
    std::map<std::string, TQsObject*> Keys;

private:
    // A deque, because push_back leaves existing elements where they are. In a vector, growth
    // would move the records and invalidate the handles already given out.
    std::deque<Obj> FObjects;
};

// The members are public because the row lambdas reach them through a PhantomGeometryErrorsTest&;
// protected access from the class that TEST_F derives would not allow that.
class PhantomGeometryErrorsTest : public ::testing::Test {
public:
    void SetUp() override {
        // The constants must exist before a phantom is made, since Common takes their handles from
        // Keys.
        for (const char* k :
             {"phantomFullBodied", "phantomHollow11", "phantomHollow00", "phantomHollow01", "phantomHollow10", "shape"})
            V.Make(k, TPhantomKind::Other, k);
    }
    // A null argument leaves that attribute unset. Numbers are given as text, the form in which
    // the checker receives them.
    TQsObject* Cylinder(const char* name, const char* type, const char* t, const char* r, const char* start,
                        const char* end) {
        TQsObject* p = Common(name, TPhantomKind::Cylinder, type, t);
        if (r) V.Of(p).Texts["phantomRadius"] = r;
        if (start) V.Of(p).Texts["phantomStartPointCoordinates"] = start;
        if (end) V.Of(p).Texts["phantomEndPointCoordinates"] = end;
        return p;
    }
    TQsObject* Bar(const char* name, const char* type, const char* t, const char* o, const char* x, const char* y,
                   const char* z) {
        TQsObject* p = Common(name, TPhantomKind::Bar, type, t);
        const char* keys[] = {"phantomVertexCoordinates", "phantomXCoordinateFromVertex",
                              "phantomYCoordinateFromVertex", "phantomZCoordinateFromVertex"};
        // Same order as keys: origin, then the ends of the X, Y and Z edges.
        const char* texts[] = {o, x, y, z};
        for (int i = 0; i < 4; ++i)
            if (texts[i]) V.Of(p).Texts[keys[i]] = texts[i];
        return p;
    }
    TQsObject* Common(const char* name, TPhantomKind kind, const char* type, const char* t) {
        TQsObject* p = V.Make(name, kind);
        // The shape is set for all phantoms made here, so it is never reported as absent and the
        // expected hints stay limited to what a row is about.
        V.Of(p).Links["phantomShape"] = V.Keys["shape"];
        if (type) V.Of(p).Links["phantomType"] = V.Keys[type];
        if (t) V.Of(p).Texts["phantomWallThickness"] = t;
        return p;
    }

    FakePhantoms V;
};

// Each row makes one phantom and states its full hint, mostly in pairs just on and just past a
// limit.
TEST_F(PhantomGeometryErrorsTest, WallsAndEdgesAgainstTheBody) {
    using namespace PhantomCheckText;
    struct Row {
        const char* what;
        // A function and not a ready phantom, so that the phantom is made inside the loop, under
        // the trace naming its row.
        std::function<TQsObject*(PhantomGeometryErrorsTest&)> make;
        std::string hint;  // empty: valid
    };
    // Being equal to a limit is valid: radius 10 with wall 10, height 20 with two caps of 10. The
    // bar with one cap and wall 60 has X 100, less than 120, while Y 130 passes; Z 50 is reported
    // twice, against the walls and against its one cap of 60. Errors are joined by a line break.
    // The class of the phantom is reported as undefined only when nothing else is lacking, as the
    // last two rows show.
    const Row rows[] = {
        {"full-bodied cylinder without wall thickness",
         [](auto& f) { return f.Cylinder("Ц", "phantomFullBodied", nullptr, "100", "0;0;0", "0;0;500"); }, ""},
        {"radius equal to the wall",
         [](auto& f) { return f.Cylinder("Ц", "phantomHollow00", "10", "10", "0;0;0", "0;0;500"); }, ""},
        {"radius below the wall",
         [](auto& f) { return f.Cylinder("Ц", "phantomHollow00", "10", "9.99", "0;0;0", "0;0;500"); },
         "Радиус меньше толщины стенки "},
        {"two caps: height twice the wall",
         [](auto& f) { return f.Cylinder("Ц", "phantomHollow11", "10", "50", "0;0;0", "0;0;20"); }, ""},
        {"two caps: height below twice the wall",
         [](auto& f) { return f.Cylinder("Ц", "phantomHollow11", "10", "50", "0;0;0", "0;0;19.9"); },
         "Высота цилиндра меньше, чем толщина его крышек и днищ "},
        {"one cap: height equal to the wall",
         [](auto& f) { return f.Cylinder("Ц", "phantomHollow01", "10", "50", "0;0;0", "0;0;10"); }, ""},
        {"hollow without wall thickness",
         [](auto& f) { return f.Cylinder("Ц", "phantomHollow10", nullptr, "50", "0;0;0", "0;0;10"); },
         "Отсутствует информация: «phantomWallThickness»."},
        {"cylinder without radius and end",
         [](auto& f) { return f.Cylinder("Ц", "phantomHollow00", "5", nullptr, "0;0;0", nullptr); },
         "Отсутствует информация: «phantomEndPointCoordinates», «phantomRadius»."},
        {"malformed point", [](auto& f) { return f.Cylinder("Ц", "phantomHollow11", "10", "50", "0;0", "0;0;5"); },
         std::string(Coordinates) + " "},
        {"hollow bar with wall 0: only the wall heading",
         [](auto& f) { return f.Bar("Б", "phantomHollow00", "0", "0;0;0", "100;0;0", "0;100;0", "0;0;100"); },
         "Толщина стенки меньше или равна нулю "},
        {"bar edges twice the wall",
         [](auto& f) { return f.Bar("Б", "phantomHollow11", "50", "0;0;0", "100;0;0", "0;100;0", "0;0;100"); }, ""},
        {"bar edges below twice the wall, one cap: height against one wall",
         [](auto& f) { return f.Bar("Б", "phantomHollow10", "60", "0;0;0", "100;0;0", "0;130;0", "0;0;50"); },
         "Ребро 0X параллелепипеда меньше, чем толщина его стенок \r\n"
         "Ребро 0Z параллелепипеда меньше, чем толщина его стенок \r\n"
         "Ребро 0Z (высота) параллелепипеда меньше, чем толщина его крышки (днища) "},
        {"edges 89.03 degrees apart count as perpendicular",
         [](auto& f) { return f.Bar("Б", "phantomFullBodied", nullptr, "0;0;0", "100;0;0", "1,7;100;0", "0;0;100"); },
         ""},
        {"edges 88.85 degrees apart do not",
         [](auto& f) { return f.Bar("Б", "phantomFullBodied", nullptr, "0;0;0", "100;0;0", "2;100;0", "0;0;100"); },
         "Ребра 0X и 0Y не перпендикулярны "},
        {"an edge of no length fails both tests with it",
         [](auto& f) { return f.Bar("Б", "phantomFullBodied", nullptr, "0;0;0", "0;0;0", "0;100;0", "0;0;100"); },
         "Ребра 0X и 0Y не перпендикулярны \r\nРебра 0X и 0Z не перпендикулярны "},
        {"neither kind, nothing else wrong",
         [](auto& f) { return f.Common("Ф", TPhantomKind::Other, "phantomFullBodied", nullptr); },
         "Отсутствует информация: Не определен класс фантома."},
        {"neither kind, without type", [](auto& f) { return f.Common("Ф", TPhantomKind::Other, nullptr, nullptr); },
         "Отсутствует информация: «phantomType»."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new checker per row, because results accumulate. A single phantom needs no
        // PhantomsListCheckingBegin or End around its check.
        TPhantomGeometryErrors check;
        TQsObject* p = r.make(*this);
        EXPECT_EQ(check.CheckGeometry(V, p), r.hint.empty());
        EXPECT_EQ(check.GetHintByObj(p), r.hint);
    }
}

// Fields are separated by semicolons and there must be exactly three. Spaces at the ends, a sign
// and an exponent are accepted, and a decimal point or comma is read; but the row with two commas
// is refused, while one comma in the text passes.
TEST_F(PhantomGeometryErrorsTest, CoordinatesTexts) {
    struct Row {
        const char* text;
        bool ok;
        TVector3D p;
    };
    const Row rows[] = {
        {"1,5;2;3", true, {1.5, 2, 3}},
        {" 1.5;-2;3e2 ", true, {1.5, -2, 300}},
        {"1,5;2,5;3", false, {}},
        {"1;2", false, {}},
        {"1;2;3;4", false, {}},
        {"a;2;3", false, {}},
        {";;", false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Starts from values that no accepted row contains, so a coordinate the parser failed to
        // write would show. After a refusal the point is not checked, and callers should not rely
        // on it.
        TVector3D p{-1, -1, -1};
        EXPECT_EQ(TPhantomGeometryErrors::ParseCoordinates(r.text, p), r.ok);
        if (r.ok) {
            EXPECT_DOUBLE_EQ(p.x, r.p.x);
            EXPECT_DOUBLE_EQ(p.y, r.p.y);
            EXPECT_DOUBLE_EQ(p.z, r.p.z);
        }
    }
}

// Collects several faulty phantoms in one run and compares the whole message, so the order of its
// sections, headings and names is fixed here.
TEST_F(PhantomGeometryErrorsTest, ResultsGrowAndTheMessageListsEveryPhantom) {
    TPhantomGeometryErrors check;
    // Wrong in two ways: no start point, and radius 5 under a wall of 10. The absent point does
    // not stop the radius from being checked, so both appear in its text.
    TQsObject* a = Cylinder("Ф-1", "phantomHollow00", "10", "5", nullptr, "0;0;9");
    // The Y edge leans by 5 in 100, about 2.9 degrees, which is too much to count as
    // perpendicular.
    TQsObject* b = Bar("Ф-2", "phantomFullBodied", nullptr, "0;0;0", "100;0;0", "5;100;0", "0;0;100");
    TQsObject* c = Cylinder("Ф-3", "phantomHollow00", "10", "5", "0;0;0", "0;0;9");
    // Shares its name with the first phantom but is a different object. Radius 5 is enough for a
    // wall of 1; the semicolon after the last number is what makes its end point unreadable.
    TQsObject* twin = Cylinder("Ф-1", "phantomHollow00", "1", "5", "0;0;0", "0;0;9;");
    std::string text;
    check.PhantomsListCheckingBegin();
    EXPECT_FALSE(check.CheckGeometry(V, a));
    EXPECT_FALSE(check.CheckGeometry(V, b));
    EXPECT_FALSE(check.CheckGeometry(V, a));  // twice: listed once
    EXPECT_FALSE(check.CheckGeometry(V, c));
    EXPECT_FALSE(check.CheckGeometry(V, twin));
    check.PhantomsListCheckingEnd(text);
    // Absent information comes first, then the errors grouped by heading and not by phantom: Ф-3
    // was checked after Ф-2 but joins Ф-1 under the radius. Ф-1 under the last heading is the
    // twin.
    EXPECT_EQ(text,
              "В фантоме Ф-1 отсутствует информация: «phantomStartPointCoordinates».\r\n\r\n"
              "Ошибки в координатах фантомов:\r\n"
              "Радиус меньше толщины стенки у пустотелых фантомов: Ф-1, Ф-3\r\n"
              "Ребра 0X и 0Y не перпендикулярны у фантомов: Ф-2\r\n"
              "Координаты не заданы тремя числами в формате X;Y;Z у фантомов: Ф-1");
    EXPECT_EQ(check.GetErrorText(a),
              "Отсутствует информация: «phantomStartPointCoordinates».\r\n\r\nРадиус меньше толщины стенки ");
    // by name: the first phantom recorded under it
    EXPECT_EQ(check.GetHintByObjName("Ф-1"), check.GetHintByObj(a));
    // Looked up by object, the twin keeps its own result although the name leads to the first
    // phantom.
    EXPECT_EQ(check.GetHintByObj(twin), std::string(PhantomCheckText::Coordinates) + " ");
    EXPECT_EQ(check.GetHintByObjName("нет такого"), "");
    // a later check of a valid phantom adds nothing and keeps what was found
    TQsObject* ok = Cylinder("Ф-4", "phantomFullBodied", nullptr, "5", "0;0;0", "0;0;9");
    EXPECT_TRUE(check.CheckGeometry(V, ok));
    // With null instead of a phantom, GetErrorText returns the text for the whole list.
    EXPECT_EQ(check.GetErrorText(nullptr), text);
}

// Fixes the formulas and their rounding: volumes to six decimals in cubic metres, areas in square
// centimetres, from lengths in millimetres.
TEST(PhantomMathTest, VolumesAndAreas) {
    using namespace PhantomMath;
    struct Row {
        TWallKind kind;
        double cylinder, bar;  // m³: cylinder r 100, h 1000; bar 1000 x 500 x 200; walls 10
    };
    // The volume is the outer body less the hollow. For the bar the hollow is 980 x 480 and its
    // height depends on the caps: 180 with two, 200 with none, 190 with one. Two caps give 0.1 -
    // 0.98 * 0.48 * 0.18 = 0.015328. The cylinder's hollow has radius 90 and loses height in the
    // same way.
    const Row rows[] = {{TWallKind::FullBodied, 0.031416, 0.1},
                        {TWallKind::Hollow11, 0.006478, 0.015328},
                        {TWallKind::Hollow00, 0.005969, 0.00592},
                        {TWallKind::OneCap, 0.006223, 0.010624}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.kind));
        EXPECT_DOUBLE_EQ(CylinderVolume(r.kind, 100, 1000, 10), r.cylinder);
        EXPECT_DOUBLE_EQ(BarVolume(r.kind, 1000, 500, 200, 10), r.bar);
    }
    // pi * 100 * 100 = 31415.93 square millimetres, that is 314.16 square centimetres.
    EXPECT_DOUBLE_EQ(CylinderBaseArea(100), 314.16);
    // The same three edges in different orders: the two longest, 1000 and 500, must be found in
    // any position.
    EXPECT_DOUBLE_EQ(BarLargestFaceArea(1000, 500, 200), 5000);
    EXPECT_DOUBLE_EQ(BarLargestFaceArea(200, 500, 1000), 5000);
    EXPECT_DOUBLE_EQ(BarLargestFaceArea(500, 200, 1000), 5000);
    // half away from zero
    EXPECT_DOUBLE_EQ(RoundTo(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(RoundTo(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(RoundTo(0.0000005, 6), 0.000001);
}

}  // namespace
}  // namespace cvp::test
