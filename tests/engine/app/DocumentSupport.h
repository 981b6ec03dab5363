#pragma once
// Helpers of the drawing-document tests: real element kinds (lines, line strings, chains of lines
// as complex elements with sub-elements), a named cell kind for cell libraries, and a document
// with a recording user interface and error log.
#include "engine/app/document/PLFile.h"
#include "engine/elements/ElementFactory.h"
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

inline TVector3D EndOf(TPLElement* e) { return dynamic_cast<TPLinearElement&>(*e).EndPoint(); }

}  // namespace cvp::test
