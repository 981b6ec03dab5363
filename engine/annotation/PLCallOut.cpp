/*
 * Builds, edits, stores and draws a callout: a text label with leaders and an optional frame. The
 * parts are owned by FElements, while FLabel, FFrame and the leaders hold plain pointers to them,
 * so both sides must change together. A new callout is laid out by Rebuild; one read from a stream
 * holds only its record and part ids until GenerateGraphics, normally reached through SetStyles,
 * gives each part its role by position. That makes the part order set by AssembleElement a
 * contract with BindParts. FGeometryCreated tells the bound state from the unbound one. Edits then
 * measure the label, move the centre, attach the leaders again and gather the range.
 */
#include "engine/annotation/PLCallOut.h"

#include "engine/annotation/StyleHolder.h"
#include "engine/elements/KindProperties.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "infrastructure/CvLogs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace cvp {

namespace {

// a - b.

TVector3D D(const TVector3F& v) { return Vector3FTo3D(v); }
// The point p moved by s times v; the single-precision axis is widened first, so the sum is done
// in double precision.
TVector3D Along(const TVector3D& p, const TVector3F& v, double s) { return Vec3DAdd(p, Vec3DScale(D(v), s)); }

// Versions 1 to 13 use the older record layout; 0 and 14 up count as current, as in
// IsCurrentStyleVersion.
bool IsOld(int version) { return version >= 1 && version <= 13; }

// The column q (0 left, 1 centre, 2 right) and row r (0 bottom, 1 centre, 2 top) of an alignment.
void AlignmentCell(const TPLText& label, int& q, int& r) {
    // Alignments are numbered column by column, three rows each: 5 gives q = 1 and r = 2, centre
    // top. A label without a text style counts as 0, left bottom.
    const int a = label.TextStyle() ? static_cast<int>(label.TextStyle()->Alignment()) : 0;
    q = a / 3;
    r = a % 3;
}

// A B-spline qualifies only when it interpolates at least two points, and a line string only with
// two vertices. Null answers false, since dynamic_cast passes null through.
bool IsLeaderLine(const TPLElement* e) {
    if (auto* s = dynamic_cast<const TPLBSpline*>(e)) return s->Interpolation() && s->IPCount() >= 2;
    if (auto* l = dynamic_cast<const TPLLineString*>(e)) return l->VertexCount() >= 2;
    return dynamic_cast<const TPLLine*>(e) != nullptr;
}

// Tests the class alone, so a circle and a point, both curves, cannot be told apart here.
bool IsTerminatorOf(const TPLElement* e, TTerminatorType t) {
    switch (t) {
        case ttMark: return dynamic_cast<const TPLLine*>(e) != nullptr;
        case ttArrow: return dynamic_cast<const TPLLineString*>(e) != nullptr;
        case ttTriangle: return dynamic_cast<const TPLShape*>(e) != nullptr;
        case ttCircle:
        case ttPoint: return dynamic_cast<const TPLCurve*>(e) != nullptr;
        case ttNone: return false;
    }
    return false;
}

// ttPoint needs no test of its own because ttCircle accepts the same class.
bool IsAnyTerminator(const TPLElement* e) {
    return IsTerminatorOf(e, ttMark) || IsTerminatorOf(e, ttArrow) || IsTerminatorOf(e, ttTriangle) ||
           IsTerminatorOf(e, ttCircle);
}

// The loose frame test, used when the stored parts do not match the style's own layout.
bool IsAnyFrame(const TPLElement* e) {
    return dynamic_cast<const TPLCurve*>(e) || dynamic_cast<const TPLShape*>(e) ||
           dynamic_cast<const TPLComplexShape*>(e);
}

}  // namespace

// How stored parts are laid out: inline leaders on no leader (0), every leader (1) or the
// first only (2); a terminator per leader; a frame at the end. Strict: the classes the style
// asks for.
struct TPLCallOut::TLayout {
    int inl = 0;
    bool term = false;
    bool frame = false;
    bool strict = true;
};

TPLCallOut::TPLCallOut() { FElementHeader.ElementType = etCallout; }

// At these points GenerateGraphics expects a single extra line on the first leader when the style
// underlines its text and has no inline leaders.
bool TPLCallOut::IsUnderlinePoint(TAttachmentPoint ap) {
    return ap == apFirstStringTop || ap == apFirstStringBottom || ap == apLastStringBottom;
}

// Answers the live settings of the style, or shared defaults when there is none, so callers need
// no null test. The reference follows FStyle and must not be kept across a change of style.
const TCallOutSettings& TPLCallOut::Settings() const {
    static const TCallOutSettings defaults = TCalloutStyle::DefaultSettings();
    return FStyle ? FStyle->Settings() : defaults;
}

TMatrix4x4D TPLCallOut::LabelRotation() const { return MatFromAxes3F(FLabel_X_Axe, FLabel_Y_Axe, FZ_Axe); }

// --- construction -----------------------------------------------------------------------------

std::unique_ptr<TPLCallOut> TPLCallOut::Create1(std::shared_ptr<TCalloutStyle> cstyle, TStylesManager* sman,
                                                const std::string& label_text, const TVector3D& start_point,
                                                const TVector3D& end_point, const TVector3F& X_Axe,
                                                const TVector3F& Y_Axe) {
    auto c = std::make_unique<TPLCallOut>();
    c->SetStylesRef(sman);
    c->FStyle = std::move(cstyle);
    c->FX_Axe = X_Axe;
    c->FY_Axe = Y_Axe;
    // The normal is derived from the two given axes and not passed in: X (1,0,0) and Y (0,1,0)
    // give Z (0,0,1).
    c->FZ_Axe = Vec3FCross(X_Axe, Y_Axe);
    c->FLabelText = label_text;
    // The leader must exist before UpdateLabelAxes and Rebuild: the first throws for aligned text
    // without leaders, the second for any callout without them.
    c->AppendLeader(std::make_unique<TPLLeader>(*c, start_point, end_point));
    c->FLeadersNumber = 1;
    c->UpdateLabelAxes();
    c->Rebuild();
    return c;
}

