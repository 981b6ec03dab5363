/*
 * Keeps a box that cuts a part out of a facility element, stored as four points in the object's
 * attributes and mirrored by a slab in the drawing. `Load` reads the points, builds the slab and
 * hands it to the document, or keeps it here when there is none; `UpdateSlabByGeometry` and
 * `UpdateGeometryBySlab` then carry changes between the two forms. Drawing turns the box into six
 * clip planes and draws the parent element's leaves through them. Selecting and highlighting
 * change the parent's opacity, so fragments of one element share that state.
 */
#include "workspace/uFacilityFragment.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLSlab.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "platform/Format.h"
#include "platform/gl/GLApi.h"
#include "workspace/CollisionFunctions.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvUtils.h"
#include "workspace/uCvWorkspaceParams.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uFacilityElement.h"

#include <algorithm>

namespace cvp {

namespace {

const char* BoolText(bool v) { return v ? "-1" : "0"; }

// An axis-aligned box as the ends of its three edges and their common corner, in the member order
// X, Y, Z, origin that the collision test takes.
TCollisionSlab RangeSlab(const TRange3D& r) {
    return TCollisionSlab{
        {r.Xmax, r.Ymin, r.Zmin}, {r.Xmin, r.Ymax, r.Zmin}, {r.Xmin, r.Ymin, r.Zmax}, {r.Xmin, r.Ymin, r.Zmin}};
}

struct TExtent {
    TVector3D Min, Max;
};
// Over the three edge ends only, as the check has it.
TExtent ExtentOf(const TCollisionSlab& s) {
    // For an axis-aligned box the edge ends are enough: ends (2,0,0), (0,3,0) and (0,0,4) give
    // 0..2, 0..3 and 0..4, the same as with the corner (0,0,0) added.
    TExtent e{s.VertX, s.VertX};
    for (const TVector3D* p : {&s.VertY, &s.vertZ})
        for (int i = 0; i < 3; ++i) {
            e.Min[i] = std::min(e.Min[i], (*p)[i]);
            e.Max[i] = std::max(e.Max[i], (*p)[i]);
        }
    return e;
}
// Touching bounds count as inside, so two equal extents lie within each other.
bool Within(const TExtent& inner, const TExtent& outer) {
    for (int i = 0; i < 3; ++i)
        if (inner.Min[i] < outer.Min[i] || inner.Max[i] > outer.Max[i]) return false;
    return true;
}

}  // namespace

// One generator serves all fragments and is seeded once, on first use, so the colours differ from
// run to run.
std::mt19937& TFacilityFragment::Random() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

// Takes channels in hundredths, 0..100, and `pick` as an index 0..2. It keeps colours from being
// nearly white or nearly black by replacing one channel: 90, 80, 70 sums to 240 and stays, while
// 90, 80, 71 gets 0.1 in the picked channel.
TVector4F TFacilityFragment::FragmentColor(int red, int green, int blue, int pick) {
    TVector4F c{red / 100.0f, green / 100.0f, blue / 100.0f, 0};
    // the mean against 0.8 and 0.2 in hundredths, so that a mean of exactly 0.8 stays
    const int sum = red + green + blue;
    if (sum > 240)
        c[pick] = 0.1f;
    else if (sum < 60)
        c[pick] = 0.9f;
    return c;
}

std::array<std::array<double, 4>, 6> TFacilityFragment::ClipPlanes(const TVector3D& O, const TVector3D& X,
                                                                   const TVector3D& Y, const TVector3D& Z) {
    // Each plane is a normal pointing into the box plus a point on the face. For O at zero and
    // edges 2, 3 and 4 along the axes, the first normal is (12,0,0) with offset 0, keeping x >= 0,
    // and the third is (-12,0,0) with offset 24, keeping x <= 2. The normals need no unit length,
    // as only the sign counts. The edges X, Y, Z must be right-handed, or the normals point
    // outwards.
    const TVector3D x = X - O, y = Y - O, z = Z - O;
    const std::pair<TVector3D, TVector3D> faces[6] = {
        {Vec3DCross(y, z), O},
        {Vec3DCross(z, x), O},
        {Vec3DCross(z, y), Vec3DAdd(O, x)},
        {Vec3DCross(x, z), Vec3DAdd(Vec3DAdd(O, x), y)},
        {Vec3DCross(x, y), O},
        {Vec3DCross(y, x), Vec3DAdd(Vec3DAdd(O, y), z)},
    };
    std::array<std::array<double, 4>, 6> planes;
    for (int k = 0; k < 6; ++k) {
        const auto& [n, p] = faces[k];
        // OpenGL keeps the points where ax + by + cz + d >= 0, so d is minus the dot product of
        // the normal and a point of the face.
        planes[k] = {n.x, n.y, n.z, -Vec3DDot(n, p)};
    }
    return planes;
}

TFacilityFragment::TFacilityFragment(const TQsObjectArgs& args) : TWorkspaceObject(args) {
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.Create");
    Log::Info("TFacilityFragment.Create", FragmentName());
    // A fragment without a parent is accepted and keeps a null `FParentObj`; a parent of a foreign
    // class raises.
    if (TQsObject* parent = this->parent()) {
        FParentObj = dynamic_cast<TWorkspaceObject*>(parent);
        if (!FParentObj)
            throw Exception(Format("Фрагмент \"%s\": родитель \"%s\" не является объектом рабочей области", name(),
                                   parent->name()));
    }
    std::uniform_int_distribution<int> hundred(0, 100), three(0, 2);
    std::mt19937& rng = Random();
    // Both ends of the distribution are included, which gives the 0..100 range that
    // `FragmentColor` expects.
    const int r = hundred(rng), g = hundred(rng), b = hundred(rng);
    FColor = FragmentColor(r, g, b, three(rng));
    LinkedPointsHighlightingEnabled = false;
}

TFacilityFragment::~TFacilityFragment() {
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.Destroy");
    // The slab leaves the lookup maps while it still exists. After that a document's slab is
    // deleted through the document, and one held in `FOwnSlab` is freed with that member.
    if (FObj) TVexaCad::GetInstance().RemoveFromVexaDicts(FObj);
    if (FObj && FOwner && !FOwnSlab) FOwner->DeleteElement(FObj->ID());
}

// Null both without a parent and when the parent is a workspace object of another kind; callers
// test for it.
TFacilityElement* TFacilityFragment::Element() const { return dynamic_cast<TFacilityElement*>(FParentObj); }

// The format needs exactly two `%s`: the fragment's name, then the parent's, which is empty
// without a parent.
std::string TFacilityFragment::ErrorText(const char* format) const {
    return Format(format, FragmentName(), FParentObj ? FParentObj->name() : std::string());
}

// Logs the cause and always throws a new exception with the readable text, which is why
// `CreateSlabObject` needs no return after its handler.
void TFacilityFragment::Fail(const char* source, const char* format, const std::exception& e) const {
    Log::Exception(source, &e);
    throw Exception(ErrorText(format));
}

// ---- attributes -----------------------------------------------------------------------------

std::string TFacilityFragment::FragmentName() const {
    const TQsVariant v = GetValue("attFragmentName");
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

void TFacilityFragment::SetFragmentName(const std::string& value) { SetValue("attFragmentName", value); }

TVector3D TFacilityFragment::Point(const char* attKey) const {
    const TQsVariant v = GetValue(attKey);
    // A missing or empty attribute reads as the zero vector, so the result alone cannot tell an
    // absent point from the origin; `Load` tests the attributes for null first.
    if (!std::holds_alternative<std::string>(v) || std::get<std::string>(v).empty()) return {};
    return StrToVector3D(std::get<std::string>(v));
}

void TFacilityFragment::SetPoint(const char* attKey, const TVector3D& v) { SetValue(attKey, Vector3DToStr(v)); }

TVector3D TFacilityFragment::Origin() const { return Point("anOrigin"); }
TVector3D TFacilityFragment::XVertex() const { return Point("anXVertex"); }
TVector3D TFacilityFragment::YVertex() const { return Point("anYVertex"); }
TVector3D TFacilityFragment::ZVertex() const { return Point("anZVertex"); }
void TFacilityFragment::SetOrigin(const TVector3D& v) { SetPoint("anOrigin", v); }
void TFacilityFragment::SetXVertex(const TVector3D& v) { SetPoint("anXVertex", v); }
void TFacilityFragment::SetYVertex(const TVector3D& v) { SetPoint("anYVertex", v); }
void TFacilityFragment::SetZVertex(const TVector3D& v) { SetPoint("anZVertex", v); }
double TFacilityFragment::Length() const { return Vec3DLength(XVertex() - Origin()); }
double TFacilityFragment::Width() const { return Vec3DLength(YVertex() - Origin()); }
double TFacilityFragment::Height() const { return Vec3DLength(ZVertex() - Origin()); }

// ---- the box --------------------------------------------------------------------------------

std::unique_ptr<TPLSlab> TFacilityFragment::CreateSlabObject() {
    // The slab belongs to the caller and is already linked to this fragment on return.
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.CreateSlabObject");
    try {
        const TVector3D o = Origin();
        auto slab = TPLSlab::Slab(o, Vec3DNormalizeTo3F(XVertex() - o), Vec3DNormalizeTo3F(ZVertex() - o), Length(),
                                  Width(), Height(), true);
        SetElementObject(slab.get(), this);
        return slab;
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.CreateSlabObject",
             "Ошибка. Не удалось создать фигуру объёма отсечения для фрагмента \"%s\" элемента \"%s\"", e);
    }
}

void TFacilityFragment::Load(TPLFile* aFile) {
    // Cleared first, so that each early exit and each failure below leaves the fragment unloaded
    // and the methods that check the flag idle.
    FLoaded = false;
    if (!FParentObj) return;
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.Load(" + (aFile ? aFile->FileName() : std::string()) + ")");
    FOwner = aFile;
    try {
        // One null point out of the four is enough for the fragment to count as having no box; it
        // returns quietly, still unloaded.
        for (const char* key : {"anOrigin", "anXVertex", "anYVertex", "anZVertex"})
            if (QsIsNull(GetValue(key))) return;  // no box
        (void)Origin(), (void)XVertex(), (void)YVertex(), (void)ZVertex();
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.Load", "Ошибка при загрузке из ЦИМ фрагмента \"%s\" элемента \"%s\"", e);
    }
    try {
        std::unique_ptr<TPLSlab> slab = CreateSlabObject();
        // the unregistered slab leaves the maps: the document's element takes its place
        TVexaCad::GetInstance().RemoveFromVexaDicts(slab.get());
        if (FOwner) {
            // Ownership passes to the document. The pointer is then fetched back by id, so `FObj`
            // is the element the document holds, and `FOwnSlab` stays empty to mark that.
            std::unique_ptr<TPLElement> element(slab.release());
            const std::int32_t id = FOwner->RegisterElement(element);
            FObj = dynamic_cast<TPLSlab*>(FOwner->GetElement(id));
            FOwnSlab.reset();
        } else {
            FOwnSlab = std::move(slab);
            FObj = FOwnSlab.get();
        }
        if (!FObj) throw Exception("Объём отсечения не зарегистрирован в документе");
        FObj->SetColorValue(ClipBoxColor);
        FObj->SetAlphaValue(ClipBoxAlpha);
        // The link is made again because the maps were emptied of this slab above.
        SetElementObject(FObj, this);
        SetElementSubType(FObj, cstFragmentVolume);
        // A freshly loaded box starts on the hidden level; `SetInEdit` brings it out.
        SetShowClipVolume(false);
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.Load", "Ошибка при построении геометрии отсечения фрагмента \"%s\" элемента \"%s\"", e);
    }
    TFacilityElement* element = Element();
    // A starting value only: `SetHighlighted(true)` stores the element's current opacity over it
    // before `SetHighlighted(false)` uses it.
    FParentAlpha = element && !element->Subelements().empty() ? element->Subelements().front()->AlphaValue() : 0;
    FLoaded = true;
}

