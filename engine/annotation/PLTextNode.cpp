/*
 * Keeps a numbered text node in step: a label, a number text and a four-point cross, where the
 * label and the number are two text elements owned by the node and share one style. The setters
 * and transforms drive both texts and then refresh the cross, the range and the snap vertex,
 * usually through UpdateNodeMarker or Transformed. A change reported by a text arrives in
 * OnChange, which hands the label's style to the number and passes the change to the node's own
 * owner. FFollowing is raised while the node itself updates its texts, so that their reports are
 * not acted on halfway. The record holds just the number value and the label; the number text is
 * rebuilt from them.
 */
#include "engine/annotation/PLTextNode.h"

#include "engine/elements/KindProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Point.h"
#include "platform/gl/GLApi.h"

#include <GL/gl.h>

namespace cvp {

namespace {

// The matrix is stored column by column, four values each, so column 2 is read from elements 8, 9
// and 10; the fourth value is left out.
TVector3D Column(const TMatrix4x4D& m, int c) { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }

}  // namespace

TPLTextNode::TPLTextNode() {
    FElementHeader.ElementType = etTextNode;
    SetGeometry(std::make_unique<TPG_Point>());
    FTextElement = std::make_unique<TPLText>();
    FTextElement->SetOwner(this);
    FNumberElement = std::make_unique<TPLText>();
    FNumberElement->SetOwner(this);
    // CData ties the node's point geometry to the label; DrawConstruction takes its name from this
    // object, so both pointers must stay valid as long as the node lives.
    CData.Obj = FGeometry.get();
    CData.Data = FTextElement.get();
}

// The delegated constructor has to run first, since it creates the two texts filled here. Both
// receive the same style object, and the marker comes last because it reads their axes, origin and
// style height.
TPLTextNode::TPLTextNode(int number, const std::string& text, const TVector3D& origin, std::shared_ptr<TTxtStyle> style)
    : TPLTextNode() {
    FNumber = number;
    FNumberElement->SetData(std::to_string(number), style, origin, {0, 0, 1}, {1, 0, 0}, TFillType::None, 0, 0, 0);
    FTextElement->SetData(text, style, origin, {0, 0, 1}, {1, 0, 0}, TFillType::None, 0, 0, 0);
    UpdateNodeMarker();
}

TPLTextNode::~TPLTextNode() = default;

// A node without a style reports no fill and colour 0 instead of reading through a null pointer.
TFillType TPLTextNode::Fill() const { return TextStyle() ? TextStyle()->FillType() : TFillType::None; }
std::uint8_t TPLTextNode::FillColor() const { return TextStyle() ? TextStyle()->FillColor() : 0; }

// --- the cross --------------------------------------------------------------------------------

void TPLTextNode::RangeFromCross() {
    // The box of the four cross points, widened by the label. An empty label is left out because
    // its zero range would stretch the box to the model origin. The snap vertex follows the
    // label's origin.
    TRange3D r = Range3DFromPoint(points[0]);
    for (int i = 1; i < 4; ++i) Range3DAddPoint(r, points[i]);
    if (FTextElement->SymbolsCount() > 0) r = Range3DUnion(r, FTextElement->Range());
    FElementHeader.Range = r;
    static_cast<TPG_Point*>(FGeometry.get())->SetVertex(FTextElement->Origin());
}

// Rebuilds the cross from the number's axes and the label's origin, with arms of half the symbol
// height. With height 5, origin (10, 20, 0) and the default axes, the points are x 12.5 and 7.5,
// then y 22.5 and 17.5. The order matters: drawing joins 0 with 1 and 2 with 3. Without a style
// the four points fall together on the origin.
void TPLTextNode::UpdateNodeMarker() {
    const TVector3D X = Vector3FTo3D(FNumberElement->X_Axe());
    const TVector3D N = Vector3FTo3D(FNumberElement->Normal());
    const TVector3D Y = Vec3DCross(N, X);
    const double a = TextStyle() ? TextStyle()->SymbolHeight() / 2.0 : 0.0;
    const TVector3D O = FTextElement->Origin();
    points[0] = Vec3DAdd(O, Vec3DScale(X, a));
    points[1] = Vec3DAdd(O, Vec3DScale(X, -a));
    points[2] = Vec3DAdd(O, Vec3DScale(Y, a));
    points[3] = Vec3DAdd(O, Vec3DScale(Y, -a));
    RangeFromCross();
}

// Gives the number the label's style, frame and angle. The width is passed as 0, so the number
// does not take over the label's wrapping. FFollowing holds back OnChange, which would otherwise
// rebuild the cross in the middle of the update.
void TPLTextNode::FollowLabel() {
    const TPLText& L = *FTextElement;
    FFollowing = true;
    FNumberElement->SetData(std::to_string(FNumber), L.TextStyle(), L.Origin(), L.Normal(), L.X_Axe(), TFillType::None,
                            0, L.Angle(), 0);
    FFollowing = false;
}

// The modified flag is set even while FFollowing is up; the rest is then skipped and left to the
// method that raised it. The label leads: its style goes to the number, whoever the sender was.
void TPLTextNode::OnChange(TPLElement* /*Sender*/) {
    FModified = true;
    if (FFollowing) return;
    FNumberElement->SetTextStyle(FTextElement->TextStyle());
    FNumberElement->GenerateGraphics();
    UpdateNodeMarker();
    if (FOwner) FOwner->OnChange(this);
}

// --- setters ----------------------------------------------------------------------------------

void TPLTextNode::SetNodeNumber(int Value) {
    // The cross needs no rebuild here, since it depends on the style height, the axes and the
    // origin but not on the digits.
    FNumber = Value;
    FNumberElement->SetText(std::to_string(Value));
    FModified = true;
}

void TPLTextNode::SetTextStyle(std::shared_ptr<TTxtStyle> Value) {
    // The number takes the style first and the label then takes whatever the number ended up
    // holding. A text ignores a named style of the name it already has, so passing Value to both
    // could leave them on different objects. Value is moved from and must not be read afterwards.
    FNumberElement->SetTextStyle(std::move(Value));
    FTextElement->SetTextStyle(FNumberElement->TextStyle());
    FTextElement->GenerateGraphics();
    FModified = true;
    GenerateGraphics();
}

void TPLTextNode::DetachStyle() {
    const std::shared_ptr<TTxtStyle>& s = TextStyle();
    if (!s || s->Name().empty()) return;
    // Both texts draw with the copy, so it needs the glyphs of the digits as well as of the label:
    // number 12 with label "AB" asks for the glyphs of "12AB".
    std::shared_ptr<TTxtStyle> copy = s->CopyPartial(std::to_string(FNumber) + FTextElement->GetText());
    // An empty name is what makes a style private. With the old name kept, SetTextStyle would take
    // the copy for the style already held and ignore it.
    copy->SetName(std::string());
    SetTextStyle(std::move(copy));
}

void TPLTextNode::UseDocumentStyles(TStylesManager& sm) {
    const std::shared_ptr<TTxtStyle>& s = TextStyle();
    if (!s || s->Name().empty()) return;
    const std::string name = s->Name();
    if (!sm.TextStyles.GetStyle(name)) sm.TextStyles.Add(*s, aaOverwrite);
    // Looked up again because Add is given the style object and not the shared pointer, so the
    // manager's entry may be another object than s.
    std::shared_ptr<TTxtStyle> own = sm.TextStyles.GetStyle(name);
    if (!own || own == s) return;
    // BindStyle and not SetTextStyle, which does nothing for a style of the same name, and the
    // same name is exactly the case here.
    FNumberElement->BindStyle(own);
    FTextElement->BindStyle(own);
    GenerateGraphics();
}

void TPLTextNode::SetAngle(double a) {
    // The number's angle stands for both texts, so the two have to be changed together. The same
    // holds for the normal and the origin below.
    if (std::fabs(FNumberElement->Angle() - a) < LengthTolerance) return;
    FNumberElement->SetAngle(a);
    FTextElement->SetAngle(a);
    FModified = true;
    GenerateGraphics();
}

void TPLTextNode::SetMatrix(const TMatrix4x4D& rm) {
    FTextElement->SetMatrix(rm);
    FNumberElement->SetMatrix(rm);
    FModified = true;
}

void TPLTextNode::SetNormal(const TVector3F& Value) {
    if (Vec3FEqualTol(FNumberElement->Normal(), Value, LengthTolerance)) return;
    // Both texts just store the normal; glyphs and cross keep the old plane until the next
    // regeneration.
    FNumberElement->SetNormal(Value);
    FTextElement->SetNormal(Value);
    FModified = true;
}

void TPLTextNode::SetOrigin(const TVector3D& Value) {
    if (Vec3DEqualTol(FNumberElement->Origin(), Value, LengthTolerance)) return;
    FNumberElement->SetOrigin(Value);
    FTextElement->SetOrigin(Value);
    FModified = true;
}

void TPLTextNode::SetColor(std::uint8_t v) {
    if (v == FDisplayHeader.Color) return;
    FDisplayHeader.Color = v;
    FNumberElement->SetColor(v);
    FTextElement->SetColor(v);
    SetIsModified(true);
}

void TPLTextNode::UpdateColor() {
    FTextElement->UpdateColor();
    FNumberElement->UpdateColor();
    // FColor is the colour of the cross lines; without a styles seam the last colour stays.
    if (FSM) FColor = FSM->ColorOf(FDisplayHeader.Color);
}

void TPLTextNode::SetStyles(TElementStyles* sman) {
    FSM = sman;
    FTextElement->SetStyles(sman);
    FNumberElement->SetStyles(sman);
    if (FSM) FColor = FSM->ColorOf(FDisplayHeader.Color);
    // Comes after both texts know the new styles, because the cross arms are measured from the
    // style's symbol height.
    GenerateGraphics();
}

// The label is generated before the marker, since the node's range takes in the label's fresh
// range.
void TPLTextNode::GenerateGraphics() {
    FNumberElement->SetText(std::to_string(FNumber));
    FTextElement->GenerateGraphics();
    UpdateNodeMarker();
}

// --- range and grips --------------------------------------------------------------------------

bool TPLTextNode::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    // On false rng is left untouched, so the caller must not use it.
    if (!FVisible || (FElementHeader.Aspect & aspects) == 0) return false;
    // The cross points themselves are transformed, not the corners of the stored range, which
    // keeps the box tight under a rotation. The label's part is joined only when the label reports
    // a range of its own.
    TRange3D r = Range3DFromPoint(MatTransformPoint(tm, points[0]));
    for (int i = 1; i < 4; ++i) Range3DAddPoint(r, MatTransformPoint(tm, points[i]));
    TRange3D label;
    if (FTextElement->SymbolsCount() > 0 && FTextElement->CalcElementRange(tm, aspects, label))
        r = Range3DUnion(r, label);
    rng = r;
    return true;
}