std::unique_ptr<TPLCallOut> TPLCallOut::SimpleCallout(const std::string& style_name, TStylesManager* sman,
                                                      const TVector3D& start_point, const TVector3D& end_point,
                                                      const TVector3F& X_Axe, const TVector3F& Y_Axe,
                                                      const std::string& label_text) {
    auto c = std::make_unique<TPLCallOut>();
    c->SetStylesRef(sman);
    // Without a styles manager the name cannot be looked up, so a fresh default style is used.
    c->FStyle = sman ? sman->GetCalloutStyleInstance(style_name) : std::make_shared<TCalloutStyle>();
    c->FX_Axe = X_Axe;
    c->FY_Axe = Y_Axe;
    c->FZ_Axe = Vec3FCross(X_Axe, Y_Axe);
    c->FLabelText = label_text;
    c->FFrameCenter = end_point;
    c->AppendLeader(std::make_unique<TPLLeader>(*c, start_point, end_point));
    c->FLeadersNumber = 1;
    c->UpdateLabelAxes();
    c->Rebuild();
    return c;
}

TPLLeader& TPLCallOut::AppendLeader(std::unique_ptr<TPLLeader> leader) {
    // The handlers capture this callout, so a leader must not outlive it or be handed to another
    // callout without being wired again. Leaders sit behind unique_ptr, so the returned reference
    // stays good when the vector grows.
    leader->OnChangeEndPoint = [this](TPLLeader& l) { LeaderEndPointChanged(l); };
    leader->OnChangeLastSegment = [this](TPLLeader& l) { LeaderLastSegmentChanged(l); };
    FLeaders.push_back(std::move(leader));
    return *FLeaders.back();
}

// --- parts --------------------------------------------------------------------------------------

TPLElement* TPLCallOut::AdoptPart(std::unique_ptr<TPLElement> part, const TPLDisplayHeader& h) {
    if (!part) return nullptr;
    TPLElement* p = part.get();
    // Styles and display attributes are set before the part joins the callout. Ownership then
    // passes to the element list, and the pointer handed back only observes; a null part gives
    // null.
    p->SetStyles(FSM);
    p->SetDisplayHeader(h);
    AddSubElement(std::move(part), false);
    return p;
}

void TPLCallOut::DropElement(TPLElement* part) {
    if (!part) return;
    const int i = GetElementIndex(part);
    // Erasing destroys the part, so whoever still points at it, FFrame or a leader for example,
    // must reset that pointer.
    if (i >= 0) FElements.erase(FElements.begin() + i);
}

void TPLCallOut::AssembleElement() {
    std::vector<TPLElement*> order;
    auto want = [&](TPLElement* e) {
        if (e) order.push_back(e);
    };
    want(FLabel);
    for (const auto& l : FLeaders) {
        want(l->FLeaderLine);
        want(l->FInlineLeader);
        want(l->FTerminator);
    }
    want(FFrame);
    std::vector<std::unique_ptr<TPLElement>> out;
    out.reserve(FElements.size());
    for (TPLElement* e : order)
        for (auto& p : FElements)
            if (p.get() == e) {
                // Moving the part out leaves its slot null, which is how the last loop tells
                // unclaimed parts from those already placed.
                out.push_back(std::move(p));
                break;
            }
    // Nothing else should be left; whatever is stays behind the parts.
    for (auto& p : FElements)
        if (p) out.push_back(std::move(p));
    FElements = std::move(out);
}

// Reapplies the style's display attributes without touching geometry; inline leaders share the
// attributes of the leader lines.
void TPLCallOut::UpdateAttributes() {
    const TCallOutSettings& s = Settings();
    if (FLabel) FLabel->SetDisplayHeader(s.TextAttr);
    if (FFrame) FFrame->SetDisplayHeader(s.FrameAttr);
    for (const auto& l : FLeaders) {
        if (l->FLeaderLine) l->FLeaderLine->SetDisplayHeader(s.LeaderLineAttr);
        if (l->FTerminator) l->FTerminator->SetDisplayHeader(s.TerminatorAttr);
        if (l->FInlineLeader) l->FInlineLeader->SetDisplayHeader(s.LeaderLineAttr);
    }
}

void TPLCallOut::UpdateRange() {
    bool first = true;
    TRange3D r{};
    auto add = [&](const TPLElement* e) {
        if (!e) return;
        // The first part replaces the zeroed range instead of being joined to it. Otherwise a
        // callout far from the origin would get a range stretching back to the origin.
        r = first ? e->Range() : Range3DUnion(r, e->Range());
        first = false;
    };
    add(FLabel);
    add(FFrame);
    for (const auto& l : FLeaders) {
        add(l->FLeaderLine);
        add(l->FTerminator);
        add(l->FInlineLeader);
    }
    FElementHeader.Range = r;
}

// --- editing ------------------------------------------------------------------------------------

void TPLCallOut::SetParams(const std::shared_ptr<TCalloutStyle>& style, const TVector3F& X_Axe, const TVector3F& Y_Axe,
                           const std::string& label_text) {
    // The style's own rebuild waits for the new axes and text.
    if (style && style != FStyle) AssignElementStyle(FStyle, style);
    FX_Axe = X_Axe;
    FY_Axe = Y_Axe;
    FZ_Axe = Vec3FCross(X_Axe, Y_Axe);
    FLabelText = label_text;
    // The label axes must be current before Rebuild, because UpdateLabel creates or turns the
    // label by them.
    UpdateLabelAxes();
    Rebuild();
}

void TPLCallOut::SetStyle(const std::shared_ptr<TCalloutStyle>& Value) {
    if (!Value) return;
    AssignElementStyle(FStyle, Value);
    Rebuild();
}

void TPLCallOut::DetachStyle() {
    // When no style was detached nothing changes. Otherwise the stored name goes too, since
    // SetStyles looks SName up whenever FStyle is empty.
    if (!DetachElementStyle(FStyle)) return;
    SName.clear();
    FModified = true;
}

void TPLCallOut::UseDocumentStyles(TStylesManager& sm) { UseDocumentStyle(FStyle, sm.CalloutStyles); }

