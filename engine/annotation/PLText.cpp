/*
 * Keeps a block of text lines with its style and its place in space, and turns them into laid-out
 * glyphs that are drawn, measured and stored. Edits of text or style end in GenerateGraphics,
 * which lays the lines out and then calls Rebuild for the matrix and the range; edits of place
 * alone can skip the layout. Mod_Mat holds the axes and the origin is kept apart, so a move just
 * shifts the range. Nothing is laid out without a style, and a text read before its styles are
 * known keeps the style name until SetStyles.
 */
#include "engine/annotation/PLText.h"

#include "engine/elements/ElementFactory.h"
#include "engine/elements/KindProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// Lines at CR LF, CR or LF; an empty text has no lines. A break at the end starts an empty
// last line, so that splitting the joined lines gives them back.
std::vector<std::string> SplitAtLineBreaks(const std::string& s) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    std::string cur;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r' || c == '\n') {
            out.push_back(std::move(cur));
            // A moved-from string has no promised content, so it is cleared before the next line.
            cur.clear();
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(std::move(cur));
    return out;
}

// The break is CR LF whatever the text came with, which is the two characters per break that
// CharCount adds.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

// The alignment runs through the vertical places for each horizontal one, so its value is 3 *
// horizontal + vertical: 5 is centre top, as 5 / 3 = 1 and 5 % 3 = 2.
int HorizontalGroup(TAlignment a) { return static_cast<int>(a) / 3; }  // 0 left, 1 centre, 2 right
int VerticalGroup(TAlignment a) { return static_cast<int>(a) % 3; }    // 0 bottom, 1 centre, 2 top

TVector3D Vec3DSubtract(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, Vec3DNegate(b)); }

// Matrices are stored by columns: axis c starts at 4 * c, and cells 12, 13 and 14 hold the
// translation.
TVector3D Column(const TMatrix4x4D& m, int c) { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }

// A vector scaled to nothing becomes zero instead of being divided by its tiny length.
TVector3F UnitOrZero(const TVector3F& v) {
    const double l = Vec3FLength(v);
    if (l <= LengthTolerance) return {0, 0, 0};
    return Vec3FScale(v, 1.0 / l);
}

}  // namespace

// --- construction ---------------------------------------------------------------------------

TPLText::TPLText() {
    FElementHeader.ElementType = etText;
    SetGeometry(std::make_unique<TPG_Point>());
    // CData keeps the address of this object's FOrigin, so it is right for this object only;
    // copied into another text it would still point here.
    CData.Obj = FGeometry.get();
    CData.Data = &FOrigin;
}

std::unique_ptr<TPLText> TPLText::Create1(const std::string& str, const std::string& style_name, TStylesManager* sman,
                                          const TVector3D& origin) {
    auto t = std::make_unique<TPLText>();
    t->SetStylesRef(sman);
    t->FStyle = sman ? sman->GetTextStyleInstance(style_name) : std::make_shared<TTxtStyle>();
    t->FText = SplitAtLineBreaks(str);
    t->FOrigin = origin;
    t->ApplyFixedColor();
    t->GenerateGraphics();
    return t;
}

std::unique_ptr<TPLText> TPLText::Create2(const std::string& str, std::shared_ptr<TTxtStyle> style,
                                          const TVector3D& origin, const TVector3F& normal, const TVector3F& X_axe,
                                          double angle) {
    auto t = std::make_unique<TPLText>();
    t->FText = SplitAtLineBreaks(str);
    t->FStyle = std::move(style);
    t->FOrigin = origin;
    t->FNormal = normal;
    t->FX_Axe = X_axe;
    t->FAngle = angle;
    t->GenerateGraphics();
    return t;
}

std::unique_ptr<TPLText> TPLText::Create3(const std::string& str, const std::string& font_name, double width,
                                          double height, const TVector3D& origin) {
    auto t = std::make_unique<TPLText>();
    t->FText = SplitAtLineBreaks(str);
    // A width or height of zero or less keeps the default size. The style gets an empty name,
    // which makes it private to this text and stored whole in the record.
    TFontSettings fs = TTxtStyle::DefaultSettings();
    fs.FontParams.lfFaceName = font_name;
    if (width > 0) fs.SymbolWidth = static_cast<float>(width);
    if (height > 0) fs.SymbolHeight = static_cast<float>(height);
    t->FStyle = std::make_shared<TTxtStyle>(std::string(), fs);
    t->ApplyFixedColor();
    t->FOrigin = origin;
    t->GenerateGraphics();
    return t;
}