// The label's grips come first, then a square grip for editing the number, centred on the origin
// with the symbol height as its side. With height 4, unit axes and origin (10, 10) it runs from
// (8, 8) to (12, 12). Its axes come from the label's model matrix and so include the text angle.
void TPLTextNode::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    FTextElement->GetHandles(hl);
    const TMatrix4x4D& m = FTextElement->ModMatrix();
    const TVector3D c0 = Column(m, 0), c1 = Column(m, 1), c2 = Column(m, 2);
    const double SH = TextStyle() ? TextStyle()->SymbolHeight() : 0.0;
    const TVector3D half = Vec3DScale(Vec3DAdd(c0, c1), SH / 2);
    const TVector3D O = FTextElement->Origin();
    hl.push_back(std::make_unique<TPLHandle>(htText, hsSpecial, "Изменение номера", "", Vec3DAdd(O, Vec3DNegate(half)),
                                             Vec3DAdd(O, half), c0, c1, c2, this, 0));
}

// --- transforms -------------------------------------------------------------------------------

void TPLTextNode::Transformed(const TMatrix4x4D& m, bool OwnerCall) {
    // Call this after both texts have been transformed: the range and the vertex are read from the
    // label. The old cross points are carried through m and not rebuilt from the symbol height.
    // With OwnerCall set the owner started the change itself and is not told again.
    for (TVector3D& p : points) p = MatTransformPoint(m, p);
    RangeFromCross();
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLTextNode::Translate(const TVector3D& value, bool OwnerCall) {
    // A negligible move is dropped only when it comes from outside; one ordered by the owner is
    // carried out, so the node stays in step with it.
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    // The texts are passed true because here the node is their owner and does its own follow-up
    // work.
    FNumberElement->Translate(value, true);
    FTextElement->Translate(value, true);
    for (TVector3D& p : points) p = Vec3DAdd(p, value);
    Range3DTranslate(FElementHeader.Range, value);
    static_cast<TPG_Point*>(FGeometry.get())->SetVertex(FTextElement->Origin());
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLTextNode::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    FNumberElement->Rotate(angle, axe, point, true);
    FTextElement->Rotate(angle, axe, point, true);
    // The axis is normalized for the matrix, so its length has no influence on how the cross
    // turns.
    Transformed(MatRotationAtPoint(Vec3FNormalize(axe), point, angle), OwnerCall);
}

void TPLTextNode::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    FNumberElement->Scale(x_scale, y_scale, z_scale, point, true);
    FTextElement->Scale(x_scale, y_scale, z_scale, point, true);
    for (TVector3D& p : points) p = ScalePoint3D(p, point, x_scale, y_scale, z_scale);
    // The points are already scaled, so the identity leaves them in place and the call just
    // refreshes range, flag and owner.
    Transformed(IdentityMatrix, OwnerCall);
}