void TPLCallOut::SetText(const std::string& Value) {
    if (Value == FLabelText) return;
    FLabelText = Value;
    if (FLabel) FLabel->SetText(Value);
    // The old size is kept because UpdateLabel overwrites lbl_width and lbl_height through
    // MeasureLabel.
    const double w0 = lbl_width, h0 = lbl_height;
    UpdateLabel();
    // Moving the centre by half the growth keeps the left and bottom edges of the label box in
    // place: a width going from 10 to 14 shifts the centre by 2 along the label's X axis. A fixed
    // frame size gives no growth and no shift.
    FFrameCenter = Along(Along(FFrameCenter, FLabel_X_Axe, (lbl_width - w0) / 2), FLabel_Y_Axe, (lbl_height - h0) / 2);
    PlaceLabel();
    UpdateFrame();
    for (const auto& l : FLeaders) AttachLeader(*l, true);
    UpdateRange();
    FModified = true;
}

void TPLCallOut::MoveFrame(const TVector3D& d) {
    // Moves the frame alone; FFrameCenter and the label are up to the caller, as in
    // SetFrameCenter.
    if (FFrame) FFrame->Translate(d, false);
}

void TPLCallOut::SetFrameCenter(const TVector3D& Value) {
    // Moves within the point tolerance are ignored, so they neither attach the leaders again nor
    // mark the callout as modified.
    if (Vec3DEqualTol(Value, FFrameCenter, PointTolerance)) return;
    const TVector3D d = Value - FFrameCenter;
    FFrameCenter = Value;
    if (FLabel) FLabel->Translate(d, false);
    MoveFrame(d);
    for (const auto& l : FLeaders) AttachLeader(*l, true);
    UpdateRange();
    FModified = true;
}

void TPLCallOut::Rebuild() {
    if (FLeaders.empty()) throw std::out_of_range("callout without leaders");
    // The label is brought up to date first, as this sets the box size and the text that the later
    // steps lay out.
    UpdateLabel();
    // Aligned text takes its direction from the first leader's line, so the axes are worked out
    // again before the frame and the leaders are handled.
    if (Settings().TextOrientation == toAlign) UpdateLabelAxes();
    UpdateFrame();
    // The first leader is attached with false and ahead of the others, which follow with true, the
    // same pattern as for an edited leader in LeaderEndPointChanged.
    AttachLeader(*FLeaders.front(), false);
    for (std::size_t i = 1; i < FLeaders.size(); ++i) AttachLeader(*FLeaders[i], true);
    // Terminators follow the style here too, so that a stored callout always holds one
    // exactly when its style has a terminator kind.
    for (const auto& l : FLeaders) l->UpdateTerminator();
    // Parts may have been created or dropped above, so the order is restored before the callout
    // can be stored or copied.
    AssembleElement();
    UpdateRange();
    // From here on GenerateGraphics skips the binding of stored parts and only refreshes the
    // range.
    FGeometryCreated = true;
    FModified = true;
}

void TPLCallOut::UpdateLabelAxes() {
    switch (Settings().TextOrientation) {
        case toHorizontal: FLabel_X_Axe = FX_Axe; break;
        case toVertical: FLabel_X_Axe = FY_Axe; break;
        case toAlign: {
            if (FLeaders.empty()) throw std::out_of_range("callout without leaders");
            const TPLinearElement* line = FLeaders.front()->FLeaderLine;
            const TVector3F T =
                line && line->LinearGeometry() ? line->LinearGeometry()->TangentAtParameter(1.0) : TVector3F{};
            // A missing line or a tangent of almost no length falls back to the callout's X axis,
            // as a zero vector has no direction to normalize.
            FLabel_X_Axe = Vec3FLength(T) < LengthTolerance ? FX_Axe : Vec3FNormalize(T);
            break;
        }
    }
    // Z cross X keeps the label frame right-handed. For vertical text with Z (0,0,1) and X (0,1,0)
    // this gives Y (-1,0,0).
    FLabel_Y_Axe = Vec3FCross(FZ_Axe, FLabel_X_Axe);
    // The label reads along the axes it is placed by.
    if (FLabel) FLabel->SetRotateMatrix(LabelRotation());
}

void TPLCallOut::UpdateLabel() {
    TStylesManager* sm = Manager();
    // Text styles come from the manager, so without one no label is created and an existing one
    // stays as it is.
    if (!sm) return;
    const TCallOutSettings& s = Settings();
    if (!FLabel) {
        auto t = TPLText::Create2(FLabelText, sm->GetTextStyleInstance(s.TextStyle), {}, FZ_Axe, FLabel_X_Axe, 0);
        FLabel = static_cast<TPLText*>(AdoptPart(std::move(t), s.TextAttr));
    } else {
        const std::shared_ptr<TTxtStyle>& cur = FLabel->TextStyle();
        // If either the wanted or the current text style has a name, the label gets the manager's
        // instance. When both are unnamed, the label keeps its own style object and only takes
        // over the default's settings.
        if (!s.TextStyle.empty() || (cur && !cur->Name().empty())) {
            FLabel->SetTextStyle(sm->GetTextStyleInstance(s.TextStyle));
        } else if (cur) {
            if (auto def = sm->GetTextStyle(std::string())) cur->SetSettings(def->Settings());
        }
        FLabel->SetRotateMatrix(LabelRotation());
        FLabel->SetText(FLabelText);
    }
    MeasureLabel();
}

void TPLCallOut::MeasureLabel() {
    if (!FLabel || !FLabel->TextStyle()) return;
    const TCallOutSettings& s = Settings();
    // The symbol height is taken before the early return below, so FFontHeight is current for
    // fixed frame sizes too.
    FFontHeight = FLabel->TextStyle()->SymbolHeight();
    FLabel->SetDisplayHeader(s.TextAttr);
    // A frame of fixed size dictates the box whatever the text measures; without a frame the fixed
    // size is ignored.
    if (!s.FrameAutoSize && s.FrameType != ftNone) {
        lbl_width = s.FrameWidth;
        lbl_height = s.FrameHeight;
        return;
    }
    // With UseTxtSize the offsets are multiples of the symbol height: a height of 2.5 and an
    // offset of 0.5 add 2 * 0.5 * 2.5 = 2.5 to the width.
    const double k = s.UseTxtSize ? FFontHeight : 1.0;
    lbl_width = FLabel->MaxStringWidth() + 2 * s.LabelHorizOffset * k;
    lbl_height = FLabel->AllStringsHeight() + 2 * s.LabelVertOffset * k;
}