TStylesManager* TPLText::Manager() const { return FSM ? FSM->NamedStyles() : nullptr; }

// --- text and style -------------------------------------------------------------------------

void TPLText::SetLines(const std::string& Value) { FText = SplitAtLineBreaks(Value); }

std::string TPLText::GetText() const { return JoinLines(FText); }

// Counts code points, not bytes, plus two for each break that GetText puts in: lines "ab" and "c"
// give 3 + 2 = 5. This must agree with JoinLines, because the record stores the joined text under
// this count.
std::size_t TPLText::CharCount() const {
    std::size_t n = 0;
    for (const std::string& l : FText) n += utf8::ToU32(l).size();
    if (FText.size() > 1) n += 2 * (FText.size() - 1);
    return n;
}

// Held at 65535, the top of the type, so that 70000 characters are not wrapped to 4464.
std::uint16_t TPLText::SymbolsCount() const {
    return static_cast<std::uint16_t>(std::min<std::size_t>(CharCount(), 0xFFFF));
}

void TPLText::NotifyOwner() {
    if (FOwner) FOwner->OnChange(this);
}

// Runs before ApplyColorTable, which looks up the colour that this puts in the header.
void TPLText::ApplyFixedColor() {
    if (FStyle && FStyle->FixedColor()) FDisplayHeader.Color = FStyle->TextColor();
}

void TPLText::ApplyColorTable() {
    if (!FSM) return;
    FColor = FSM->ColorOf(FDisplayHeader.Color);
    if (FStyle) FillCol = FSM->ColorOf(FStyle->FillColor());
}

void TPLText::SetText(const std::string& Value) {
    SetLines(Value);
    FModified = true;
    GenerateGraphics();
    NotifyOwner();
}

// The string becomes one line as it stands, without a split at breaks.
void TPLText::AddString(const std::string& str) {
    FText.push_back(str);
    FModified = true;
    GenerateGraphics();
    NotifyOwner();
}

void TPLText::SetTextStyle(std::shared_ptr<TTxtStyle> Value) {
    if (Value == FStyle) return;
    // Two styles with the same non-empty name count as one here, even as different objects;
    // BindStyle goes by the object.
    if (FStyle && !FStyle->Name().empty() && Value && FStyle->Name() == Value->Name()) return;
    FStyle = std::move(Value);
    ApplyFixedColor();
    Clear();
    GenerateGraphics();
}

// Takes a style object even if its name equals the present one, which UseDocumentStyles needs to
// go over to the same-named style of another manager.
void TPLText::BindStyle(std::shared_ptr<TTxtStyle> Value) {
    if (!Value || Value == FStyle) return;
    FStyle = std::move(Value);
    SName = FStyle->Name();
    ApplyFixedColor();
    Clear();
    GenerateGraphics();
}

void TPLText::DetachStyle() {
    if (!FStyle || FStyle->Name().empty()) return;
    std::shared_ptr<TTxtStyle> copy = FStyle->CopyPartial(GetText());
    // The name is cleared on the copy, so other users of the named style keep theirs, and the
    // record then holds the style itself.
    copy->SetName(std::string());
    BindStyle(std::move(copy));
    FModified = true;
}

void TPLText::UseDocumentStyles(TStylesManager& sm) {
    if (!FStyle || FStyle->Name().empty()) return;
    const std::string name = FStyle->Name();
    // A style the manager already has under this name wins; this text's own goes in only if the
    // name is free.
    if (!sm.TextStyles.GetStyle(name)) sm.TextStyles.Add(*FStyle, aaOverwrite);
    BindStyle(sm.TextStyles.GetStyle(name));
}

// A changed or renamed style counts too, since the record holds either the style or its name.
bool TPLText::GetIsModified() const { return FModified || (FStyle && (FStyle->Modified() || FStyle->IsRenamed())); }

