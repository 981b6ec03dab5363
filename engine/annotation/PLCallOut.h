// TPLCallOut: the callout element (etCallout). A complex element that annotates one or more
// points with a text label: the label (a TPLText), an optional frame round it and one or more
// leaders (TPLLeader), all built from a callout style. It lies in the plane of its X and Y
// axes; the label reads along its own direction in that plane. AttachLeader joins a leader's
// end to the label at the style's attachment point, making, moving or dropping the leader's
// inline leader.
//
// Parts: the sub-element list owns them, in the order label, then per leader its line, inline
// leader and terminator, then the frame; the fields and the leaders point into it. After
// reading, GenerateGraphics binds the stored parts by their count and classes; parts stored
// under another style (a frame or terminator kind the style no longer has) are bound by
// their classes and the callout is rebuilt under the current style; parts that fit no layout
// are dropped.
//
// Style: a named style is shared with the styles manager, a private one (empty name) is the
// callout's own; both are std::shared_ptr.
//
// Record: the complex part, the X and Y axes (floats), a reserved byte in versions 1 to 13,
// the style name (one length byte) or the private style's record, and the leader count
// (int32, versions 0 and from 14).
#pragma once

#include "engine/annotation/PLLeader.h"
#include "engine/annotation/PLText.h"
#include "engine/elements/PLComplexElement.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TPLCallOut : public TPLComplexElement {
public:
    // An empty callout (the factory's constructor).
    TPLCallOut();

    // One leader from start_point to end_point, the label at end_point; the style of that
    // name, else a private copy of the default callout style.
    static std::unique_ptr<TPLCallOut> SimpleCallout(const std::string& style_name, TStylesManager* sman,
                                                     const TVector3D& start_point, const TVector3D& end_point,
                                                     const TVector3F& X_Axe, const TVector3F& Y_Axe,
                                                     const std::string& label_text);
    // As SimpleCallout with the style object itself; the first attachment places the label.
    static std::unique_ptr<TPLCallOut> Create1(std::shared_ptr<TCalloutStyle> cstyle, TStylesManager* sman,
                                               const std::string& label_text, const TVector3D& start_point,
                                               const TVector3D& end_point, const TVector3F& X_Axe,
                                               const TVector3F& Y_Axe);

    // --- editing ------------------------------------------------------------------------
    void SetParams(const std::shared_ptr<TCalloutStyle>& style, const TVector3F& X_Axe, const TVector3F& Y_Axe,
                   const std::string& label_text);
    const std::shared_ptr<TCalloutStyle>& Style() const { return FStyle; }
    // A named style is shared, an unnamed one is taken over as a private copy; then Rebuild.
    void SetStyle(const std::shared_ptr<TCalloutStyle>& Value);
    // A private copy in place of a named style (nothing is rebuilt).
    void DetachStyle();
    // A named style is made known to sm (added when sm has no style of that name) and the
    // callout then holds sm's style of that name.
    void UseDocumentStyles(TStylesManager& sm);
    const std::string& Text() const { return FLabelText; }
    // The label box keeps its low-x, low-y corner.
    void SetText(const std::string& Value);
    const TVector3D& FrameCenter() const { return FFrameCenter; }
    // Nothing closer than 1e-4 in every coordinate.
    void SetFrameCenter(const TVector3D& Value);
    // Label, label axes, frame, terminators and every leader's attachment. Raises
    // std::out_of_range on a callout without leaders.
    void Rebuild();
    // A new leader (not attached yet), or null with a label aligned to its leader.
    TPLLeader* AddLeader();
    // Raises std::out_of_range outside 0..LeadersCount()-1.
    TPLLeader* GetLeader(int index) const;
    int LeadersCount() const { return static_cast<int>(FLeaders.size()); }
    // The leader that se belongs to, with the index of its point: the point nearest to sp
    // for the leader line, the end for the inline leader, 0 for the terminator; -1 for the
    // label, the frame and elements of no leader (pt_index unchanged).
    int DefineLeader(const TPLElement* se, const TVector3D& sp, int& pt_index) const;
    // Lists the parts again in their stored order.
    void AssembleElement();
    // Every part's display header from the style.
    void UpdateAttributes();
    // Joins the leader's end to the label (KeepLabel) or moves the label to the leader's end.
    void AttachLeader(TPLLeader& leader, bool KeepLabel);

    // --- data ---------------------------------------------------------------------------
    const TVector3F& X_Axe() const { return FX_Axe; }
    const TVector3F& Y_Axe() const { return FY_Axe; }
    const TVector3F& Z_Axe() const { return FZ_Axe; }
    const TVector3F& LabelXAxe() const { return FLabel_X_Axe; }
    const TVector3F& LabelYAxe() const { return FLabel_Y_Axe; }
    TPLText* LabelObj() const { return FLabel; }
    TPLElement* Frame() const { return FFrame; }
    double FontHeight() const { return FFontHeight; }
    double LabelWidth() const { return lbl_width; }
    double LabelHeight() const { return lbl_height; }
    const std::string& StyleName() const { return SName; }
    bool GeometryCreated() const { return FGeometryCreated; }

    // --- element ------------------------------------------------------------------------
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void GenerateGraphics() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    void SetStyles(TElementStyles* sman) override;
    void ProjectToXYPlane(bool OwnerCall) override;
    const char* KindWord() const override { return "Callout"; }
    TPLCallOut* AsCallout() override { return this; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    friend class TPLLeader;
    struct TLayout;  // a candidate arrangement of stored parts

    TStylesManager* Manager() const { return FSM ? FSM->NamedStyles() : nullptr; }
    const TCallOutSettings& Settings() const;
    void UpdateLabelAxes();
    void UpdateLabel();
    void MeasureLabel();
    void PlaceLabel();
    void UpdateFrame();
    void UpdateRange();
    void MoveFrame(const TVector3D& d);
    void LeaderEndPointChanged(TPLLeader& leader);
    void LeaderLastSegmentChanged(TPLLeader& leader);
    TPLLeader& AppendLeader(std::unique_ptr<TPLLeader> leader);
    // Takes a part into the sub-element list with the styles manager and header h.
    TPLElement* AdoptPart(std::unique_ptr<TPLElement> part, const TPLDisplayHeader& h);
    // Frees a part (null-safe) and clears the field.
    template <class T>
    void DropPart(T*& part) {
        DropElement(part);
        part = nullptr;
    }
    void DropElement(TPLElement* part);
    static bool IsFrameKind(const TPLElement* e, TFrameType t);
    // The attachment points that underline the first leader's text line.
    static bool IsUnderlinePoint(TAttachmentPoint ap);
    // Binding of the stored parts after reading or copying.
    bool BindParts(const TLayout& layout);
    void DeriveFromLabel();
    // Older files list the frame before the terminator: the ids in one order or the other.
    void SwapOldOrder(std::vector<std::int32_t>& ids) const;
    // The parts in the order of the record's ids, when they are those ids.
    void OrderPartsAsStored();
    void Changed(bool OwnerCall);
    void CopyFieldsTo(TPLCallOut& c) const;
    // The matrix of the label axes (no translation), and its inverse.
    TMatrix4x4D LabelRotation() const;

    TVector3F FX_Axe{1, 0, 0}, FY_Axe{0, 1, 0}, FZ_Axe{0, 0, 1};
    TVector3F FLabel_X_Axe{1, 0, 0}, FLabel_Y_Axe{0, 1, 0};
    std::int32_t FLeadersNumber = 0;
    TVector3D FFrameCenter;
    double FFontHeight = 0;
    double lbl_width = 0, lbl_height = 0;
    std::string SName;
    std::string FLabelText;
    std::shared_ptr<TCalloutStyle> FStyle;
    TPLElement* FFrame = nullptr;  // the fields point into the sub-element list
    std::vector<std::unique_ptr<TPLLeader>> FLeaders;
    TPLText* FLabel = nullptr;
    bool FGeometryCreated = false;
    // The sub-element ids of the record read, in the current order of parts; an older record
    // read before its named style was known waits for it to swap frame and terminator.
    std::vector<std::int32_t> FStoredOrder;
    bool FOldOrderPending = false;
};

}  // namespace cvp