void TPLCallOut::PlaceLabel() {
    if (!FLabel) return;
    int q = 0, r = 0;
    AlignmentCell(*FLabel, q, r);
    // The text origin lies at its alignment cell, so it is set off from the centre by half the
    // text size. For a text 10 wide, left alignment puts it 5 to the left, centre at 0 and right 5
    // to the right. DeriveFromLabel undoes exactly this.
    const TVector3D o = Along(Along(FFrameCenter, FLabel_X_Axe, (q - 1) / 2.0 * FLabel->MaxStringWidth()), FLabel_Y_Axe,
                              (r - 1) / 2.0 * FLabel->AllStringsHeight());
    FLabel->SetOrigin(o);
}

TPLLeader* TPLCallOut::AddLeader() {
    const TCallOutSettings& s = Settings();
    // Aligned text takes its direction from the first leader, and no further leader is added to
    // such a callout; callers must expect null.
    if (s.TextOrientation == toAlign) return nullptr;
    TVector3D P;
    switch (s.AttachmentPoint) {
        case apCenter:
        case apNearestEdge:
        case apNearestPoint:
        case apTopOrBottom:
            // The offset is the full box height, not half: with a height of 4 the lower edge is 2
            // below the centre and the point 4 below, clear of the box. The remaining attachment
            // points use the full width to the left in the same way.
            P = Along(FFrameCenter, FLabel_Y_Axe, -(s.FrameAutoSize ? lbl_height : s.FrameHeight));
            break;
        default: P = Along(FFrameCenter, FLabel_X_Axe, -(s.FrameAutoSize ? lbl_width : s.FrameWidth)); break;
    }
    TPLLeader& l = AppendLeader(std::make_unique<TPLLeader>(*this, FFrameCenter, P));
    // FLeadersNumber is kept in step with the list, since BindParts relies on it when parts are
    // bound by position.
    FLeadersNumber += 1;
    AssembleElement();
    UpdateRange();
    FModified = true;
    return &l;
}

TPLLeader* TPLCallOut::GetLeader(int index) const {
    if (index < 0 || index >= LeadersCount()) throw std::out_of_range("leader index " + std::to_string(index));
    return FLeaders[static_cast<std::size_t>(index)].get();
}

