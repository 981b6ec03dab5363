// TPLElement: the base of every drawing element, with its element header and display
// header, its geometry object, resolved colour, owner chain and the common 98-byte part
// of every element record; TElements, the plain (non-owning) element list; the styles and
// message seams the elements use; and the line-width and line-stipple routines of drawing.
//
// Records: each kind's WriteToStream writes the common part and its data, then calls
// FinishWrite, which patches the Size field at offset 12, compares the length with the
// kind's GetSize and reports "<Kind> - size error!" through ElementMessages() on a
// difference. Readers are readers of outside data: the common part checks the stored Size
// against the stream, and every count a kind reads is checked against the bytes left in the
// record (RecordLeft / NeedInRecord) before use; a damaged record raises
// EElementRecordError. A count that does not fit its stored width is refused before a byte
// is written (CheckStoredCount raises EElementWriteError).
//
// Kinds with a local coordinate system (cells, tables, texts, meshes) and the 3D bases
// slot into the owner chain by overriding OwnPointToModel, OwnAxeToModel and OwnRealMatrix.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/ObjectPool.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"
#include "engine/geometry/GeometryOwner.h"
#include "engine/geometry/P_Geometry.h"
#include "platform/Exception.h"

namespace cvp {

class TPLHandle;
class TVOManager;

// A damaged record (cut short, a count or length that does not fit its Size).
CVP_DECLARE_EXCEPTION(EElementRecordError, EReadError);
// A record that cannot be written in its layout (a count above its stored width).
CVP_DECLARE_EXCEPTION(EElementWriteError, EWriteError);

class TStylesManager;

// What an element needs of the styles manager of its drawing: the colour table, and the named
// styles for the kinds that have them. The styles manager of the annotation subsystem
// implements it; elements never own it.
class TElementStyles {
public:
    virtual ~TElementStyles() = default;
    // Entry Index of the drawing's 256-colour table (RGBA 0..1).
    virtual TVector4F ColorOf(std::uint8_t Index) const = 0;
    // The styles manager behind these styles, or null when there is none.
    virtual TStylesManager* NamedStyles() { return nullptr; }
};

// The messages of the element model: the application shows them, tests record them.
// The default reporter writes both to the log.
class TElementMessages {
public:
    virtual ~TElementMessages() = default;
    // A written record whose length differs from its kind's GetSize ("Line - size error!").
    virtual void SizeError(std::string_view Text) = 0;
    // A record refused on reading or writing.
    virtual void RecordError(std::string_view Text) = 0;
};
TElementMessages& ElementMessages();
// Installs Messages (not owned); null restores the default reporter.
void SetElementMessages(TElementMessages* Messages);

// The plain element list: keeps references in order, owns none of them.
class TElements {
public:
    int Add(TPLElement* elem);
    TPLElement* GetElement(int index) const { return FList.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(FList.size()); }
    int ElementIndex(const TPLElement* elem) const;
    void Delete(int i);
    void Delete(const TPLElement* elem);
    // With clear_owner, every element's Owner is set to null first.
    void Clear(bool clear_owner);
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    std::vector<TPLElement*> FList;
};

// How a solid kind takes part in the drawing protocol of the solid elements (DrawSolid).
struct TSolidDrawing {
    // Curved kinds compute their chord tolerance from the view.
    bool Curved = false;
    // Draw skips an element outside the view in every pass; otherwise only with CheckVisibility.
    bool RangeTestAlways = true;
    // Draw hands the render settings' GeometryTolerance to the geometry instead of GTolerance.
    bool SettingsTolerance = false;
    // Draw and DrawStandard ask the geometry to fill (the prism).
    bool FillMode = false;
    // DrawStandard and DrawConstruction take the tolerance at the element's current distance:
    // the frustum test's (not clamped), else the last Draw's; VDist is not used.
    bool KeepDist = false;
    // A flat kind whose DrawStandard without CheckVisibility takes VDist as its distance.
    bool StandardVDist = false;
    // The mesh's tolerance (MeshTolerance) instead of the view tolerance of the curved kinds.
    bool MeshLod = false;
};

enum class TSolidDrawOp { Draw, Standard, Construction };

struct TKindProperties;
struct TSolidParameters;
class TPComplexLinearElement;
class TPLinearElement;
class TPLCallOut;
class TPLDimension;
class TPLText;

class TPLElement : public TGeometryOwner, public TPooledObject {
public:
    TPLElement();
    ~TPLElement() override;
    TPLElement(const TPLElement&) = delete;
    TPLElement& operator=(const TPLElement&) = delete;

