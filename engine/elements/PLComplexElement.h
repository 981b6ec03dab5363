// TPLComplexElement: an element made of sub-elements, which it owns and keeps in order. It
// passes display attributes, styles and transforms on to them, sums their areas and
// volumes, joins their ranges, and its record holds only the IDs of its sub-elements (each
// has a record of its own naming the complex element in its ComplexId). A complex element
// may have a geometry of its own built from its sub-elements' geometries (chains, regions,
// swept solids); it then takes its range from that geometry.
//
// Sub-elements marked Deleted stay in the list until an editing operation removes them;
// writers skip them (they are not written and not counted), they never free them.
#pragma once

#include <memory>
#include <vector>

#include "engine/elements/PLElement.h"

namespace cvp {

class TPLComplexElement : public TPLElement {
public:
    TPLComplexElement();
    ~TPLComplexElement() override;

    int Count() const { return static_cast<int>(FElements.size()); }
    bool Is2DElement() const { return FIs2DElement; }
    std::int64_t HashCode = 0;
    // The IDs of the sub-elements as last read from or written to a record.
    std::vector<std::int32_t> TEMP_LIST;

    // Place ind holds el from now on; answers the element that held it. An index outside
    // the list changes nothing and hands el back.
    virtual std::unique_ptr<TPLElement> SetSubElement(int ind, std::unique_ptr<TPLElement> el);
    virtual bool AddSubElement(std::unique_ptr<TPLElement> element, bool recalc_range);
    // Adds the element as AddSubElement does, but it and its parts keep the levels they have: the
    // parts of a record as it stores them, a block of elements that stand on several levels.
    bool AdoptSubElement(std::unique_ptr<TPLElement> element, bool recalc_range);
    // Frees a direct sub-element; false when elem is none.
    virtual bool DeleteSubElement(TPLElement* elem);
    // Takes a direct sub-element out (no owner, ComplexId 0) and hands it back; null when none.
    virtual std::unique_ptr<TPLElement> RemoveSubElement(TPLElement* elem);
    // Empties the list (and TEMP_LIST) without freeing: the former sub-elements, unowned.
    virtual std::vector<std::unique_ptr<TPLElement>> Clear();
    virtual void ClearObjects();

    void AddSubElements(std::vector<std::unique_ptr<TPLElement>> EA);
    // Room for n sub-elements, so that adding the parts of a record grows the list once.
    void ReserveSubElements(std::size_t n) { FElements.reserve(n); }
    TPLElement* GetElementByID(std::int32_t id) const;
    int GetElementIndex(const TPLElement* elem) const;
    // Raises std::out_of_range outside 0..Count-1.
    TPLElement* GetSubElement(int index) const { return FElements.at(static_cast<std::size_t>(index)).get(); }
    std::int32_t GetSubElementID(int index) const { return GetSubElement(index)->ID(); }
    // The sub-elements in order (a non-owning view).
    TElements GetElements() const;
    // TEMP_LIST := the IDs of the sub-elements that are not Deleted.
    void UpdateTempList();
    // The sub-elements that a record lists (not Deleted).
    int StoredCount() const;

    // TPLElement
    bool IsInvalid() const override;
    double Area() const override;
    void SetColor(std::uint8_t v) override;
    void SetColorValue(const TVector4F& v) override;
    void SetAlphaValue(float a) override;
    void SetLineWidth(std::uint8_t w) override;
    void SetLineStyle(std::uint16_t s) override;
    void SetLevel(std::uint16_t l) override;
    void SetDisplayHeader(const TPLDisplayHeader& h) override;
    void SetAspect(std::uint16_t v) override;
    void OnChange(TPLElement* Sender) override;
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    bool IsPointInside(const TVector3D& p) const override;
    bool CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const override;
    double CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool sum_rng) const override;
    double CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral, bool rng_volume,
                      bool sum_rng) const override;
    void ClearAllID() override;
    void ClearGeometry() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void UpdateColor() override;
    void SetGraphicAttributes(const TAppGraphicAttributes& ga) override;
    void SetStyles(TElementStyles* sman) override;
    void PrepareRenderMesh(TVOManager& rdm) override;
    bool IsComplex() const override { return true; }

    // A cell's contribution to range-gathered areas and volumes: the range of its parts in
    // its owner's coordinates (cells override it); false when it has none.
    virtual bool IsCellForMeasures() const { return false; }
    virtual void CellRangeToOwner(TRange3D& /*rng*/) const {}

protected:
    // Range := own geometry's range, else the union of the sub-elements' ranges.
    void RefreshRangeFromParts();
    // The range refresh of the tree: sub-elements first; a complex element with a geometry
    // of its own takes that geometry's range.
    static void RefreshTreeRanges(TPLElement& e);
    // Writes the complex part (after the common part): answers its bytes.
    int WriteComplexPart(TStream& Stream, int version);
    int ComplexPartSize(int version) const;
    // Gathers areas/volumes by range (rng_area / rng_volume of CalcArea and CalcVolume).
    void GatherRanges(std::uint16_t el_aspect, bool sum_rng, bool volume, TRange3D& acc, bool& have,
                      double& total) const;

    std::vector<std::unique_ptr<TPLElement>> FElements;
    bool FIs2DElement = false;
};

}  // namespace cvp
