// TPLComplexChain: an open chain of linear elements (lines, line strings, arcs, splines)
// joined end to start and handled as one element (etComplexChain), drawn as a whole from
// its chain geometry, with optional rounded or chamfered corners. Its record is the complex
// part followed, from file version 8 on, by the corners.
#pragma once

#include "engine/elements/PComplexLinearElement.h"

namespace cvp {

class TPLComplexChain : public TPComplexLinearElement {
public:
    TPLComplexChain();

    // Makes the elements the chain's contour (joins within 0.01). On success the chain owns
    // them (contour is emptied); on failure contour is left as it was and the chain unchanged.
    bool AddContour(std::vector<std::unique_ptr<TPLElement>>& contour);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void GenerateGraphics() override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    const char* KindWord() const override { return "Chain"; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    static bool HasCorners(int version) { return version == 0 || version >= 8; }
    void DrawChain(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility, bool dynLOD);
};

}  // namespace cvp