    // --- header fields --------------------------------------------------------------
    std::int32_t ID() const { return FElementHeader.ID; }
    void SetID(std::int32_t v) { FElementHeader.ID = v; }
    std::int32_t ComplexId() const { return FElementHeader.ComplexId; }
    void SetComplexId(std::int32_t v) { FElementHeader.ComplexId = v; }
    std::intptr_t Tag() const { return FElementHeader.Tag; }
    void SetTag(std::intptr_t v) { FElementHeader.Tag = v; }
    TElementType ElementType() const override { return FElementHeader.ElementType; }
    bool Deleted() const { return FElementHeader.Deleted; }
    void SetDeleted(bool v) { FElementHeader.Deleted = v; }
    const TPLElementHeader& ElementHeader() const { return FElementHeader; }
    TPLElementHeader& ElementHeaderRef() { return FElementHeader; }
    const TRange3D& Range() const { return FElementHeader.Range; }
    std::uint16_t Level() const { return FElementHeader.Level; }
    std::uint16_t Aspect() const { return FElementHeader.Aspect; }
    std::uint8_t Color() const { return FDisplayHeader.Color; }
    const TVector4F& ColorValue() const { return FColor; }
    float AlphaValue() const { return FDisplayHeader.AlphaValue; }
    std::uint16_t LineStyle() const { return FDisplayHeader.LineStyle; }
    std::uint8_t LineWidth() const { return FDisplayHeader.LineWidth; }
    const TPLDisplayHeader& DisplayHeader() const { return FDisplayHeader; }
    TP_Geometry* Geometry() const { return FGeometry.get(); }
    bool IsModified() const { return FModified; }
    bool IsVisible() const { return FVisible; }
    bool IsTransparent() const { return FIsTransparent; }
    TPLElement* Owner() const { return FOwner; }
    void SetOwner(TPLElement* owner) { FOwner = owner; }
    double GTolerance() const { return tlr; }
    double VDist() const { return FDIST; }
    void SetVDist(double v) { FDIST = v; }
    TElementStyles* SM() const { return FSM; }
    std::int32_t FileId() const { return FFileId; }
    void SetFileId(std::int32_t v) { FFileId = v; }
    void SetStylesRef(TElementStyles* sm) { FSM = sm; }
    bool GlobalTransform() const { return FGlobalTransform; }
    void SetGlobalTransform(bool v) { FGlobalTransform = v; }