bool TFacilityFragment::LoadedIn(TPLFile* aFile) {
    // Once the fragment is loaded the argument is ignored; passing another document does not move
    // the slab there.
    if (!FLoaded) Load(aFile);
    return FLoaded;
}

void TFacilityFragment::UpdateSlabByGeometry() {
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.UpdateSlabByGeometry");
    try {
        // Without a slab a new one is made and kept here, outside any document. An existing one is
        // changed in place, so pointers to it stay valid.
        if (!FObj) {
            FOwnSlab = CreateSlabObject();
            FObj = FOwnSlab.get();
        }
        const TVector3D o = Origin();
        FObj->SetParams(o, Vec3DNormalizeTo3F(ZVertex() - o), Vec3DNormalizeTo3F(XVertex() - o), Length(), Width(),
                        Length(), Width(), Height(), 0, 0, true);
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.UpdateSlabByGeometry",
             "Ошибка. Не удалось обновить фигуру объёма отсечения фрагмента \"%s\" элемента \"%s\" из атрибутов", e);
    }
}

void TFacilityFragment::UpdateGeometryBySlab() {
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.UpdateGeometryBySlab");
    if (!FObj) return;
    try {
        const TVector3D o = FObj->Origin();
        // The four points are written as one update. Each vertex is the origin plus the unit axis
        // times the edge length: origin (1,0,0), X axis (1,0,0) and length 3 give the X vertex
        // (4,0,0).
        BeginUpdate();
        SetOrigin(o);
        SetXVertex(Vec3DAdd(o, Vec3DScale(Vector3FTo3D(FObj->X_Axe()), FObj->Length())));
        SetYVertex(Vec3DAdd(o, Vec3DScale(Vector3FTo3D(FObj->Y_Axe()), FObj->Width())));
        SetZVertex(Vec3DAdd(o, Vec3DScale(Vector3FTo3D(FObj->Z_Axe()), FObj->Height())));
        EndUpdate();
    } catch (const std::exception& e) {
        AbortUpdate();
        Fail("TFacilityFragment.UpdateGeometryBySlab",
             "Ошибка. Не удалось обновить геометрию для фрагмента \"%s\" элемента \"%s\"", e);
    }
}