void TPLTextNode::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    FNumberElement->ScaleUniform(value, point, true);
    FTextElement->ScaleUniform(value, point, true);
    for (TVector3D& p : points) p = ScalePointUniform3D(p, point, value);
    Transformed(IdentityMatrix, OwnerCall);
}

void TPLTextNode::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    FNumberElement->Transform(mat, true);
    FTextElement->Transform(mat, true);
    Transformed(mat, OwnerCall);
}

void TPLTextNode::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    FTextElement->Mirror(point, direction, true);
    // The readable mirror can give the label a private style with swapped alignment. The number
    // therefore takes over the label's result and is not mirrored by itself.
    FollowLabel();
    Transformed(MatMirror(point, direction), OwnerCall);
}

void TPLTextNode::TrueMirror(const TVector3D& point, const TVector3D& direction) {
    // TrueMirror has no OwnerCall argument to pass, so FFollowing is what keeps OnChange from
    // working with a label and a number that do not match yet.
    FFollowing = true;
    FTextElement->TrueMirror(point, direction);
    FFollowing = false;
    FollowLabel();
    Transformed(MatMirror(point, direction), false);
}

void TPLTextNode::ProjectToXYPlane(bool /*OwnerCall*/) {
    FFollowing = true;
    FNumberElement->ProjectToXYPlane(true);
    FTextElement->ProjectToXYPlane(true);
    FFollowing = false;
    // The label may have taken a private copy of its style; both texts share it again.
    FNumberElement->SetTextStyle(FTextElement->TextStyle());
    FNumberElement->GenerateGraphics();
    // The cross is built anew from the projected axes and origin; flattening the old points would
    // shorten the arms of a tilted node.
    UpdateNodeMarker();
    FModified = true;
    if (FOwner) FOwner->OnChange(this);
}