// --- placement --------------------------------------------------------------------------------

void TPLText::Rebuild() {
    // The range is measured through Mod_Mat, so the matrix comes first.
    Mod_Mat = TTextLayout::ModelMatrix(FX_Axe, FNormal, FAngle);
    CalcRange();
}

void TPLText::SetOrigin(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, FOrigin, LengthTolerance)) return;
    // The shift needs the old origin, so the range moves before FOrigin is set. Layout and matrix
    // do not depend on the origin.
    Range3DTranslate(FElementHeader.Range, Vec3DSubtract(Value, FOrigin));
    FOrigin = Value;
    NotifyOwner();
    FModified = true;
}

void TPLText::SetAngle(double a) {
    if (std::fabs(FAngle - a) < LengthTolerance) return;
    FAngle = a;
    FModified = true;
    Rebuild();
    NotifyOwner();
}

void TPLText::SetTextWidth(double a) {
    // A width under the tolerance is ignored, so this cannot set the width back to zero; SetData
    // can.
    if (a < LengthTolerance || std::fabs(FTextWidth - a) < LengthTolerance) return;
    FTextWidth = a;
    if (CharCount() > 0 && FStyle) {
        FLayout.Rewrap(a);
        CalcRange();
        NotifyOwner();
        FModified = true;
    }
}

void TPLText::SetMatrix(const TMatrix4x4D& rm) {
    // Only the 3 x 3 axes are taken; the translation of rm is dropped, as the place is in FOrigin.
    Mod_Mat = IdentityMatrix;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) Mod_Mat[4 * c + r] = rm[4 * c + r];
    // The axes are kept as they are before the turn by FAngle, which is in degrees. A later
    // Rebuild starts from these two and the angle and would otherwise turn the text twice.
    FX_Axe = Vector3DTo3F(Column(rm, 0));
    FNormal = Vector3DTo3F(Column(rm, 2));
    if (std::fabs(FAngle) > LengthTolerance) Mod_Mat = MatRotateZ(Mod_Mat, FAngle * Pi / 180.0);
    FModified = true;
    CalcRange();
}

void TPLText::SetRotateMatrix(const TMatrix4x4D& rm) {
    // Cleared first, or SetMatrix would turn the given axes by the old angle on top.
    FAngle = 0;
    SetMatrix(rm);
}

void TPLText::SetData(const std::string& txt, std::shared_ptr<TTxtStyle> ts, const TVector3D& o, const TVector3F& norm,
                      const TVector3F& x_axe, TFillType /*f*/, std::uint8_t /*fc*/, double angle, double tw) {
    FStyle = std::move(ts);
    FNormal = norm;
    FOrigin = o;
    FX_Axe = x_axe;
    FAngle = angle;
    FTextWidth = tw;
    FModified = true;
    SetLines(txt);
    ApplyFixedColor();
    GenerateGraphics();
}

void TPLText::SetStyles(TElementStyles* sman) {
    // The first styles object set stays. A text that was read without one has just SName, so its
    // style is looked up and laid out now.
    if (FSM) return;
    FSM = sman;
    if (!FStyle)
        if (TStylesManager* m = Manager()) FStyle = m->GetTextStyle(SName);
    ApplyColorTable();
    GenerateGraphics();
}

void TPLText::UpdateColor() { ApplyColorTable(); }

// --- layout -----------------------------------------------------------------------------------

void TPLText::Clear() {
    FLayout.Clear();
    FElementHeader.Range = TRange3D{0, 0, 0, 0, 0, 0};
    FModified = true;
}

void TPLText::CalcRange() {
    if (!FStyle) return;
    FElementHeader.Range = FLayout.CalcRange(Mod_Mat, FOrigin);
}

// The order matters: the range needs the new layout, and the colour table needs the style's fixed
// colour in the header. Without a style nothing changes, the matrix included, so callers that must
// refresh it then call Rebuild themselves.
void TPLText::GenerateGraphics() {
    if (!FStyle) return;
    FLayout.Generate(FText, FStyle, FTextWidth);
    if (CharCount() == 0) Clear();
    Rebuild();
    ApplyFixedColor();
    ApplyColorTable();
}

