#pragma once
// Helpers of the drawing-document tests: real element kinds (lines, line strings, chains of lines
// as complex elements with sub-elements), a named cell kind for cell libraries, and a document
// with a recording user interface and error log.
#include "engine/app/document/PLFile.h"
#include "engine/elements/ElementFactory.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/app/AppFakes.h"
#include "engine/elements/ElementTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

inline std::unique_ptr<TPLElement> Line(double x1, double y1, double x2, double y2) {
    return std::make_unique<TPLLine>(x1, y1, 0, x2, y2, 0);
}

// A zigzag chain of n lines (n >= 2) from (x0, y), one unit along x each.
inline std::unique_ptr<TPLElement> Chain(int n, double x0 = 0, double y = 0) {
    auto c = std::make_unique<TPLComplexChain>();
    std::vector<std::unique_ptr<TPLElement>> parts;
    for (int i = 0; i < n; ++i) parts.push_back(Line(x0 + i, y + i % 2, x0 + i + 1, y + (i + 1) % 2));
    EXPECT_TRUE(c->AddContour(parts));
    return c;
}

// A cell for cell libraries: a complex element with a name kept in its Group header field.
class NamedCell : public TPLComplexElement {
public:
    NamedCell() { FElementHeader.ElementType = etCell; }
    explicit NamedCell(const std::string& name) : NamedCell() {
        FElementHeader.Group = name;
        AddSubElement(Line(0, 0, 1, 0), true);
    }
    int WriteToStream(TStream& s, int version) override {
        const std::int64_t start = s.Position();
        return FinishWrite(s, start, TPLComplexElement::WriteToStream(s, version), version);
    }
    int ReadFromStream(TStream& s, int version) override {
        TPLComplexElement::ReadFromStream(s, version);
        return FinishRead(s);
    }
    // A cell named "Bad" cannot be drawn.
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override {
        if (FElementHeader.Group == "Bad") throw Exception("cannot draw");
        TPLComplexElement::Draw(rs, VO, isSelected, CheckVisibility);
    }
    const char* KindWord() const override { return "Cell"; }
};

inline void RegisterNamedCell() {
    TElementFactory::Instance().Register(etCell, [] { return std::make_unique<NamedCell>(); });
    SetCellNameReader([](const TPLElement& e) { return e.ElementHeader().Group; });
}

struct Doc {
    explicit Doc(TFileType ft = ft3D) : File(ft, &Ui) {
        File.ToErrorLogProcedure = [this](const std::string& s) { Errors.push_back(s); };
    }
    std::int32_t Add(std::unique_ptr<TPLElement> e) { return File.RegisterElement(e); }
    TRecordingUi Ui;
    std::vector<std::string> Errors;
    TPLFile File;
};

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The bytes of the element's record as the store holds them.
inline std::vector<std::uint8_t> RecordBytes(TPLFile& f, std::int32_t id) {
    const auto& mnc = f.Blocks().BlockByName("MNC")->Data.Bytes();
    const std::int32_t pos = f.getElementPos(id);
    return {mnc.begin() + pos, mnc.begin() + pos + f.GetElementSize(id)};
}

// A drawing with an element of each 2D kind and of four solid kinds, a chain, a deleted line, a
// blob, a second level and two variables; the same bytes every time it is made.
inline void FillEveryKind(TPLFile& f) {
    std::vector<std::unique_ptr<TPLElement>> all;
    all.push_back(std::make_unique<TPLPoint>(1, 2, 3));
    all.push_back(Line(0, 0, 4, 3));
    all.push_back(std::make_unique<TPLLineString>(TVector3DArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}));
    auto shape = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, TFillType::Outline);
    shape->SetFillColor(5);
    all.push_back(std::move(shape));
    auto circle = TPLCurve::Circle({1, 1, 0}, {0, 0, 2}, 3);
    circle->SetFill(TFillType::Opaque);
    all.push_back(std::move(circle));
    all.push_back(TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, -10, 190));
    all.push_back(TPLBSpline::BSpline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}}, 4, false));
    all.push_back(Chain(4, 2, 1));
    all.push_back(TPLSphere::Sphere({5, 5, 5}, 2, true));
    all.push_back(TPLSlab::Slab({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 3, 2, 1, true));
    all.push_back(TPLConicElement::Cylinder({0, 0, 0}, {0, 0, 5}, 1, true));
    all.push_back(TPLTorus::Torus({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 5, 1, 90, true));
    const int walls = f.AddLevel("Walls");
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->SetColor(static_cast<std::uint8_t>(i + 1));
        if (i % 3 == 0) all[i]->SetLevel(static_cast<std::uint16_t>(walls));
        f.RegisterElement(all[i]);
    }
    std::unique_ptr<TPLElement> gone = Line(9, 9, 10, 10);
    f.DeleteElement(f.RegisterElement(gone));
    TMemoryStream blob(std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    f.AddBlobSegment(2, 7, blob);
    f.VarList().AddVariable("Author", TVariant("Иванов"));
    f.VarList().AddVariable("Count", TVariant(std::int64_t{42}));
}

inline TVector3D EndOf(TPLElement* e) { return dynamic_cast<TPLinearElement&>(*e).EndPoint(); }

}  // namespace cvp::test