// --- drawing ----------------------------------------------------------------------------------

void TPLTextNode::DrawNode(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility,
                           bool standard) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    if (standard)
        FTextElement->DrawStandard(rs, VO, isSelected, CheckVisibility);
    else
        FTextElement->Draw(rs, VO, isSelected, CheckVisibility);
    GLApi& gl = CurrentGL();
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    // Colour and width are set after the label is drawn, as its drawing may leave other values in
    // the GL state.
    GLColor(isSelected ? rs.SelectionColor : FColor);
    gl.LineWidth(isSelected ? w + 1 : w);
    bool stipple = false;
    const std::uint16_t ls = FDisplayHeader.LineStyle;
    // A pattern of 0xFFFF has every bit set and is a solid line, and 0 stands for no pattern here,
    // so neither needs stippling.
    if (VO.ShowLineStyles && ls != 0 && ls != 0xFFFF) {
        if (!VO.HiddenLines) {
            gl.Enable(GL_LINE_STIPPLE);
            stipple = true;
        }
        gl.LineStipple(2, ls);
    }
    // The standard drawing leaves out cross and number for node 0; the other drawing shows them
    // for any number while ShowTextNodes is on.
    if (VO.ShowTextNodes && (!standard || FNumber != 0)) {
        gl.Begin(GL_LINES);
        for (const TVector3D& p : points) gl.Vertex3d(p.x, p.y, p.z);
        gl.End();
        if (standard)
            FNumberElement->DrawStandard(rs, VO, isSelected, CheckVisibility);
        else
            FNumberElement->Draw(rs, VO, isSelected, CheckVisibility);
    }
    // Switched off only if it was enabled above, so a stipple state set elsewhere is not
    // disturbed.
    if (stipple) gl.Disable(GL_LINE_STIPPLE);
}

void TPLTextNode::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawNode(rs, VO, isSelected, CheckVisibility, false);
}

void TPLTextNode::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawNode(rs, VO, isSelected, CheckVisibility, true);
}