void TPLText::DrawTextGlyphs(bool fill, bool wireframe) const {
    FLayout.DrawTextGlyphs(FOrigin, Mod_Mat, fill, wireframe, tlr);
}

// --- owner chain ------------------------------------------------------------------------------

TVector3D TPLText::OwnPointToModel(const TVector3D& v, const TP_Geometry* /*g*/) const {
    return Vec3DAdd(FOrigin, MatTransformVector(Mod_Mat, v));
}

TVector3D TPLText::OwnAxeToModel(const TVector3D& v) const { return MatTransformVector(Mod_Mat, v); }

TMatrix4x4D TPLText::OwnRealMatrix(const TMatrix4x4D& m) const {
    TMatrix4x4D own = Mod_Mat;
    // Mod_Mat leaves the place out, so the origin goes into the translation cells of a copy.
    own[12] = FOrigin.x;
    own[13] = FOrigin.y;
    own[14] = FOrigin.z;
    return MatMultiply(own, m);
}

// --- range and grips --------------------------------------------------------------------------

bool TPLText::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    // A hidden text, or one outside the aspects, gives false and leaves rng alone.
    if (!FVisible || (FElementHeader.Aspect & aspects) == 0) return false;
    const double w = MaxStringWidth(), h = AllStringsHeight();
    const TAlignment al = FStyle ? FStyle->Alignment() : TAlignment::LeftBottom;
    const int hg = HorizontalGroup(al), vg = VerticalGroup(al);
    // The box lies in the text's own plane with the origin at its alignment point: a width of 10
    // runs from 0 to 10 for left, -5 to 5 for centre and -10 to 0 for right.
    const double x0 = hg == 0 ? 0 : hg == 1 ? -w / 2 : -w;
    const double y0 = vg == 0 ? 0 : vg == 1 ? -h / 2 : -h;
    TRange3D r{x0, y0, 0, x0 + w, y0 + h, 0};
    TMatrix4x4D M = Mod_Mat;
    M[12] = FOrigin.x;
    M[13] = FOrigin.y;
    M[14] = FOrigin.z;
    Range3DTransform(r, MatMultiply(tm, M));
    rng = r;
    return true;
}

void TPLText::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    // The wider of the longest row and the wrap width, so a wrapped text with short rows still has
    // its grips at the set width.
    const double W = std::max(MaxStringWidth(), FTextWidth);
    const double h = FLayout.TextHeight();
    const TVector3D c0 = Column(Mod_Mat, 0), c1 = Column(Mod_Mat, 1), c2 = Column(Mod_Mat, 2);
    const TAlignment al = FStyle ? FStyle->Alignment() : TAlignment::LeftBottom;
    const TVector3D X = Vector3FTo3D(FX_Axe);
    const int hg = HorizontalGroup(al), vg = VerticalGroup(al);
    const TVector3D dx = hg == 0 ? Vec3DScale(X, W) : hg == 1 ? Vec3DScale(X, W / 2) : Vec3DScale(X, -W);
    const TVector3D dy = vg == 0 ? TVector3D{} : vg == 1 ? Vec3DScale(c1, -h / 2) : Vec3DScale(c1, h);
    const TVector3D Pw = Vec3DAdd(Vec3DAdd(FOrigin, dx), dy);
    const TVector3D Pw2 = Vec3DAdd(Pw, Vec3DScale(c1, h));
    const TVector3D gx{1, 0, 0}, gy{0, 1, 0}, gz{0, 0, 1};
    hl.push_back(
        std::make_unique<TPLHandle>(htCenter, hsCircle2D, "Точка вставки", "", FOrigin, FOrigin, gx, gy, gz, this, 0));
    // Both width grips have the same kind; the last argument, 0 or 1, tells them apart.
    hl.push_back(
        std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Изменение ширины", "", Pw, FOrigin, c0, c1, c2, this, 0));
    hl.push_back(
        std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Изменение ширины", "", Pw2, FOrigin, c0, c1, c2, this, 1));
    const TVector3D textCorner = Vec3DSubtract(Vec3DSubtract(Pw2, Vec3DScale(c0, W)), Vec3DScale(c1, h));
    // Goes in front of everything already in the list, so handles added earlier move up by one.
    hl.insert(hl.begin(), std::make_unique<TPLHandle>(htText, hsSpecial, "Изменение текста", "", textCorner, Pw2, c0,
                                                      c1, c2, this, 0));
}

// --- transforms -------------------------------------------------------------------------------

void TPLText::Translate(const TVector3D& value, bool OwnerCall) {
    // A call from the owner is carried out however small, so that the text keeps step with the
    // owner, and is not reported back to it.
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    FOrigin = Vec3DAdd(FOrigin, value);
    Range3DTranslate(FElementHeader.Range, value);
    FModified = true;
    if (!OwnerCall) NotifyOwner();
}

void TPLText::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D R = MatRotationAtPoint(Vec3FNormalize(axe), point, angle);
    // FAngle stays, since it is measured from the X axis, and that axis turns here.
    FOrigin = MatTransformPoint(R, FOrigin);
    FNormal = MatTransformVector3F(R, FNormal);
    FX_Axe = MatTransformVector3F(R, FX_Axe);
    Rebuild();
    FModified = true;
    if (!OwnerCall) NotifyOwner();
}