void TFacilityFragment::CreateGeometry() {
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.CreateGeometry");
    try {
        TFacilityElement* element = Element();
        if (!element) throw Exception("Фрагмент без элемента");
        // The first box of a fragment is the element's whole box, so the element must have been
        // loaded with its cells. Only the attributes are written here; `FObj` is not touched.
        const TRange3D r = element->Range();
        BeginUpdate();
        SetOrigin({r.Xmin, r.Ymin, r.Zmin});
        SetXVertex({r.Xmax, r.Ymin, r.Zmin});
        SetYVertex({r.Xmin, r.Ymax, r.Zmin});
        SetZVertex({r.Xmin, r.Ymin, r.Zmax});
        EndUpdate();
    } catch (const std::exception& e) {
        AbortUpdate();
        Fail("TFacilityFragment.CreateGeometry",
             "Ошибка. Не удалось создать геометрию для фрагмента \"%s\" элемента \"%s\"", e);
    }
}

bool TFacilityFragment::CheckGeometry() {
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.CheckGeometry");
    TFacilityElement* element = Element();
    if (!element) return false;
    const TCollisionSlab a{XVertex(), YVertex(), ZVertex(), Origin()};
    const TCollisionSlab b = RangeSlab(element->Range());
    try {
        if (SlabsIntersect(a, b)) return true;
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.CheckGeometry",
             "Ошибка проверки геометрии фрагмента \"%s\" на пересечение с элементом \"%s\"", e);
    }
    // Covers one box lying inside the other: a fragment spanning 2..4 on each axis within an
    // element spanning 0..10 passes, whatever the crossing test said. Both directions count, so a
    // fragment larger than its element passes too.
    const TExtent ea = ExtentOf(a), eb = ExtentOf(b);
    return Within(eb, ea) || Within(ea, eb);
}

