#pragma once
// Doubles for the element tests: a recording message seam, a styles manager with a
// distinct colour per index, record bytes, and a complex kind registered under a spare code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/elements/ElementFactory.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/foundation/Stream.h"

namespace cvp::test {

class RecordingMessages : public TElementMessages {
public:
    RecordingMessages() { SetElementMessages(this); }
    ~RecordingMessages() override { SetElementMessages(nullptr); }
    void SizeError(std::string_view Text) override { Sizes.emplace_back(Text); }
    void RecordError(std::string_view Text) override { Records.emplace_back(Text); }
    std::vector<std::string> Sizes, Records;
};

// Colour i is (i/255, 0.5, 1 - i/255, 1).
class TestStyles : public TElementStyles {
public:
    TVector4F ColorOf(std::uint8_t i) const override { return {i / 255.0f, 0.5f, 1.0f - i / 255.0f, 1.0f}; }
};

// IDs from next on, each part's ComplexId its owner's ID.
inline void Number(TPLElement& e, std::int32_t& next, std::int32_t owner) {
    e.SetID(next++);
    e.SetComplexId(owner);
    if (auto* c = dynamic_cast<TPLComplexElement*>(&e))
        for (int i = 0; i < c->Count(); ++i) Number(*c->GetSubElement(i), next, e.ID());
}

inline std::vector<std::uint8_t> Written(TPLElement& e, int version = 0) {
    TMemoryStream s;
    e.WriteToStream(s, version);
    return s.Bytes();
}

template <class T>
std::unique_ptr<T> ReadBack(const std::vector<std::uint8_t>& bytes, int version = 0, TElementStyles* sm = nullptr) {
    TMemoryStream s(bytes);
    std::unique_ptr<TPLElement> e = ReadElement(s, version, sm);
    if (!e) return nullptr;
    EXPECT_EQ(s.Position(), static_cast<std::int64_t>(bytes.size()));
    auto* t = dynamic_cast<T*>(e.get());
    if (!t) return nullptr;
    e.release();
    return std::unique_ptr<T>(t);
}

// A plain complex kind under the cell's code, as the cells subsystem will register its own.
class TestGroup : public TPLComplexElement {
public:
    TestGroup() { FElementHeader.ElementType = etCell; }
    int WriteToStream(TStream& s, int version) override {
        const std::int64_t start = s.Position();
        return FinishWrite(s, start, TPLComplexElement::WriteToStream(s, version), version);
    }
    int ReadFromStream(TStream& s, int version) override {
        TPLComplexElement::ReadFromStream(s, version);
        return FinishRead(s);
    }
    const char* KindWord() const override { return "Group"; }
};

inline void RegisterTestGroup() {
    TElementFactory::Instance().Register(etCell, [] { return std::make_unique<TestGroup>(); });
}

}  // namespace cvp::test