void TPLText::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    FOrigin = ScalePoint3D(FOrigin, point, x_scale, y_scale, z_scale);
    // Unequal factors change the length of the axes, so they are made unit again; the letter size
    // stays that of the style. With normal (0,0,1) and z_scale 0 the normal becomes zero.
    FNormal = UnitOrZero(Vec3FScaleXYZ(FNormal, x_scale, y_scale, z_scale));
    FX_Axe = UnitOrZero(Vec3FScaleXYZ(FX_Axe, x_scale, y_scale, z_scale));
    Rebuild();
    FModified = true;
    if (!OwnerCall) NotifyOwner();
}

void TPLText::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    // Only the origin moves. Axes, angle and letter size stay, so Mod_Mat still holds and the
    // range is just measured again.
    FOrigin = ScalePointUniform3D(FOrigin, point, value);
    CalcRange();
    FModified = true;
    if (!OwnerCall) NotifyOwner();
}

void TPLText::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    FOrigin = MatTransformPoint(mat, FOrigin);
    FNormal = MatTransformVector3F(mat, FNormal);
    FX_Axe = MatTransformVector3F(mat, FX_Axe);
    Rebuild();
    FModified = true;
    if (!OwnerCall) NotifyOwner();
}

void TPLText::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    const TMatrix4x4D M = MatMirror(point, direction);
    FNormal = MatTransformVector3F(M, FNormal);
    // A reflection turns a right-handed frame into a left-handed one. Reversing X restores it,
    // with N x X the mirror image of the old up direction, so the letters stay readable instead of
    // appearing mirrored.
    FX_Axe = Vec3FNegate(MatTransformVector3F(M, FX_Axe));
    // With X reversed and the up direction not, the rows lie on the mirrored line only at the
    // opposite angle: 30 becomes -30.
    if (std::fabs(FAngle) > LengthTolerance) FAngle = -FAngle;
    FOrigin = MatTransformPoint(M, FOrigin);
    // The block keeps its place on the mirror image of its box: rows that ran from the origin
    // now run up to it. A named style is not changed for its other users.
    if (FStyle) {
        const TAlignment al = FStyle->Alignment();
        const int hg = HorizontalGroup(al);
        if (hg != 1) {
            // Left and right change places and the vertical part stays: left top, 2, becomes 3 * 2
            // + 2 = 8, right top.
            const auto swapped = static_cast<TAlignment>(3 * (2 - hg) + VerticalGroup(al));
            if (!FStyle->Name().empty()) {
                auto own = FStyle->CopyStyle();
                own->SetName(std::string());
                own->SetAlignment(swapped);
                own->Accept();
                FStyle = std::move(own);
            } else {
                FStyle->SetAlignment(swapped);
                FStyle->Accept();
            }
        }
        // This also rebuilds the matrix; without a style Rebuild has to do it alone.
        GenerateGraphics();
    } else {
        Rebuild();
    }
    FModified = true;
    if (!OwnerCall) NotifyOwner();
}