void TPLTextNode::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    // Both early returns stand before LoadName, so PopName is reached exactly when a name was
    // loaded.
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    GLApi& gl = CurrentGL();
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(Hilite ? rs.HiliteColor : FColor);
    gl.LineWidth(Hilite ? w + 1 : w);
    // Label, number and cross are drawn under one name, so a hit on any of them leads to the same
    // CData.
    LoadName(TP_Geometry::NameOf(&CData));
    FTextElement->DrawTextGlyphs(false, !VO.Mode);
    FNumberElement->DrawTextGlyphs(false, !VO.Mode);
    if (VO.ShowTextNodes) {
        gl.Begin(GL_LINES);
        for (const TVector3D& p : points) gl.Vertex3d(p.x, p.y, p.z);
        gl.End();
    }
    PopName();
}

// --- record -----------------------------------------------------------------------------------

int TPLTextNode::GetSize(int version) const { return 102 + FTextElement->GetSize(version); }

int TPLTextNode::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    // The number goes between the common part and the nested label record; ReadFromStream relies
    // on this order.
    WriteValue<std::int32_t>(Stream, FNumber);
    n += 4;
    n += FTextElement->WriteToStream(Stream, version);
    return FinishWrite(Stream, start, n, version);
}

int TPLTextNode::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, 4 + 98, "the number and the label");
    FNumber = ReadValue<std::int32_t>(Stream);
    // The label must be a text record inside this one.
    const std::int64_t labelAt = Stream.Position();
    // Looks ahead into the label's header, the type at offset 4 and the size at offset 12, then
    // steps back so that the label reads its record from the start. For a label at 200 that means
    // positions 204 and 212.
    Stream.SetPosition(labelAt + 4);
    const std::uint8_t labelType = ReadValue<std::uint8_t>(Stream);
    Stream.SetPosition(labelAt + 12);
    const std::int32_t labelSize = ReadValue<std::int32_t>(Stream);
    Stream.SetPosition(labelAt);
    if (labelType != etText) RecordError(Stream, "the label is of type " + std::to_string(labelType) + ", not a text");
    NeedInRecord(Stream, labelSize, "the label");
    // The styles seam and the file id are handed over before reading, so the label has them at
    // hand while it restores its style.
    FTextElement->SetStylesRef(FSM);
    FTextElement->SetFileId(FFileId);
    // The number text is not set up yet, so OnChange must not react to the label during the read.
    FFollowing = true;
    FTextElement->ReadFromStream(Stream, version);
    FFollowing = false;
    FTextElement->SetOwner(this);
    const TPLText& L = *FTextElement;
    FNumberElement->SetStylesRef(FSM);
    FNumberElement->SetData(std::string(), L.TextStyle(), L.Origin(), L.Normal(), L.X_Axe(), TFillType::None, 0,
                            L.Angle(), 0);
    FNumberElement->AddString(std::to_string(FNumber));
    registered = true;
    return FinishRead(Stream);
}

// --- copies -----------------------------------------------------------------------------------

std::unique_ptr<TPLElement> TPLTextNode::CopyElement2() const {
    std::unique_ptr<TPLElement> base = BaseCopy();
    auto* c = dynamic_cast<TPLTextNode*>(base.get());
    // If the base copy is not a text node, it is returned as it is, without number and texts.
    if (!c) return base;
    std::shared_ptr<TTxtStyle> s = TextStyle();
    // A private style belongs to one node, so the copy gets its own, shared by its two texts. A
    // named style stays shared with the original.
    if (s && s->Name().empty()) s = s->CopyStyle();
    c->FNumber = FNumber;
    const TPLText& N = *FNumberElement;
    const TPLText& L = *FTextElement;
    // The "0" is a placeholder: the copy's GenerateGraphics replaces it with the digits of
    // FNumber, which CopyElement does at once and a user of CopyElement2 has to do later.
    c->FNumberElement->SetData("0", s, N.Origin(), N.Normal(), N.X_Axe(), Fill(), FillColor(), N.Angle(),
                               N.TextWidth());
    c->FFollowing = true;
    c->FTextElement->SetData(L.GetText(), s, L.Origin(), L.Normal(), L.X_Axe(), Fill(), FillColor(), L.Angle(),
                             L.TextWidth());
    c->FFollowing = false;
    c->UpdateNodeMarker();
    return base;
}

std::unique_ptr<TPLElement> TPLTextNode::CopyElement() const {
    std::unique_ptr<TPLElement> base = CopyElement2();
    base->GenerateGraphics();
    return base;
}

void TPLTextNode::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Номер узла", Number());
    Text().FillKindProperties(p);
}

}  // namespace cvp