// ---- selection, focus, highlighting, editing --------------------------------------------------

void TFacilityFragment::Select(bool aSelect) {
    // Works on the parent's list of selected fragments and its opacity; `SetSelected` and
    // `SetFocused` tell the workspace selection about the object.
    TFacilityElement* element = Element();
    if (!element) return;
    auto& selected = element->SelectedFragments();
    if (aSelect) {
        if (!HasGeometry()) return;
        // Only a fully opaque element is dimmed, so an opacity already lowered, by highlighting
        // for instance, is left as it is.
        if (element->Alpha() == 1.0f) element->SetAlpha(WorkspaceParams().ElementsAlpha);
        if (std::find(selected.begin(), selected.end(), this) == selected.end()) selected.push_back(this);
    } else {
        const auto it = std::find(selected.begin(), selected.end(), this);
        // Deselecting a fragment that is not in the list must not reach the opacity reset below.
        if (it == selected.end()) return;
        selected.erase(it);
        // With two fragments selected, dropping one keeps the element dimmed; dropping the second
        // makes it opaque.
        if (selected.empty()) element->SetAlpha(1.0f);
    }
}

void TFacilityFragment::SetSelected(bool Value) {
    if (!FLoaded) return;
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.SetSelected(" + guidText() + ", " + BoolText(Value) + ")");
    Select(Value);
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SelectObject(this, Value);
    TWorkspaceObject::SetSelected(Value);
}