// Unlike Mirror it reflects X without reversing it and leaves the angle and the alignment as they
// are.
void TPLText::TrueMirror(const TVector3D& point, const TVector3D& direction) {
    const TMatrix4x4D M = MatMirror(point, direction);
    FOrigin = MatTransformPoint(M, FOrigin);
    FX_Axe = MatTransformVector3F(M, FX_Axe);
    FNormal = MatTransformVector3F(M, FNormal);
    Rebuild();
    FModified = true;
    NotifyOwner();
}

void TPLText::SetTransform(double ox, double oy, double oz, double ax, double ay, double az) {
    FNormal = {0, 0, 1};
    FOrigin = {};
    Mod_Mat = IdentityMatrix;
    Translate({ox, oy, oz}, false);
    const TVector3D o = FOrigin;
    // The turns are about the model axes through the new origin. They do not commute, so the order
    // X, Y, Z has to stay.
    Rotate(ax, {1, 0, 0}, o, false);
    Rotate(ay, {0, 1, 0}, o, false);
    Rotate(az, {0, 0, 1}, o, false);
}

void TPLText::ProjectToXYPlane(bool OwnerCall) {
    FGeometry->ProjectToXYPlane();
    const TVector3D N = Vector3FTo3D(FNormal);
    // A text that already lies flat, or stands upright so that its image would be a line, keeps
    // its shape and only has its origin moved to z = 0.
    if (Vec3DLength(Vec3DCross(N, {0, 0, 1})) < AngleTolerance || std::fabs(N.z) <= AngleTolerance) {
        Translate({0, 0, -FOrigin.z}, OwnerCall);
        return;
    }
    FOrigin.z = 0;
    TVector3D Y = Vec3DCross(N, Vector3FTo3D(FX_Axe));
    Y.z = 0;
    // c and f are the lengths left of the unit axes after dropping z, by which height and width
    // shrink. A plane tilted 60 degrees about X gives Y (0, 0.5, 0.87): c = 0.5 halves the height
    // and f = 1 keeps the width.
    const double c = Vec3DLength(Y);
    Y = Vec3DNormalize(Y);
    // Facing up or down is kept, so the text is still read from the same side.
    FNormal = N.z > LengthTolerance ? TVector3F{0, 0, 1} : TVector3F{0, 0, -1};
    TVector3D X = Vector3FTo3D(FX_Axe);
    X.z = 0;
    const double f = Vec3DLength(X);
    X = Vec3DNormalize(X);
    FX_Axe = Vector3DTo3F(X);
    // The two flattened axes need not stay square. An angle of 75 degrees between them gives a
    // slant of 15, which goes into the style as italic letters; at 90 there is none.
    const double slant = 90.0 - Vec3DAngle2Pi(X, Y, Vector3FTo3D(FNormal)) * 180.0 / Pi;
    if (FStyle) {
        // The new sizes are for this text alone, so a style shared by name is copied first.
        if (!FStyle->Name().empty()) {
            FStyle = FStyle->CopyStyle();
            FStyle->SetName(std::string());
        }
        FStyle->SetSymbolHeight(static_cast<float>(FStyle->SymbolHeight() * c));
        FStyle->SetSymbolWidth(static_cast<float>(FStyle->SymbolWidth() * f));
        if (std::fabs(slant) > AngleTolerance) {
            FStyle->SetItalic(1);
            FStyle->SetSlantAngle(static_cast<float>(slant));
        } else {
            FStyle->SetItalic(0);
            FStyle->SetSlantAngle(0);
        }
        FStyle->Accept();
    }
    GenerateGraphics();
    // GenerateGraphics does nothing without a style, so the new axes are taken up here.
    if (!FStyle) Rebuild();
    FModified = true;
    NotifyOwner();
}

// --- drawing ----------------------------------------------------------------------------------