    // --- virtual operations -----------------------------------------------------------
    virtual bool IsInvalid() const;
    virtual double Area() const;
    virtual TMatrix4x4D GetModelMatrix() const;
    virtual void SetColor(std::uint8_t v);
    virtual void SetColorValue(const TVector4F& v);
    virtual void SetAlphaValue(float a);
    virtual void SetLineWidth(std::uint8_t w);
    virtual void SetLineStyle(std::uint16_t s);
    virtual void SetLevel(std::uint16_t l);
    virtual void SetDisplayHeader(const TPLDisplayHeader& h);
    // Range from the geometry, modified; the owner hears of it only with a sender.
    virtual void OnChange(TPLElement* Sender);
    virtual void SetIsVisible(bool v) { FVisible = v; }
    virtual void SetAspect(std::uint16_t v);
    // The whole record; each answers its length in bytes.
    virtual int WriteToStream(TStream& Stream, int version);
    virtual int ReadFromStream(TStream& Stream, int version);
    virtual int GetSize(int version) const;
    virtual std::unique_ptr<TPLElement> CopyElement() const;
    virtual std::unique_ptr<TPLElement> CopyElement2() const { return CopyElement(); }
    virtual TVector3D RecalcVertex3D(const TVector3D& v, const TP_Geometry* g) const override;
    virtual TMatrix4x4D RealMatrix3D(const TMatrix4x4D& m, int step) const;
    virtual bool IsPointInside(const TVector3D& p) const;
    virtual bool CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const;
    virtual double CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool sum_rng) const;
    virtual double CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral, bool rng_volume,
                              bool sum_rng) const;
    // Appends new grips; the list's owner frees them.
    virtual void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl);
    virtual void ClearAllID() { FElementHeader.ID = 0; }
    virtual void ClearGeometry() { FGeometry.reset(); }
    // A copy of the geometry in model coordinates: carried through the placement of the owner
    // chain (cells, tables, meshes); null without a geometry. The caller owns it.
    virtual std::unique_ptr<TP_Geometry> TransformedGeometry() const;
    virtual void GenerateGraphics() {}
    virtual void Translate(const TVector3D& value, bool OwnerCall);
    virtual void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall);
    virtual void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall);
    virtual void ScaleUniform(double value, const TVector3D& point, bool OwnerCall);
    virtual void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall);
    virtual void Transform(const TMatrix4x4D& mat, bool OwnerCall);
    virtual void SetTransform(double /*ox*/, double /*oy*/, double /*oz*/, double /*ax*/, double /*ay*/,
                              double /*az*/) {}
    virtual void SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x);
    virtual void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility);
    virtual void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility);
    virtual void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility);
    virtual void DrawBoundingBox();
    virtual void UpdateColor();
    virtual void SetGraphicAttributes(const TAppGraphicAttributes& ga);
    virtual void SetStyles(TElementStyles* sman);
    virtual void ProjectToXYPlane(bool OwnerCall);
    virtual void PrepareRenderMesh(TVOManager& rdm);
    // Raised flags reach plant cells (NeedModelUpdate) through their override.
    virtual void SetIsModified(bool Value) { FModified = Value; }
    void SetIsTransparent(bool Value);

    // Owner-chain steps of kinds with a local coordinate system: a point (of geometry g) and a
    // direction of this element in the coordinates of its owner, and the matrix m carried
    // through this element's own placement.
    virtual TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const;
    virtual TVector3D OwnAxeToModel(const TVector3D& v) const { return v; }
    virtual TMatrix4x4D OwnRealMatrix(const TMatrix4x4D& m) const { return m; }
    // True for complex elements (owners of sub-elements).
    virtual bool IsComplex() const { return false; }
    // The element as a linear kind (line, line string, shape, curve, spline) and as a complex
    // linear kind (chain, complex shape); null for any other kind.
    virtual TPLinearElement* AsLinear() { return nullptr; }
    const TPLinearElement* AsLinear() const { return const_cast<TPLElement*>(this)->AsLinear(); }
    virtual TPComplexLinearElement* AsComplexLinear() { return nullptr; }
    const TPComplexLinearElement* AsComplexLinear() const { return const_cast<TPLElement*>(this)->AsComplexLinear(); }
    // The element as an annotation kind (text, dimension, callout); null for any other kind.
    virtual TPLText* AsText() { return nullptr; }
    virtual TPLDimension* AsDimension() { return nullptr; }
    virtual TPLCallOut* AsCallout() { return nullptr; }
    // True for a solid made of a profile of sub-elements (extruded, revolved).
    virtual bool IsSolidComplex() const { return false; }

    TVector3F RecalcAxe3F(const TVector3F& v) const override;
    TVector3D RecalcAxe3D(const TVector3D& v) const override;
    // TGeometryOwner
    TMatrix4x4D GetModelTM() const override { return GetModelMatrix(); }
    bool IsLinearElement() const override { return false; }

    // Selection names: the high 32 bits loaded, the low 32 bits pushed.
    static void LoadName(std::uint64_t p);
    static void PopName();

    // The word of the kind's size message ("Line" for "Line - size error!").
    virtual const char* KindWord() const { return "Element"; }
    // The kind's own rows of the element properties panel; none by default.
    virtual void FillKindProperties(TKindProperties& /*p*/) const {}
    // The sizes the solid editing panel changes (SolidParameters.h); none by default.
    virtual TSolidParameters SolidParameters();
    // Whether a solid kind is a body (not only its surface); false for every other kind.
    virtual bool IsSolidBody() const { return false; }