// Finds the leader a picked part belongs to and the point meant by the pick. The label, the frame
// and foreign elements give -1 and leave pt_index as it was.
int TPLCallOut::DefineLeader(const TPLElement* se, const TVector3D& sp, int& pt_index) const {
    if (!se || se == FLabel || se == FFrame) return -1;
    for (std::size_t i = 0; i < FLeaders.size(); ++i) {
        const TPLLeader& l = *FLeaders[i];
        if (se == l.FLeaderLine) {
            // On the leader line the vertex nearest to sp wins; of two equally near ones the lower
            // index is kept, because the comparison is strict.
            double best = DBL_MAX;
            for (int j = 0; j < l.PointCount(); ++j) {
                const double d = Vec3DDistance(l.GetPoint(j), sp);
                if (d < best) {
                    best = d;
                    pt_index = j;
                }
            }
            return static_cast<int>(i);
        }
        if (se == l.FInlineLeader) {
            // An inline leader stands for the last point of its leader, and a terminator below for
            // point 0.
            pt_index = l.PointCount() - 1;
            return static_cast<int>(i);
        }
        if (se == l.FTerminator) {
            pt_index = 0;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TPLCallOut::LeaderEndPointChanged(TPLLeader& leader) {
    // A moved end point may turn the first leader's line, so the axes of aligned text are renewed
    // before any leader is attached.
    if (Settings().TextOrientation == toAlign) UpdateLabelAxes();
    AttachLeader(leader, false);
    for (const auto& l : FLeaders)
        if (l.get() != &leader) AttachLeader(*l, true);
    UpdateRange();
    FModified = true;
}

void TPLCallOut::LeaderLastSegmentChanged(TPLLeader& leader) {
    if (Settings().TextOrientation == toAlign) UpdateLabelAxes();
    // Unlike a changed end point, this attaches only the leader concerned and leaves the others
    // alone.
    AttachLeader(leader, true);
    UpdateRange();
    FModified = true;
}

// --- binding after reading ------------------------------------------------------------------------

bool TPLCallOut::BindParts(const TLayout& layout) {
    const TCallOutSettings& s = Settings();
    if (FLeadersNumber < 1) return false;
    // Counting in 64 bits keeps the sum below from overflowing for a huge leader count taken from
    // a record.
    const std::int64_t leaders = FLeadersNumber;
    const std::int64_t inlines = layout.inl == 1 ? leaders : layout.inl == 2 ? 1 : 0;
    // Two leaders with inline leaders, terminators and a frame need 1 + 2 + 2 + 2 + 1 = 8 parts.
    // As the count must match exactly, the index k below stays inside the list.
    const std::int64_t expected = 1 + leaders + inlines + (layout.term ? leaders : 0) + (layout.frame ? 1 : 0);
    if (Count() != expected) return false;
    int k = 0;
    auto* label = dynamic_cast<TPLText*>(GetSubElement(k++));
    if (!label) return false;
    struct TParts {
        TPLinearElement* line;
        TPLLine* iline;
        TPLElement* term;
    };
    // Candidates are gathered locally, and the members change only after every part has passed. A
    // failed try thus leaves the callout ready for the next layout.
    std::vector<TParts> parts;
    for (std::int64_t i = 0; i < leaders; ++i) {
        TParts p{nullptr, nullptr, nullptr};
        TPLElement* e = GetSubElement(k++);
        if (!IsLeaderLine(e)) return false;
        p.line = static_cast<TPLinearElement*>(e);
        if (layout.inl == 1 || (layout.inl == 2 && i == 0)) {
            p.iline = dynamic_cast<TPLLine*>(GetSubElement(k++));
            if (!p.iline) return false;
        }
        if (layout.term) {
            p.term = GetSubElement(k++);
            // Strict binding asks for the class that belongs to the style's terminator; loose
            // binding takes the class of any terminator kind.
            if (layout.strict ? !IsTerminatorOf(p.term, s.TerminatorType) : !IsAnyTerminator(p.term)) return false;
        }
        parts.push_back(p);
    }
    TPLElement* frame = nullptr;
    if (layout.frame) {
        frame = GetSubElement(k++);
        if (layout.strict ? !IsFrameKind(frame, s.FrameType) : !IsAnyFrame(frame)) return false;
    }
    FLeaders.clear();
    FLabel = label;
    FFrame = frame;
    // The leaders are made around existing parts and pass through AppendLeader, so their change
    // handlers are wired as for new ones.
    for (const TParts& p : parts) AppendLeader(std::make_unique<TPLLeader>(*this, p.line, p.iline, p.term));
    return true;
}

void TPLCallOut::DeriveFromLabel() {
    FZ_Axe = Vec3FCross(FX_Axe, FY_Axe);
    FLabel_X_Axe = FLabel->X_Axe();
    FLabel_Y_Axe = Vec3FCross(FZ_Axe, FLabel_X_Axe);
    // The callout's record holds no text of its own; it is recovered from the label. Without this,
    // a later UpdateLabel would overwrite the label with a stale FLabelText.
    FLabelText = FLabel->GetText();
    int q = 0, r = 0;
    AlignmentCell(*FLabel, q, r);
    // The inverse of PlaceLabel: for left-aligned text 10 wide, the centre lies 5 to the right of
    // the origin.
    FFrameCenter = Along(Along(FLabel->Origin(), FLabel_X_Axe, (1 - q) / 2.0 * FLabel->MaxStringWidth()), FLabel_Y_Axe,
                         (1 - r) / 2.0 * FLabel->AllStringsHeight());
}

// Exchanges the frame and the first terminator, which the older layout lists the other way round:
// label, line, frame, terminator becomes label, line, terminator, frame. An exchange is its own
// inverse, so reading and writing share it.
void TPLCallOut::SwapOldOrder(std::vector<std::int32_t>& ids) const {
    const TCallOutSettings& s = Settings();
    const std::size_t i = s.InlineLeader ? 3 : 2;
    if (s.FrameType != ftNone && s.TerminatorType != ttNone && i + 1 < ids.size()) std::swap(ids[i], ids[i + 1]);
}

void TPLCallOut::OrderPartsAsStored() {
    // The stored order is used once and then emptied, so later calls find a size mismatch and
    // leave the parts as they are.
    std::vector<std::int32_t> ids = std::move(FStoredOrder);
    FStoredOrder.clear();
    if (ids.size() != FElements.size()) return;
    std::vector<std::unique_ptr<TPLElement>> out;
    for (std::int32_t id : ids) {
        // Slots already emptied are null and are skipped, so an id listed twice fails on its
        // second search and ends in the fallback below.
        auto it = std::find_if(FElements.begin(), FElements.end(), [&](const auto& e) { return e && e->ID() == id; });
        if (it == FElements.end()) {
            // Not the parts the record names: put back what was taken and keep the order.
            for (auto& e : out) {
                auto hole = std::find(FElements.begin(), FElements.end(), nullptr);
                *hole = std::move(e);
            }
            return;
        }
        out.push_back(std::move(*it));
    }
    // Both lists have the same size and each id found its own part, so no part is left behind in
    // the old vector.
    FElements = std::move(out);
}

void TPLCallOut::GenerateGraphics() {
    // Binding waits until a style is known and parts are present, so this can be called early and
    // again later; once bound, only the range is refreshed.
    if (!FGeometryCreated && FStyle && Count() > 0) {
        const TCallOutSettings& s = Settings();
        // The exchange depends on the style's settings. If the style was unknown while reading, it
        // is made up for here, before the ids are used.
        if (FOldOrderPending) {
            SwapOldOrder(FStoredOrder);
            FOldOrderPending = false;
        }
        OrderPartsAsStored();
        // Parts marked deleted are never stored again: they take no place in the callout.
        std::erase_if(FElements, [](const auto& e) { return !e || e->Deleted(); });
        TLayout strict;
        // A callout attached at the centre has no extra lines. Elsewhere InlineLeader goes before
        // UnderlineText, which counts only at the underline points.
        if (s.AttachmentPoint != apCenter)
            strict.inl = s.InlineLeader ? 1 : s.UnderlineText && IsUnderlinePoint(s.AttachmentPoint) ? 2 : 0;
        strict.term = s.TerminatorType != ttNone;
        strict.frame = s.FrameType != ftNone;
        bool bound = BindParts(strict), rebuild = false;
        // Parts stored under another style: bound by their classes, then built again.
        for (int inl = 0; !bound && inl < 3; ++inl)
            for (int t = 0; !bound && t < 2; ++t)
                for (int f = 0; !bound && f < 2; ++f) {
                    TLayout l;
                    // The style's own choice comes first and the others follow in a circle: for 2
                    // the tries are 2, 0, 1. With both states of terminator and frame this makes
                    // at most twelve loose tries.
                    l.inl = (strict.inl + inl) % 3;
                    l.term = t == 0 ? strict.term : !strict.term;
                    l.frame = f == 0 ? strict.frame : !strict.frame;
                    l.strict = false;
                    // rebuild turns true only here, so parts that matched strictly keep their
                    // stored geometry.
                    bound = rebuild = BindParts(l);
                }
        if (bound) {
            // The label's graphics come first, since the next two calls read its sizes.
            FLabel->GenerateGraphics();
            DeriveFromLabel();
            MeasureLabel();
            FGeometryCreated = true;
            if (rebuild) {
                Log::Warning("TPLCallOut",
                             "callout " + std::to_string(ID()) + ": stored parts do not match its style; rebuilt");
                // Rebuild lays out from the centre and text that DeriveFromLabel has just
                // recovered, so it must not come earlier.
                Rebuild();
            }
        } else {
            Log::Warning("TPLCallOut", "callout " + std::to_string(ID()) + ": stored parts fit no callout; dropped");
            // All pointers to the parts are dropped before ClearObjects removes the parts
            // themselves, so none is left dangling.
            FLeaders.clear();
            FLabel = nullptr;
            FFrame = nullptr;
            FLeadersNumber = 0;
            ClearObjects();
        }
    }
    UpdateRange();
}

void TPLCallOut::SetStyles(TElementStyles* sman) {
    // The base call comes first, as the manager is asked for right after it. A style already held
    // is kept; only a missing one is looked up by its stored name.
    TPLComplexElement::SetStyles(sman);
    if (!FStyle)
        if (TStylesManager* m = Manager()) FStyle = m->GetCalloutStyleInstance(SName);
    GenerateGraphics();
}

// --- record -------------------------------------------------------------------------------------

namespace {

// The style a record holds: the callout's, or the default for a callout that has none.
const TCalloutStyle& RecordStyle(const std::shared_ptr<TCalloutStyle>& style) {
    static const TCalloutStyle defaults;
    return style ? *style : defaults;
}

}  // namespace

// Must count exactly what WriteToStream writes: 24 bytes for two axes of three floats, then the
// style by name or as a whole record. In the current layout a style named "A" adds 24 + 2 + 4 = 30
// bytes to the base size.
int TPLCallOut::GetSize(int version) const {
    int n = TPLComplexElement::GetSize(version) + 24 + (IsOld(version) ? 1 : 0);
    const bool named = FStyle ? !FStyle->Name().empty() : !SName.empty();
    if (named)
        n += 1 + ShortTextLength(FStyle ? FStyle->Name() : SName);
    else
        n += (IsOld(version) ? 53 : 55) + ShortTextLength(RecordStyle(FStyle).Settings().TextStyle);
    if (!IsOld(version)) n += 4;
    return n;
}

int TPLCallOut::WriteToStream(TStream& Stream, int version) {
    // Non-finite axes are refused before the first byte goes out.
    RefuseNotFinite(*this, {FX_Axe.x, FX_Axe.y, FX_Axe.z, FY_Axe.x, FY_Axe.y, FY_Axe.z});
    const std::int64_t start = Stream.Position();
    int n = 0;
    if (IsOld(version)) {
        // The ids in the order older files list them.
        if (version != 1) CheckStoredCount(StoredCount(), 65535, "sub-elements");
        // The simple element's writer is called instead of the complex one because the id list
        // must be written here in its older order.
        n = TPLElement::WriteToStream(Stream, version);
        // With no parts at hand the ids kept in TEMP_LIST are used, so a callout whose parts were
        // not resolved still names them.
        if (!FElements.empty()) UpdateTempList();
        std::vector<std::int32_t> ids = TEMP_LIST;
        SwapOldOrder(ids);
        // Version 1 has a 32-bit count, the later old versions a 16-bit one, hence the limit of
        // 65535 checked above.
        if (version == 1)
            WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(ids.size()));
        else
            WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(ids.size()));
        for (std::int32_t id : ids) WriteValue<std::int32_t>(Stream, id);
        n += (version == 1 ? 4 : 2) + static_cast<int>(4 * ids.size());
    } else {
        n = TPLComplexElement::WriteToStream(Stream, version);
    }
    n += WriteVector3F(FX_Axe, Stream) + WriteVector3F(FY_Axe, Stream);
    if (IsOld(version)) {
        WriteByte(Stream, 0);
        n += 1;
    }
    const bool named = FStyle ? !FStyle->Name().empty() : !SName.empty();
    if (named) {
        n += WriteShortText(Stream, FStyle ? FStyle->Name() : SName);
    } else if (FStyle) {
        n += FStyle->WriteToStream(Stream, version);
    } else {
        // Writing a style is not a const operation, so a local default is written here instead of
        // the shared one of RecordStyle.
        TCalloutStyle def;
        n += def.WriteToStream(Stream, version);
    }
    if (!IsOld(version)) {
        // An unbound callout has no leader objects yet, so the count read from its record is
        // written back.
        WriteValue<std::int32_t>(Stream, FGeometryCreated ? LeadersCount() : FLeadersNumber);
        n += 4;
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLCallOut::ReadFromStream(TStream& Stream, int version) {
    // The state is reset before the base reads new parts: the old pointers refer to the previous
    // ones, and the cleared flag lets GenerateGraphics bind again.
    FGeometryCreated = false;
    FOldOrderPending = false;
    FStoredOrder.clear();
    FLeaders.clear();
    FLabel = nullptr;
    FFrame = nullptr;
    TPLComplexElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, 24, "the callout's axes");
    ReadVector3F(FX_Axe, Stream);
    ReadVector3F(FY_Axe, Stream);
    CheckFinite(Stream, {FX_Axe.x, FX_Axe.y, FX_Axe.z, FY_Axe.x, FY_Axe.y, FY_Axe.z});
    // Z is not stored and has to be derived from the two axes, after they have been checked as
    // finite.
    FZ_Axe = Vec3FCross(FX_Axe, FY_Axe);
    if (IsOld(version)) {
        NeedInRecord(Stream, 1, "the reserved byte");
        ReadByte(Stream);
    }
    NeedInRecord(Stream, 1, "the callout style");
    if (ReadElementStyle(Stream, version, SName, FStyle, "the callout style",
                         [&](std::int64_t bytes, const char* what) { NeedInRecord(Stream, bytes, what); })) {
        // The style is fetched by its stored name. Without a manager FStyle stays empty, and
        // SetStyles makes up for the look-up later.
        FStyle.reset();
        if (TStylesManager* m = Manager()) FStyle = m->GetCalloutStyleInstance(SName);
    }
    if (IsOld(version)) {
        // The older layout carries no leader count, so one leader is assumed.
        FLeadersNumber = 1;
        FOldOrderPending = true;
    } else {
        NeedInRecord(Stream, 4, "the leader count");
        FLeadersNumber = ReadValue<std::int32_t>(Stream);
    }
    // Every leader has a line, besides the label.
    if (FLeadersNumber < 1 || FLeadersNumber > static_cast<std::int64_t>(TEMP_LIST.size()) - 1)
        RecordError(Stream,
                    std::to_string(FLeadersNumber) + " leaders for " + std::to_string(TEMP_LIST.size()) + " parts");
    FStoredOrder = TEMP_LIST;
    // The exchange needs the style's settings. When the style is still missing, the pending flag
    // leaves it to GenerateGraphics.
    if (FOldOrderPending && FStyle) {
        SwapOldOrder(FStoredOrder);
        TEMP_LIST = FStoredOrder;
        FOldOrderPending = false;
    }
    return FinishRead(Stream);
}

// --- copies -------------------------------------------------------------------------------------

void TPLCallOut::CopyFieldsTo(TPLCallOut& c) const {
    // FLabel, FFrame and FLeaders are left out on purpose: they point to this callout's parts, and
    // the copy must bind its own.
    c.FStyle = CopiedElementStyle(FStyle);
    c.FX_Axe = FX_Axe;
    c.FY_Axe = FY_Axe;
    c.FZ_Axe = FZ_Axe;
    c.FLabel_X_Axe = FLabel_X_Axe;
    c.FLabel_Y_Axe = FLabel_Y_Axe;
    c.FLabelText = FLabelText;
    // Before binding, the leader list is empty, so the count from the record is passed on.
    c.FLeadersNumber = FGeometryCreated ? LeadersCount() : FLeadersNumber;
    c.FFrameCenter = FFrameCenter;
    c.SName = SName;
    c.FOldOrderPending = FOldOrderPending;
    c.FStoredOrder = FStoredOrder;
}

// The light copy: the parts copied whole, the fields, not bound.
std::unique_ptr<TPLElement> TPLCallOut::CopyElement2() const {
    // The base version is named explicitly; a virtual call would return to
    // TPLCallOut::CopyElement, which calls this method, and never end.
    std::unique_ptr<TPLElement> base = TPLComplexElement::CopyElement();
    if (auto* c = dynamic_cast<TPLCallOut*>(base.get())) CopyFieldsTo(*c);
    return base;
}

std::unique_ptr<TPLElement> TPLCallOut::CopyElement() const {
    std::unique_ptr<TPLElement> base = TPLCallOut::CopyElement2();
    // The copied parts are given their roles in the new callout here, from the copied style, count
    // and stored order.
    if (auto* c = dynamic_cast<TPLCallOut*>(base.get())) c->GenerateGraphics();
    return base;
}

// --- grips --------------------------------------------------------------------------------------

void TPLCallOut::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TVector3D gx{1, 0, 0}, gy{0, 1, 0}, gz{0, 0, 1};
    if (FLabel && FLabel->TextStyle()) {
        const TMatrix4x4D& m = FLabel->ModMatrix();
        const TVector3D x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]};
        // The wider of the two measures is used for the extent of the text grip.
        const double c = std::max(FLabel->MaxStringWidth(), FLabel->TextWidth());
        const double h = FLabel->GlyphHeight();
        int q = 0, r = 0;
        AlignmentCell(*FLabel, q, r);
        // The distance from the text origin to the upper right corner: the full width for
        // left-aligned text, half for centred, none for right-aligned. For text of 10 by 2 centred
        // both ways, the anchor lies 5 right and 1 up, and the opposite corner 5 left and 1 down.
        const double e = q == 0 ? c : q == 1 ? c / 2 : 0.0;
        const double f = r == 0 ? h : r == 1 ? h / 2 : 0.0;
        const TVector3D anchor = Vec3DAdd(Vec3DAdd(FLabel->Origin(), Vec3DScale(x, e)), Vec3DScale(y, f));
        const TVector3D origin = anchor - Vec3DScale(x, c) - Vec3DScale(y, h);
        hl.push_back(
            std::make_unique<TPLHandle>(htText, hsSpecial, "Изменение текста", "", origin, anchor, x, y, z, FLabel, 0));
        hl.push_back(std::make_unique<TPLHandle>(htCenter, hsCircle2D, "Центр текста", "", FFrameCenter, FFrameCenter,
                                                 gx, gy, gz, FLabel, 0));
    }
    for (const auto& l : FLeaders)
        for (int j = 0; j < l->PointCount(); ++j) {
            // Each vertex grip carries the leader line and the point index j, so a drag can be
            // traced back to its leader point.
            const TVector3D p = l->GetPoint(j);
            hl.push_back(std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Вершина " + std::to_string(j), "", p, p, gx,
                                                     gy, gz, l->FLeaderLine, j));
        }
}

