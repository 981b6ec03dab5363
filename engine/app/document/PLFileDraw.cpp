// Drawing of a document into the current OpenGL interface (the drawing side of PLFile.h).
#include "engine/app/document/PLFile.h"
#include "engine/foundation/RangeUtils.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

bool LevelShown(const TLevelsInfo& li, std::uint16_t level, bool needExist) {
    if (level >= li.Levels.size()) return false;
    const TLevelInfo& l = li.Levels[level];
    return l.GlobalDisplay && (!needExist || l.Exist);
}

std::uint64_t NameOf(const TPLElement& e) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&e)); }

}  // namespace

bool TPLFile::PlacedInView(TPLElement& e, const TViewOptions& VO, bool& check) const {
    check = true;
    if (!FUseGP) return true;
    TRange3D r = e.Range();
    Range3DTransform(r, FGP);
    double dist = 0;
    if (!Range3DInFrustum(r, dist, VO.Frustum)) return false;
    e.SetVDist(dist);
    check = false;
    return true;
}

TViewInfo TPLFile::Draw(const TRenderSettings& rs, TViewOptions& ViewOptions, bool filter_mode) {
    TViewOptions& VO = ViewOptions;
    VO.ElementsCount = 0;
    VO.TrianglesCount = 0;
    FFilterDrawMode = filter_mode;
    GLApi& gl = CurrentGL();
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    if (!FGraphicList) return {};

    const bool selection = VO.SelectionMode;
    const bool construction = !selection && VO.ConstructionMode;
    auto shown = [&](const TPLElement& e) {
        if (filter_mode) return e.IsVisible();
        return e.ComplexId() < 1 && LevelShown(FLevelsInfo, e.Level(), !selection);
    };
    auto drawElement = [&](TPLElement& e, bool check) {
        if (selection) {
            TPLElement::LoadName(NameOf(e));
            e.Draw(rs, VO, ElementSelected(e.ID()), check);
            TPLElement::PopName();
        } else if (construction) {
            e.DrawConstruction(rs, VO, false, check);
        } else {
            e.Draw(rs, VO, ElementSelected(e.ID()) && !VO.GraphicsMode && !VO.ImageMode, check);
        }
    };
    // A failing element is drawn from a fresh copy where that may help; else it is reported.
    const bool retry = !construction && (!selection || filter_mode);
    auto drawList = [&]() {
        std::lock_guard<TPLGraphicList> g(*FGraphicList);
        const int n = std::min<int>(FLastId, FGraphicList->GetCount());
        for (int i = 0; i < n; ++i) {
            TPLElement* e = FGraphicList->GetElement(i);
            if (!e || !shown(*e)) continue;
            bool check = true;
            if (!PlacedInView(*e, VO, check)) continue;
            try {
                drawElement(*e, check);
                continue;
            } catch (const std::exception&) {}
            bool drawn = false;
            if (retry) try {
                    if (std::unique_ptr<TPLElement> fresh = getElementFromFile(i + 1)) {
                        drawElement(*fresh, true);
                        drawn = true;
                    }
                } catch (const std::exception&) {}
            if (!drawn) Log("Ошибка отображения EID:" + std::to_string(i + 1) + " File:" + FFileName);
        }
    };
    auto drawTemps = [&]() {
        for (TPLElement* t : FTempList) {
            try {
                const bool topLevel = t->ComplexId() < 1;
                if (selection) {
                    if (!filter_mode && !(topLevel && LevelShown(FLevelsInfo, t->Level(), false))) continue;
                    TPLElement::LoadName(NameOf(*t));
                    t->Draw(rs, VO, false, false);
                    TPLElement::PopName();
                } else if (construction) {
                    if (!filter_mode && topLevel && LevelShown(FLevelsInfo, t->Level(), true))
                        t->DrawConstruction(rs, VO, false, false);
                } else if (topLevel && LevelShown(FLevelsInfo, t->Level(), !filter_mode)) {
                    t->Draw(rs, VO, false, false);
                }
            } catch (const std::exception&) {}
        }
    };

    if (selection || construction) {
        VO.PassNumber = 0;
        drawList();
        drawTemps();
    } else {
        VO.TransparentCount = 0;
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_CULL_FACE);
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 1) {
                if (VO.TransparentCount <= 0 || !VO.TransparentMode) break;
                gl.Enable(GL_BLEND);
                gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                gl.DepthMask(GL_FALSE);
                gl.Enable(GL_CULL_FACE);
                gl.CullFace(GL_FRONT);
            } else if (pass == 2) {
                gl.CullFace(GL_BACK);
            }
            VO.PassNumber = pass;
            drawList();
            drawTemps();
        }
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_CULL_FACE);
    }
    return TViewInfo{VO.ElementsCount, VO.TrianglesCount};
}

void TPLFile::DrawHList(const TRenderSettings& rs, TViewOptions& ViewOptions, bool filter_mode) {
    if (!FGraphicList || FHLCount == 0) return;
    std::lock_guard<TPLGraphicList> g(*FGraphicList);
    const int n = std::min<int>(FLastId, FGraphicList->GetCount());
    for (int i = 0; i < n; ++i) {
        TPLElement* e = FGraphicList->GetElement(i);
        if (!e || !ElementHilited(i + 1)) continue;
        const bool visible =
            filter_mode ? e->IsVisible() : e->ComplexId() < 1 && LevelShown(FLevelsInfo, e->Level(), false);
        if (!visible) continue;
        bool check = true;
        if (!PlacedInView(*e, ViewOptions, check)) continue;
        try {
            e->DrawConstruction(rs, ViewOptions, true, check);
        } catch (const std::exception&) {}
    }
}

}  // namespace cvp
