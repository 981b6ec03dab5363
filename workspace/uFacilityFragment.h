#pragma once
// `TFacilityFragment`: a piece of a facility element as an `Ostrand` object: a box-shaped clip
// volume kept as four points ("X;Y;Z" attributes) that cuts a part out of its element. It shows
// its box as a slab in the fragments' document, draws its part of the element by clipping the
// element's drawing elements with the six faces of the box, takes part in selection, focus and
// highlighting, and lets the box be edited through the slab's grips.
#include "engine/foundation/Types3D.h"
#include "workspace/uCvConstants.h"
#include "workspace/uWorkspaceObject.h"

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace cvp {

class TFacilityElement;
class TPLFile;
class TPLElement;
class TPLSlab;
struct TRenderSettings;
struct TViewOptions;

// Levels of the clip boxes in the fragments' document (made when missing).
inline constexpr const char* VisibleClipVolumesLevel = "Видимые объёиы отсечений";
inline constexpr const char* HiddenClipVolumesLevel = "Скрытые объёмы отсечений";
class TFacilityFragment : public TWorkspaceObject, public IFacilityFragmentLink {
public:
    explicit TFacilityFragment(const TQsObjectArgs& args);
    ~TFacilityFragment() override;

    TWorkspaceObjectKind Kind() const override { return TWorkspaceObjectKind::Fragment; }

    std::string FragmentName() const override;
    void SetFragmentName(const std::string& value);
    TVector3D Origin() const;
    TVector3D XVertex() const;
    TVector3D YVertex() const;
    TVector3D ZVertex() const;
    void SetOrigin(const TVector3D& v);
    void SetXVertex(const TVector3D& v);
    void SetYVertex(const TVector3D& v);
    void SetZVertex(const TVector3D& v);
    bool HasGeometry() const { return FObj != nullptr; }
    double Length() const;
    double Width() const;
    double Height() const;
    TWorkspaceObject* ParentObj() const override { return FParentObj; }
    TFacilityElement* Element() const;
    bool Highlighted() const { return FHighlighted; }
    void SetHighlighted(bool Value);
    const TVector4F& HighlightColor() const override { return FColor; }
    bool ShowClipVolume() const { return FShowClipVolume; }
    void SetShowClipVolume(bool Value);
    bool InEdit() const override { return FInEdit; }
    void SetInEdit(bool Value) override;
    const std::vector<TQsObject*>& LinkedPhantoms() const { return FLinkedPhantoms; }
    bool LinkedPointsHighlightingEnabled = false;
    TPLSlab* Slab() const { return FObj; }

    void Load(TPLFile* aFile) override;
    // Loads into aFile unless loaded already; whether the fragment is loaded.
    bool LoadedIn(TPLFile* aFile);
    void DeleteFromQS() override;
    void Select(bool aSelect) override;
    void SetSelected(bool Value) override;
    void SetFocused(bool Value) override;
    void Draw(IView* aView, const TVector4F& aColor) override;
    void DrawConstruction(IView* aView);

    std::unique_ptr<TPLSlab> CreateSlabObject();
    void UpdateSlabByGeometry();
    void UpdateGeometryBySlab();
    void CreateGeometry();
    // The box touches the element's box: they cross, or one holds the other.
    bool CheckGeometry();
    void GetPhantoms(std::vector<TQsObject*>& aList);
    void LinkedPhantomsAdd(TQsObject* aPhantom);
    void LinkedPhantomsRemove(TQsObject* aPhantom);

    // The six planes (n.x, n.y, n.z, -n.P) of the box O, X, Y, Z; for a right-handed box the
    // normals point inside.
    static std::array<std::array<double, 4>, 6> ClipPlanes(const TVector3D& O, const TVector3D& X, const TVector3D& Y,
                                                           const TVector3D& Z);
    using TClipPlanes = std::array<std::array<double, 4>, 6>;
    // The leaves drawn in the colour, opaque, clipped by the planes (their colours and opacities
    // restored after); checkVisibility as the elements' drawing takes it.
    static void DrawClipped(const TClipPlanes& planes, const std::vector<TPLElement*>& leaves, const TVector4F& color,
                            const TRenderSettings& rs, TViewOptions& vo, bool checkVisibility = true);
    // The fragment colour of three draws of 0..100 and a pick of 0..2: a dark or a pale mix gets
    // one channel set apart; alpha 0.
    static TVector4F FragmentColor(int red, int green, int blue, int pick);
    // The generator of the fragments' colours, seeded once.
    static std::mt19937& Random();

private:
    TVector3D Point(const char* attKey) const;
    void SetPoint(const char* attKey, const TVector3D& v);
    void DrawPart(IView* aView, const TVector4F& aColor);
    std::string ErrorText(const char* format) const;
    [[noreturn]] void Fail(const char* source, const char* format, const std::exception& e) const;

    TPLSlab* FObj = nullptr;  // the document's, or an unregistered one of ours
    std::unique_ptr<TPLSlab> FOwnSlab;
    TWorkspaceObject* FParentObj = nullptr;
    bool FHighlighted = false;
    float FParentAlpha = 0;
    TVector4F FColor;
    bool FShowClipVolume = false;
    bool FInEdit = false;
    std::vector<TQsObject*> FLinkedPhantoms;
};

}  // namespace cvp