protected:
    // The first pass of a view's drawing (PassNumber 0): the frustum test (with CheckVisibility;
    // otherwise the kept distance VDist) into RangeVisible and dist, the view tolerance when
    // tolerance is set, and in transparent mode the transparency of an element whose alpha is
    // below 1, which the view counts and draws in its transparency pass. False when the element
    // is not drawn in this pass.
    bool FirstPassVisible(const TRenderSettings& rs, TViewOptions& VO, bool CheckVisibility, bool tolerance,
                          bool meshLod = false);
    // The drawing protocol of the solid elements: aspects, the first pass's visibility and
    // transparency steps (Draw), the view tolerance of curved kinds, colour (SelectionColor or
    // HiliteColor with the flag, one pixel wider), the line stipple (not for construction),
    // then the geometry draws itself.
    void DrawSolid(const TRenderSettings& rs, TViewOptions& VO, bool flag, bool CheckVisibility, TSolidDrawOp op,
                   const TSolidDrawing& how);
    // Takes geometry as the element's own, makes the element its owner and binds its model matrix.
    void SetGeometry(std::unique_ptr<TP_Geometry> geometry);
    // The base copy of CopyElement: a new element of the same kind from the factory with the
    // header, display header, colour value and visibility.
    std::unique_ptr<TPLElement> BaseCopy() const;
    // The size rule of every writer: patches Size at start + 12, returns to the record's end,
    // reports the size message when n differs from GetSize(version), clears IsModified.
    int FinishWrite(TStream& Stream, std::int64_t start, int n, int version);
    // Raises EElementWriteError (after reporting it) when count exceeds limit.
    void CheckStoredCount(std::int64_t count, std::int64_t limit, const char* what) const;
    // The end of the record being read, and the bytes between the position and it.
    std::int64_t RecordEnd() const { return FRecordStart + FElementHeader.Size; }
    std::int64_t RecordLeft(const TStream& Stream) const { return RecordEnd() - Stream.Position(); }
    // Raises EElementRecordError unless bytes more bytes lie within the record.
    void NeedInRecord(const TStream& Stream, std::int64_t bytes, const char* what) const;
    // A count read from the record: raises unless count items of itemSize bytes fit what is left.
    void CheckReadCount(const TStream& Stream, std::int64_t count, std::int64_t itemSize, const char* what) const;
    // Ends a kind's read: refuses a read past the record's end, skips bytes left in it;
    // answers the record's length.
    int FinishRead(TStream& Stream);
    // Raises EElementRecordError for a value that is not finite (NaN or infinite).
    void CheckFinite(const TStream& Stream, TVector3DSpan points) const;
    void CheckFinite(const TStream& Stream, std::initializer_list<TVector3D> points) const {
        CheckFinite(Stream, TVector3DSpan(points.begin(), points.size()));
    }
    void CheckFinite(const TStream& Stream, std::initializer_list<double> values) const;
    // Raises EElementRecordError when the geometry built from a record reaches beyond
    // MaxRecordCoordinate (or is not finite): such shapes overflow the tessellator.
    void CheckShapeRange(const TStream& Stream) const;
    // The same for values read (lengths, offsets, coordinates).
    void CheckInModel(const TStream& Stream, std::initializer_list<double> values) const;
    [[noreturn]] void RecordError(const TStream& Stream, const std::string& what) const;
    [[noreturn]] void Abstract(const char* operation) const;

    // Ordered so that the small fields share their words: every element of a drawing holds these.
    TPLElementHeader FElementHeader;
    TPLDisplayHeader FDisplayHeader;
    std::int32_t FFileId = 0;
    std::unique_ptr<TP_Geometry> FGeometry;
    TVector4F FColor{1, 1, 1, 0};
    double tlr = 0;
    double dist = 0;
    TElementStyles* FSM = nullptr;  // not owned
    double FDIST = 0;
    TPLElement* FOwner = nullptr;  // not owned
    // Where the record being read starts in the stream (it ends Size bytes on, RecordEnd), and the
    // flags, in one word.
    std::int64_t FRecordStart : 56 = 0;
    bool RangeVisible : 1 = false;
    bool FModified : 1 = false;
    bool FVisible : 1 = true;
    bool FGlobalTransform : 1 = false;
    bool FIsTransparent : 1 = false;
};

// The largest coordinate or length a solid record may give: far beyond any drawing, and far
// enough below the double range that products in the tessellator do not overflow.
inline constexpr double MaxRecordCoordinate = 1e12;

// Raises EElementWriteError (after reporting it) when a value of e's record is not finite: its
// reader would refuse the record, so it is not written.
void RefuseNotFinite(const TPLElement& e, std::initializer_list<double> values);
void RefuseNotFinite(const TPLElement& e, TVector3DSpan points);
inline void RefuseNotFinite(const TPLElement& e, std::initializer_list<TVector3D> points) {
    RefuseNotFinite(e, TVector3DSpan(points.begin(), points.size()));
}

// Little-endian vertex arrays inside records: n points of three doubles (24 bytes each).
void WriteVertexArray(TStream& Stream, TVector3DSpan V);
void ReadVertexArray(TStream& Stream, TVector3DArray& V, std::size_t n);

// The OpenGL line width of line-width index w (1..16): 1 without line weights; in graphics
// mode PixPerUnit * LineWidthsMapping[w - 1] * LineWidthScaleFactor; else w * the scale factor.
float LineWidthInPixels(const TRenderSettings& rs, const TViewOptions& VO, std::uint8_t w);
// Sets the stipple of line-style number style (enabling GL_LINE_STIPPLE is the caller's part).
void ApplyLineStyleStipple(const TRenderSettings& rs, const TViewOptions& VO, std::uint16_t style);
// The chord tolerance of curved geometry in the view (the standard formula of the kinds).
double ViewTolerance(const TRenderSettings& rs, const TViewOptions& VO, double dist);
// The tolerance that picks a mesh's level of detail: the modelling formula without the
// drawing type and the scale.
double MeshTolerance(const TRenderSettings& rs, const TViewOptions& VO, double dist);
// glColor of an RGBA value.
void GLColor(const TVector4F& c);

}  // namespace cvp