bool TPLText::ShouldDraw(const TRenderSettings& rs, TViewOptions& VO, bool CheckVisibility) {
    if (!FStyle || (FElementHeader.Aspect & rs.Aspects) == 0) return false;
    // The range is tested before the layout, so glyphs are not rebuilt for a text out of view.
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return false;
    // Glyphs rebuilt by the style since the layout was made.
    if (FLayout.IsStale()) GenerateGraphics();
    return true;
}

void TPLText::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    if (!ShouldDraw(rs, VO, CheckVisibility)) return;
    TTextDrawState st;
    st.Selected = isSelected;
    st.Color = FColor;
    st.FillColor = FillCol;
    st.SelectionColor = rs.SelectionColor;
    st.LineWidth = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    st.LineStyle = FDisplayHeader.LineStyle;
    st.ShowLineStyles = VO.ShowLineStyles;
    st.HiddenLines = VO.HiddenLines;
    st.ViewFill = VO.Fill;
    st.Wireframe = !VO.Mode;
    st.tlr = tlr;
    FLayout.Draw(FOrigin, Mod_Mat, st);
}

void TPLText::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    if (!ShouldDraw(rs, VO, CheckVisibility)) return;
    GLApi& gl = CurrentGL();
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(Hilite ? rs.HiliteColor : FColor);
    gl.LineWidth(Hilite ? w + 1 : w);
    // The glyphs are drawn under the name made from CData, and the PopName after them has to match
    // this call.
    LoadName(TP_Geometry::NameOf(&CData));
    DrawTextGlyphs(false, !VO.Mode);
    PopName();
}

void TPLText::DrawBoundingBox() { CurrentGL().LineWidth(1); }

// --- record -----------------------------------------------------------------------------------

int TPLText::PrivateStyleSize(const TTxtStyle& s) {
    // A fixed colour takes two bytes more, and an outline fill one more again: 61, 63 or 64.
    int n = 61;
    if (s.FixedColor()) {
        n += 2;
        if (s.FillType() == TFillType::Outline) n += 1;
    }
    return n;
}

int TPLText::GetSize(int /*version*/) const {
    int n = 166 + static_cast<int>(std::min<std::size_t>(CharCount(), 0xFFFF));
    if (!FStyle) return n + 1 + ShortTextLength(SName);
    if (!FStyle->Name().empty()) return n + 1 + ShortTextLength(FStyle->Name());
    return n + PrivateStyleSize(*FStyle);
}

int TPLText::WriteToStream(TStream& Stream, int version) {
    // Both checks come before the first byte is written, so a refused text leaves the stream as it
    // was.
    RefuseNotFinite(*this, {FOrigin.x, FOrigin.y, FOrigin.z, FX_Axe.x, FX_Axe.y, FX_Axe.z, FNormal.x, FNormal.y,
                            FNormal.z, FAngle, FTextWidth});
    const std::size_t chars = CharCount();
    CheckStoredCount(static_cast<std::int64_t>(chars), 0xFFFF, "text characters");
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    n += WriteVector3D(FOrigin, Stream);
    n += WriteVector3F(FX_Axe, Stream);
    n += WriteVector3F(FNormal, Stream);
    WriteValue<double>(Stream, FAngle);
    WriteValue<double>(Stream, FTextWidth);
    // Without a style the fill bytes that were read go back out, so a text whose style was not
    // found keeps them.
    WriteByte(Stream, FStyle ? static_cast<std::uint8_t>(FStyle->FillType()) : FReadFillType);
    WriteByte(Stream, FStyle ? FStyle->FillColor() : FReadFillColor);
    // Two doubles and two bytes: 8 + 8 + 1 + 1.
    n += 18;
    // An unnamed style is written whole, a named one by name only; the reader tells them apart by
    // the first byte, which is zero for an unnamed one.
    if (FStyle && FStyle->Name().empty())
        n += FStyle->WriteToStream(Stream, version);
    else
        n += WriteShortText(Stream, FStyle ? FStyle->Name() : SName);
    const int N = static_cast<int>(chars);
    WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(N));
    WriteFixedAnsi(Stream, GetText(), N);
    n += 2 + N;
    return FinishWrite(Stream, start, n, version);
}