// --- transforms ---------------------------------------------------------------------------------

void TPLCallOut::Changed(bool OwnerCall) {
    FModified = true;
    // The owner is told only when the change did not come from it, which keeps a change passed
    // down from being reported back up.
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLCallOut::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    // The parts are told that the call comes from their owner, so the callout reports one change
    // at the end instead of one per part.
    for (auto& e : FElements) e->Transform(mat, true);
    for (TVector3F* a : {&FX_Axe, &FY_Axe, &FZ_Axe, &FLabel_X_Axe, &FLabel_Y_Axe}) *a = MatTransformVector3F(mat, *a);
    FFrameCenter = MatTransformPoint(mat, FFrameCenter);
    UpdateRange();
    Changed(OwnerCall);
}

void TPLCallOut::Translate(const TVector3D& value, bool OwnerCall) {
    // A negligible move is dropped only for direct calls; one from the owner is carried out, so
    // that this callout stays in step with its siblings.
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    for (auto& e : FElements) e->Translate(value, true);
    FFrameCenter = Vec3DAdd(FFrameCenter, value);
    // A pure shift can move the stored range along, with no need to gather it from the parts
    // again.
    Range3DTranslate(FElementHeader.Range, value);
    Changed(OwnerCall);
}

void TPLCallOut::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    // The rotation becomes a matrix about the point, and Transform then handles the parts, axes,
    // centre, range and notification.
    Transform(MatRotationAtPoint(Vec3FNormalize(axe), point, angle), OwnerCall);
}