void TFacilityFragment::SetFocused(bool Value) {
    if (!FLoaded) return;
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.SetFocused(" + guidText() + ", " + BoolText(Value) + ")");
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    TCADApplication* app = CADApplication();
    if (Value) {
        Select(true);
        if (selection) {
            selection->SetFocusedObject(this);
            selection->SelectObject(this, true);
            if (FInEdit && FObj) selection->SelectElement(FObj, true);
        }
    } else {
        if (selection && FInEdit && FObj) selection->SelectElement(FObj, false);
        // Focus is cleared only if it is still here, so a late call on the old fragment does not
        // wipe the focus another object has taken.
        if (selection && selection->FocusedObject() == this) selection->SetFocusedObject(nullptr);
        if (app) app->ClearHandles();
    }
    // the base clears the grips: the slab's grips of a box in edit come after it
    TWorkspaceObject::SetFocused(Value);
    if (Value && FInEdit && FObj && app) FObj->GetHandles(app->Handles);
}

void TFacilityFragment::SetHighlighted(bool Value) {
    // a second call with the same value keeps the opacity kept from before
    if (Value == FHighlighted) return;
    TFacilityElement* element = Element();
    if (!element) return;
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    if (Value) {
        // The other fragment is switched off before the opacity is stored. If the element was at
        // 1, that call restores 1 and this fragment stores 1; in the reverse order it would store
        // the dimmed value and the element would stay dimmed afterwards.
        if (auto* other = dynamic_cast<TFacilityFragment*>(element->HighlightedFragment()); other && other != this)
            other->SetHighlighted(false);
        FHighlighted = true;
        element->SetHighlightedFragment(this);
        FParentAlpha = element->Alpha();
        element->SetAlpha(WorkspaceParams().ElementsAlpha);
        // The cells leave the element selection while the fragment is highlighted and are selected
        // again when it ends.
        if (selection)
            for (TKM3TCell* cell : element->Cells()) selection->SelectElement(cell, false);
    } else {
        FHighlighted = false;
        if (element->HighlightedFragment() == this) element->SetHighlightedFragment(nullptr);
        element->SetAlpha(FParentAlpha);
        if (selection)
            for (TKM3TCell* cell : element->Cells()) selection->SelectElement(cell, true);
    }
}

void TFacilityFragment::SetInEdit(bool Value) {
    TFacilityElement* element = Element();
    if (!FObj || !element) return;
    TCADApplication* app = CADApplication();
    if (Value != FInEdit) {
        // Editing one fragment shows or hides the boxes of all fragments of the element.
        if (TQsObjSearchList* fragments = element->Fragments())
            for (TQsObject* o : *fragments)
                if (auto* f = dynamic_cast<TFacilityFragment*>(o)) f->SetShowClipVolume(Value);
        if (Value) {
            // Must follow the loop above, because `SetShowClipVolume` takes each slab, this one
            // included, out of the selection.
            if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SelectElement(FObj, true);
            if (app) FObj->GetHandles(app->Handles);
            element->SetEditingFragment(this);
        } else if (element->EditingFragment() == this) {
            element->SetEditingFragment(nullptr);
        }
        FInEdit = Value;
    } else if (Value && app) {
        // A repeated call with true only collects the grips again.
        FObj->GetHandles(app->Handles);
    }
}

void TFacilityFragment::SetShowClipVolume(bool Value) {
    if (!FObj) return;
    FShowClipVolume = Value;
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SelectElement(FObj, false);
    // A slab held outside a document has no levels; the flag is kept and nothing else changes.
    if (!FOwner) return;
    // both levels are made on first need
    const char* name = Value ? VisibleClipVolumesLevel : HiddenClipVolumesLevel;
    // A negative result means the document has no such level yet.
    int level = FOwner->LevelByName(name);
    if (level < 0) level = FOwner->AddLevel(name);
    if (level >= 0) FObj->SetLevel(static_cast<std::uint16_t>(level));
}

// ---- drawing --------------------------------------------------------------------------------

namespace {

// OpenGL transforms a clip plane by the modelview matrix in force at this call, so the view must
// be set up beforehand. The planes stay on until `ClearClipPlanes`.
void SetClipPlanes(const TFacilityFragment::TClipPlanes& planes) {
    GLApi& gl = CurrentGL();
    for (int k = 0; k < 6; ++k) {
        gl.ClipPlane(GL_CLIP_PLANE0 + k, planes[k].data());
        gl.Enable(GL_CLIP_PLANE0 + k);
    }
}

void ClearClipPlanes() {
    GLApi& gl = CurrentGL();
    for (int k = 0; k < 6; ++k) gl.Disable(GL_CLIP_PLANE0 + k);
}

}  // namespace