int TPLText::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    // The fixed fields take 24 + 12 + 12 + 8 + 8 + 2 = 66 bytes; the 67th is the length byte read
    // after them.
    NeedInRecord(Stream, 67, "the text's placement");
    TVector3D o;
    TVector3F x, nrm;
    ReadVector3D(o, Stream);
    ReadVector3F(x, Stream);
    ReadVector3F(nrm, Stream);
    const double angle = ReadValue<double>(Stream);
    const double width = ReadValue<double>(Stream);
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, nrm.x, nrm.y, nrm.z, angle, width});
    const std::uint8_t fillType = ReadByte(Stream);
    const std::uint8_t fillColor = ReadByte(Stream);
    // The placement is taken over only after its numbers passed the check above.
    FOrigin = o;
    FX_Axe = x;
    FNormal = nrm;
    FAngle = angle;
    FTextWidth = width;
    FReadFillType = fillType;
    FReadFillColor = fillColor;
    const std::int64_t styleAt = Stream.Position();
    // The length byte is only looked at; both branches go back to it, because the readers they
    // call start with it themselves.
    const std::uint8_t L = ReadByte(Stream);
    if (L > 0) {
        NeedInRecord(Stream, L, "the style name");
        Stream.SetPosition(styleAt);
        SName = ReadShortText(Stream);
        if (TStylesManager* m = Manager()) FStyle = m->GetTextStyle(SName);
    } else {
        Stream.SetPosition(styleAt);
        // Checked only here, because only a private style turns the byte into a TFillType.
        if (fillType > static_cast<std::uint8_t>(TFillType::Outline))
            RecordError(Stream, "fill type " + std::to_string(fillType));
        auto own = std::make_shared<TTxtStyle>();
        own->ReadFromStream(Stream, version);
        NeedInRecord(Stream, 0, "the text style");
        own->SetRecordFill(static_cast<TFillType>(fillType), fillColor);
        SName.clear();
        FStyle = std::move(own);
    }
    NeedInRecord(Stream, 2, "the character count");
    const int N = ReadValue<std::uint16_t>(Stream);
    NeedInRecord(Stream, N, "the characters");
    SetLines(ReadFixedAnsi(Stream, N));
    const int total = FinishRead(Stream);
    // A text still without a style is laid out later, by SetStyles.
    if (FStyle) GenerateGraphics();
    return total;
}

// --- copies -----------------------------------------------------------------------------------

void TPLText::CopyFrameTo(TPLText& t) const {
    t.SName = SName;
    t.FNormal = FNormal;
    t.FOrigin = FOrigin;
    t.FX_Axe = FX_Axe;
    t.FAngle = FAngle;
    t.FTextWidth = FTextWidth;
    t.FText = FText;
}

std::unique_ptr<TPLElement> TPLText::CopyElement() const {
    std::unique_ptr<TPLElement> base = BaseCopy();
    auto* t = dynamic_cast<TPLText*>(base.get());
    if (!t) return base;
    // A named style is shared with the copy and a private one is copied, so that a later change to
    // one text's own style does not reach the other.
    if (FStyle) t->FStyle = FStyle->Name().empty() ? FStyle->CopyStyle() : FStyle;
    CopyFrameTo(*t);
    t->GenerateGraphics();
    return base;
}

std::unique_ptr<TPLElement> TPLText::CopyElement2() const {
    std::unique_ptr<TPLElement> base = BaseCopy();
    auto* t = dynamic_cast<TPLText*>(base.get());
    if (!t) return base;
    CopyFrameTo(*t);
    // This copy is given no style or layout here from which its range could be measured, so the
    // range is carried over.
    t->FElementHeader.Range = FElementHeader.Range;
    return base;
}

void TPLText::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Строка", GetText());
    p.General.Add("Имя стиля", TextStyle() ? TextStyle()->Name() : std::string());
    p.General.Add("Количество строк", RowsNumber());
    p.General.Add("Ширина текста", TextWidth());
    p.General.Add("Высота текста", AllStringsHeight());
    p.General.Add("Угол поворота", Angle());
    p.Geometry.Add("Точка вставки", Origin());
    p.Geometry.Add("Нормаль текста", Normal());
    p.Geometry.Add("Ось X", X_Axe());
}

}  // namespace cvp