// The frame centre goes with the parts, so that the next attachment finds the label where it is.
void TPLCallOut::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    for (auto& e : FElements) e->Scale(x_scale, y_scale, z_scale, point, true);
    FFrameCenter = ScalePoint3D(FFrameCenter, point, x_scale, y_scale, z_scale);
    UpdateRange();
    Changed(OwnerCall);
}

void TPLCallOut::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    for (auto& e : FElements) e->ScaleUniform(value, point, true);
    // The axes are left as they are; only the centre has to follow the parts.
    FFrameCenter = ScalePointUniform3D(FFrameCenter, point, value);
    UpdateRange();
    Changed(OwnerCall);
}

// The plane's axes stay a right-handed frame (X turned back so the label reads forward, Y and
// Z mirrored), and the label axes are those the label's own mirror gave it.
void TPLCallOut::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    for (auto& e : FElements) e->Mirror(point, direction, true);
    const TMatrix4x4D R = MatMirror(point, direction);
    // Mirroring reverses handedness, and negating one axis restores it. If the mirror turns x into
    // -x, X (1,0,0) becomes (-1,0,0) and is turned back, Y and Z stay, and X cross Y is Z again.
    FX_Axe = Vec3FNegate(MatTransformVector3F(R, FX_Axe));
    FY_Axe = MatTransformVector3F(R, FY_Axe);
    FZ_Axe = MatTransformVector3F(R, FZ_Axe);
    FFrameCenter = MatTransformPoint(R, FFrameCenter);
    if (FLabel) {
        FLabel_X_Axe = FLabel->X_Axe();
        FLabel_Y_Axe = Vec3FCross(FZ_Axe, FLabel_X_Axe);
    }
    UpdateRange();
    Changed(OwnerCall);
}