void TFacilityFragment::DrawClipped(const TClipPlanes& planes, const std::vector<TPLElement*>& leaves,
                                    const TVector4F& color, const TRenderSettings& rs, TViewOptions& vo,
                                    bool checkVisibility) {
    SetClipPlanes(planes);
    for (TPLElement* sub : leaves) {
        // The leaves belong to the element and are shared by its fragments, so colour and opacity
        // are put back after each draw. They are drawn fully opaque in between, even when the
        // element itself is dimmed.
        const TVector4F kept = sub->ColorValue();
        const float alpha = sub->AlphaValue();
        sub->SetColorValue(color);
        sub->SetAlphaValue(1.0f);
        sub->Draw(rs, vo, false, checkVisibility);
        sub->SetColorValue(kept);
        sub->SetAlphaValue(alpha);
    }
    ClearClipPlanes();
}

void TFacilityFragment::DrawPart(IView* aView, const TVector4F& aColor) {
    TFacilityElement* element = Element();
    TCADApplication* app = CADApplication();
    // Needs a loaded fragment, as unloaded points may read as zero vectors and give planes without
    // a box.
    if (!FLoaded || !element || !aView || !app) return;
    DrawClipped(ClipPlanes(Origin(), XVertex(), YVertex(), ZVertex()), element->Subelements(), aColor,
                app->RenderSettings, aView->ViewOptions());
}

void TFacilityFragment::Draw(IView* aView, const TVector4F& aColor) {
    TFacilityElement* element = Element();
    if (!element) return;
    try {
        // In edit the colour passed in is not used: every fragment of the element is drawn in its
        // own colour, so that neighbouring parts can be told apart.
        if (FInEdit) {
            if (TQsObjSearchList* fragments = element->Fragments())
                for (TQsObject* o : *fragments)
                    if (auto* f = dynamic_cast<TFacilityFragment*>(o)) f->DrawPart(aView, f->FColor);
        } else {
            DrawPart(aView, aColor);
        }
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.Draw", "Ошибка в отрисовке фрагмента \"%s\" элемента \"%s\"", e);
    }
}

void TFacilityFragment::DrawConstruction(IView* aView) {
    TFacilityElement* element = Element();
    TCADApplication* app = CADApplication();
    if (!FLoaded || !element || !aView || !app) return;
    try {
        // Clips in the same way as `DrawClipped`, but leaves the colour and opacity of the leaves
        // alone.
        SetClipPlanes(ClipPlanes(Origin(), XVertex(), YVertex(), ZVertex()));
        for (TPLElement* sub : element->Subelements())
            sub->DrawConstruction(app->RenderSettings, aView->ViewOptions(), true, false);
        ClearClipPlanes();
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.DrawConstruction", "Ошибка в отрисовке фрагмента \"%s\" элемента \"%s\"", e);
    }
}

// ---- the information system -------------------------------------------------------------------

void TFacilityFragment::DeleteFromQS() {
    // The message goes out first, while the fragment is still in its parent's collection, so that
    // holders of the pointer, such as the workspace selection, can let go of it.
    MessageBus().Send<TWorkspaceObject>(*this);
    if (FParentObj) {
        if (TQsObjCollectionObjects* fragments = FParentObj->GetObjectsCollection("anFacilityFragments"))
            fragments->RemoveCollectionItem(this);
        // For a facility element this also refreshes its fragment search list, so the removal
        // shows there too.
        FParentObj->QsRefresh();
    }
}

void TFacilityFragment::GetPhantoms(std::vector<TQsObject*>& aList) {
    TTraceRec trace = Log::TraceMethod("TFacilityFragment.GetPhantoms");
    // Emptied first, so a failed search leaves the caller with no phantoms from an earlier call.
    aList.clear();
    try {
        aList = FindLinkedPhantoms(guidText());
    } catch (const std::exception& e) {
        Fail("TFacilityFragment.GetPhantoms", "Ошибка. Не удалось загрузить фантомы фрагмента \"%s\" элемента \"%s\"",
             e);
    }
}

void TFacilityFragment::LinkedPhantomsAdd(TQsObject* aPhantom) {
    // The phantoms are not owned here; a pointer is kept once however often it is added.
    if (std::find(FLinkedPhantoms.begin(), FLinkedPhantoms.end(), aPhantom) == FLinkedPhantoms.end())
        FLinkedPhantoms.push_back(aPhantom);
}

void TFacilityFragment::LinkedPhantomsRemove(TQsObject* aPhantom) {
    FLinkedPhantoms.erase(std::remove(FLinkedPhantoms.begin(), FLinkedPhantoms.end(), aPhantom), FLinkedPhantoms.end());
}

}  // namespace cvp