void TPLCallOut::ProjectToXYPlane(bool OwnerCall) {
    auto project = [&](bool frame) {
        for (const auto& l : FLeaders)
            for (TPLElement* e :
                 {static_cast<TPLElement*>(l->FLeaderLine), static_cast<TPLElement*>(l->FInlineLeader), l->FTerminator})
                if (e) e->ProjectToXYPlane(true);
        if (FLabel) FLabel->ProjectToXYPlane(true);
        if (frame && FFrame) FFrame->ProjectToXYPlane(true);
    };
    // The cross product vanishes when the callout's plane is already parallel to XY. Then all
    // parts can be flattened and the axes kept.
    if (Vec3DLength(Vec3DCross(D(FZ_Axe), {0, 0, 1})) < PointTolerance) {
        project(true);
        return;
    }
    // A tilted callout with a frame is left entirely untouched.
    if (Settings().FrameType != ftNone) return;
    project(false);
    // A plane standing upright on XY has no usable flat axes, so they are kept. Otherwise Z snaps
    // to the side it already faces: Z (0.6,0,0.8) and X (0.8,0,-0.6) become Z (0,0,1), X (1,0,0)
    // and Y (0,1,0).
    if (std::fabs(FZ_Axe.z) > PointTolerance) {
        FZ_Axe = FZ_Axe.z > LengthTolerance ? TVector3F{0, 0, 1} : TVector3F{0, 0, -1};
        FX_Axe.z = 0;
        FX_Axe = Vec3FNormalize(FX_Axe);
        FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
        DropElementTextStyle(FStyle);
        if (FLabel) FLabel_X_Axe = FLabel->X_Axe();
        FLabel_Y_Axe = Vec3FCross(FZ_Axe, FLabel_X_Axe);
        UpdateRange();
    }
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

// --- drawing ------------------------------------------------------------------------------------

void TPLCallOut::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    // Nothing is drawn when the element and the render settings share no aspect bit.
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility) {
        if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    } else {
        // With the visibility test skipped, dist is taken from FDIST instead.
        dist = FDIST;
    }
    // The label is drawn without a test of its own, as the whole callout has been dealt with
    // above; the frame and the leader parts follow the caller's flag.
    if (FLabel) FLabel->Draw(rs, VO, isSelected, false);
    if (FFrame) FFrame->Draw(rs, VO, isSelected, CheckVisibility);
    for (const auto& l : FLeaders)
        for (TPLElement* e :
             {static_cast<TPLElement*>(l->FLeaderLine), static_cast<TPLElement*>(l->FInlineLeader), l->FTerminator})
            if (e) e->Draw(rs, VO, isSelected, CheckVisibility);
}

void TPLCallOut::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility) {
        if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    } else {
        dist = FDIST;
        // Here the skipped test also marks the callout as visible, which Draw and DrawConstruction
        // do not do.
        RangeVisible = true;
    }
    if (FLabel) FLabel->DrawStandard(rs, VO, isSelected, false);
    if (FFrame) FFrame->DrawStandard(rs, VO, isSelected, CheckVisibility);
    for (const auto& l : FLeaders)
        for (TPLElement* e :
             {static_cast<TPLElement*>(l->FLeaderLine), static_cast<TPLElement*>(l->FInlineLeader), l->FTerminator})
            if (e) e->DrawStandard(rs, VO, isSelected, CheckVisibility);
}

void TPLCallOut::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility) {
        if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    } else {
        dist = FDIST;
    }
    // A single test for the whole callout is enough here: all parts are drawn with their own test
    // switched off.
    if (FLabel) FLabel->DrawConstruction(rs, VO, Hilite, false);
    if (FFrame) FFrame->DrawConstruction(rs, VO, Hilite, false);
    for (const auto& l : FLeaders)
        for (TPLElement* e :
             {static_cast<TPLElement*>(l->FLeaderLine), static_cast<TPLElement*>(l->FInlineLeader), l->FTerminator})
            if (e) e->DrawConstruction(rs, VO, Hilite, false);
}

void TPLCallOut::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Текст", Text());
    // A callout without a style shows an empty style name.
    p.General.Add("Имя стиля", Style() ? Style()->Name() : std::string());
    p.Geometry.Add("Точка вставки", FrameCenter());
    p.Geometry.Add("Ось X", X_Axe());
    p.Geometry.Add("Ось Y", Y_Axe());
    p.Geometry.Add("Ось Z", Z_Axe());
}

}  // namespace cvp
