/*
 * Keeps cylinder and bar phantoms in step between their stored attributes and the solids drawn for
 * them. Load goes from attributes to drawing: it builds the body, and a cap for a phantom closed
 * at one end, and LoadCommon registers them with a label and links the phantom to its facility
 * elements. UpdateGeometry goes the other way after the body was changed in the drawing: it reads
 * the body, moves the cap, writes points, volume and contamination as one update and then sends a
 * message. PhantomMath does the sums in millimetres and returns cubic metres or square
 * centimetres.
 */
#include "workspace/uPhantom.h"

#include "engine/annotation/PLText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLSlab.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "platform/Format.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvConstants.h"
#include "workspace/uCvUtils.h"
#include "workspace/uCvWorkspace.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uFacilityElement.h"
#include "workspace/uFacilityFragment.h"
#include "workspace/uSearchStrings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace cvp {

namespace {

// The unit vector in single precision; zero for a vector of no length.
TVector3F UnitF(const TVector3D& v) {
    // Written as a negated comparison so that a length that is not a number also gives the zero
    // vector.
    if (!(Len(v) > LengthTolerance)) return {0, 0, 0};
    return Vec3DNormalizeTo3F(v);
}

// The document's element for a registered one, on the level (made when missing).
template <class T>
T* RegisterIn(TPLFile& doc, std::unique_ptr<T> element, const char* level) {
    // The document takes the element through a base-class pointer. What the function returns is
    // the document's element, which the caller must not delete itself.
    std::unique_ptr<TPLElement> e(element.release());
    const std::int32_t id = doc.RegisterElement(e);
    auto* registered = dynamic_cast<T*>(doc.GetElement(id));
    // Both Load methods catch this and log it, so the phantom simply stays not loaded.
    if (!registered) throw Exception("Элемент фантома не зарегистрирован в документе");
    int number = doc.LevelByName(level);
    if (number < 0) number = doc.AddLevel(level);
    // A negative number must not reach the cast: -1 would become level 65535.
    if (number >= 0) registered->SetLevel(static_cast<std::uint16_t>(number));
    return registered;
}

void DeleteFrom(TPLFile* doc, TPLElement* element) {
    if (!element) return;
    TVexaCad::GetInstance().RemoveFromVexaDicts(element);
    // The ID alone is not enough, as it could by now lead to another element; the pointer is
    // compared before the deletion.
    if (doc && doc->GetElement(element->ID()) == element) doc->DeleteElement(element->ID());
}

bool LevelShown(TPLFile* doc, const TPLElement* element) {
    if (!doc || !element) return false;
    auto& levels = doc->LevelsInfo().Levels;
    const std::size_t level = element->Level();
    // A level number beyond the table counts as hidden.
    return level < levels.size() && levels[level].GlobalDisplay;
}

}  // namespace

// ---- phantoms ---------------------------------------------------------------------------------

const std::vector<std::string>& PhantomRequiredObjects() {
    // WallKind asks for three of these phantom types by key and treats the other two alike;
    // UpdateContamination asks for the deep contamination type.
    static const std::vector<std::string> keys = {"phantomFullBodied", "phantomHollow11", "phantomHollow00",
                                                  "phantomHollow01",   "phantomHollow10", "ContaminationTypeDeep"};
    return keys;
}

void RegisterPhantomClasses() {
    // Both classes stand for the same "phantom" objects, and the filled attribute decides between
    // them: a start point makes a cylinder, a vertex makes a bar. An object of neither class is
    // later reported as Other by TOstrandPhantomValues::Kind.
    Ostrand().RegisterCustomQsObjectClass(
        TQsObjectClass::Of<TCylinderPhantom>(), "phantom",
        {{QsConditionType::Attribute, QsOperator::NotNull, TQsVariant(), "phantomStartPointCoordinates"}}, {});
    Ostrand().RegisterCustomQsObjectClass(
        TQsObjectClass::Of<TBarPhantom>(), "phantom",
        {{QsConditionType::Attribute, QsOperator::NotNull, TQsVariant(), "phantomVertexCoordinates"}}, {});
}

bool TPhantom::SolidType(const std::string& typeText) {
    // This goes by the type's text, while WallKind goes by the data scheme's objects. Drawing
    // depends on the first and the volume on the second, so a new phantom type has to be added to
    // both.
    return typeText == PhantomForms[0] || typeText == PhantomForms[1];
}

TPhantom::TCapPlace TPhantom::CapPlace(const std::string& typeText) {
    // The two texts exclude each other, so there is one cap at most, and for other types FCap
    // stays null.
    if (typeText == PhantomForms[4]) return TCapPlace::End;    // with a cover
    if (typeText == PhantomForms[3]) return TCapPlace::Start;  // with a bottom
    return TCapPlace::None;
}

TPhantom::TPhantom(const TQsObjectArgs& args) : TWorkspaceObject(args) { FLoaded = false; }

TPhantom::~TPhantom() {
    // the drawing elements stay in their document, but no longer name this object
    TVexaCad::ForgetObject(this, {FObj, FCap});
}

void TPhantom::Fail(const char* source, const char* format, const std::exception& e) const {
    // The cause goes to the log only; the exception thrown carries the readable text. The format
    // must have exactly one %s, for the phantom's name.
    Log::Exception(source, &e);
    throw Exception(Format(format, name()));
}

TVector3D TPhantom::Vector(const char* attKey) const {
    const TQsVariant v = GetValue(attKey);
    // A missing, empty or non-text value reads as the zero vector, so callers cannot tell it from
    // a point at the origin.
    if (!std::holds_alternative<std::string>(v) || std::get<std::string>(v).empty()) return {};
    return StrToVector3D(std::get<std::string>(v));
}

void TPhantom::SetVector(const char* attKey, const TVector3D& v) { WriteValue(attKey, Vector3DToStr(v)); }

double TPhantom::WallThickness() const {
    double t = 0;
    // Without a thickness a hollow phantom gets volume 0, because the cavity is then as large as
    // the body.
    return QsVariantNumber(GetValue("phantomWallThickness"), t) ? t : 0;
}

PhantomMath::TWallKind TPhantom::WallKind() {
    using PhantomMath::TWallKind;
    TQsObject* type = GetQsObjectLink("phantomType");
    if (IsDataSchemeObject(type, "phantomFullBodied")) return TWallKind::FullBodied;
    if (IsDataSchemeObject(type, "phantomHollow11")) return TWallKind::Hollow11;
    if (IsDataSchemeObject(type, "phantomHollow00")) return TWallKind::Hollow00;
    // What matches none of the three counts as closed at one end. Which end it is does not matter
    // for the volume; CapPlace decides it for the drawing.
    return TWallKind::OneCap;
}

std::string TPhantom::Form() {
    TTraceRec trace = Log::TraceMethod("TPhantom.GetForm");
    TQsObject* shape = GetQsObjectLink("phantomShape");
    return shape ? shape->name() : std::string();
}

std::string TPhantom::PhantomType() {
    // The text "Null" marks a type not read yet. Once read, the name is kept, and a later change
    // of the link is not seen here, whereas WallKind reads the link at each call.
    if (FPhantomType == "Null") {
        TQsObject* type = GetQsObjectLink("phantomType");
        FPhantomType = type ? type->name() : std::string();
    }
    return FPhantomType;
}

double TPhantom::Volume() const {
    double v = 0;
    return QsVariantNumber(GetValue("anPhantomVolume"), v) ? v : 0;
}

void TPhantom::SetVolume(double value) { WriteValue("anPhantomVolume", value); }

const std::vector<TPLElement*>& TPhantom::LinkedSubelements() {
    TTraceRec trace = Log::TraceMethod("TPhantom.GetLinkedSubelements");
    // The optional tells "not collected yet" from "collected and empty", so the collection is
    // walked once. The pointers belong to the facility elements and are good only while those keep
    // their subelements.
    if (!FLinkedSubelements) {
        FLinkedSubelements.emplace();
        if (TQsObjCollectionObjects* items = GetObjectsCollection("LinkedElements"))
            for (TQsObject* item : *items)
                if (auto* element = dynamic_cast<TFacilityElement*>(item->GetQsObjectLink("anFacilityElement")))
                    for (TPLElement* sub : element->Subelements()) FLinkedSubelements->push_back(sub);
    }
    return *FLinkedSubelements;
}

bool TPhantom::Loaded(TPLFile* aOwner) {
    // Load logs its exceptions instead of passing them on, so FLoaded is the only sign of success.
    Load(aOwner);
    return FLoaded;
}

void TPhantom::Select(bool aSelect) {
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SelectElement(FObj, aSelect);
}

void TPhantom::SetSelected(bool Value) { SetSelectedShownBy("TPhantom", Value); }

void TPhantom::SetFocused(bool Value) { SetFocusedShownBy("TPhantom", FObj, Value); }

void TPhantom::RemoveFromFile() {
    TTraceRec trace = Log::TraceMethod("TPhantom.RemoveFromFile(" + name() + ")");
    // Only the drawing goes. The links to facility elements, here and on their side, are kept for
    // the next Load.
    DeleteFrom(FOwner, FObj);
    FObj = nullptr;
    DeleteFrom(FOwner, FTextObj);
    FTextObj = nullptr;
    DeleteFrom(FOwner, FCap);
    FCap = nullptr;
    FLoaded = false;
}

void TPhantom::Draw(IView* aView, const TVector4F& aColor) {
    DrawElementInColor(aView, FObj, aColor);
    DrawCap(aView, aColor);
}

void TPhantom::DrawCap(IView* aView, const TVector4F& aColor) {
    if (FCap) DrawElementInColor(aView, FCap, aColor);
}

void TPhantom::FitCallout(IView* aView) {
    ISnapView* sv = SnapViewOf(aView);
    TCADApplication* app = CADApplication();
    // The level is checked because the label is drawn directly here, so a hidden level has to be
    // respected by hand.
    if (!FLoaded || !FTextObj || !FObj || !sv || !app || !LevelShown(FOwner, FTextObj)) return;
    const TVector3D v = sv->ViewVector();
    const TRange3D& r = FObj->Range();
    const TVector3D lo{r.Xmin, r.Ymin, r.Zmin}, hi{r.Xmax, r.Ymax, r.Zmax};
    const TVector3D c = Vec3DScale(Vec3DAdd(lo, hi), 0.5);
    // Half the diagonal of the bounding box plus 10, measured from its centre along the view
    // vector, puts the label outside the body. A box of 300 x 400 x 1200 has the diagonal 1300, so
    // the label stands 660 from the centre.
    const double d = Len(hi - lo) / 2 + 10;
    const TVector3D at = Vec3DAdd(c, Vec3DScale(v, d));
    std::shared_ptr<TTxtStyle> style = FTextObj->TextStyle();
    if (!style) return;
    TFontSettings fs = style->Settings();
    fs.Alignment = TAlignment::CenterCenter;
    fs.SymbolHeight = 80;
    fs.SymbolWidth = 60;
    style->SetSettings(fs);
    // Text, place and axes are set at each drawing, so the label follows the view, the body and a
    // changed name.
    FTextObj->SetData(name(), style, at, Vec3DNormalizeTo3F(v), Vec3DNormalizeTo3F(sv->ViewXVector()), TFillType(1), 0,
                      0, 0);
    FTextObj->SetColorValue(PointLabelColor);
    FTextObj->Draw(app->RenderSettings, aView->ViewOptions(), false, true);
}

void TPhantom::LoadCommon(TPLFile* aOwner, std::unique_ptr<TP3DElement> body, std::unique_ptr<TP3DElement> cap) {
    FOwner = aOwner;
    // Checked before anything is registered, so a missing document leaves no half-made drawing.
    if (!FOwner) throw Exception("Нет документа для фантома");
    FTextObj =
        RegisterIn(*FOwner, TPLText::Create1(name(), "Arial", &FOwner->StylesManager(), {0, 0, 0}), PhantomLabelsLevel);
    FObj = RegisterIn(*FOwner, std::move(body), PhantomsLevel);
    FObj->SetColorValue(PhantomColor);
    FObj->SetAlphaValue(PhantomBodyAlpha);
    // The body and the cap both lead back to this phantom; the subtype tells which of the two an
    // element is.
    SetElementObject(FObj, this);
    SetElementSubType(FObj, cstPhantom);
    if (cap) {
        FCap = RegisterIn(*FOwner, std::move(cap), PhantomsLevel);
        // The cap is opaque, while the body has its own alpha value.
        FCap->SetAlphaValue(1.0f);
        FCap->SetColorValue(PhantomColor);
        SetElementObject(FCap, this);
        SetElementSubType(FCap, cstPhantomCap);
    }
    if (TQsObjCollectionLinks* links = GetLinksCollection("elementsOrFragmentsOIAE"))
        for (TQsObject* o : *links) {
            // Load can run again after RemoveFromFile with the list still filled, so an object
            // already in it is not added twice.
            if (std::find(FLinkedElements.begin(), FLinkedElements.end(), o) == FLinkedElements.end())
                FLinkedElements.push_back(o);
            // The link is kept on both sides. Objects that are neither element nor fragment stay
            // in the list but get no reference back.
            if (auto* element = dynamic_cast<TFacilityElement*>(o))
                element->LinkedPhantomsAdd(this);
            else if (auto* fragment = dynamic_cast<TFacilityFragment*>(o))
                fragment->LinkedPhantomsAdd(this);
        }
}

void TPhantom::LinkedElementsAdd(TQsObject* aElementFragment) {
    if (!aElementFragment) return;
    // Three places are kept in step here: the stored collection, FLinkedElements and the phantom
    // list of the element or fragment. LinkedElementsRemove has to undo the same three.
    if (TQsObjCollectionLinks* links = GetLinksCollection("elementsOrFragmentsOIAE")) links->AddItem(aElementFragment);
    if (std::find(FLinkedElements.begin(), FLinkedElements.end(), aElementFragment) == FLinkedElements.end())
        FLinkedElements.push_back(aElementFragment);
    if (auto* element = dynamic_cast<TFacilityElement*>(aElementFragment))
        element->LinkedPhantomsAdd(this);
    else if (auto* fragment = dynamic_cast<TFacilityFragment*>(aElementFragment))
        fragment->LinkedPhantomsAdd(this);
    // Sent last, so that receivers find the links complete.
    MessageBus().Send<TPhantom>(*this);
}

void TPhantom::LinkedElementsRemove(TQsObject* aElementFragment) {
    if (aElementFragment) {
        if (TQsObjCollectionLinks* links = GetLinksCollection("elementsOrFragmentsOIAE"))
            if (links->Contains(aElementFragment)) links->RemoveCollectionItem(aElementFragment);
        FLinkedElements.erase(std::remove(FLinkedElements.begin(), FLinkedElements.end(), aElementFragment),
                              FLinkedElements.end());
        if (auto* element = dynamic_cast<TFacilityElement*>(aElementFragment))
            element->LinkedPhantomsRemove(this);
        else if (auto* fragment = dynamic_cast<TFacilityFragment*>(aElementFragment))
            fragment->LinkedPhantomsRemove(this);
        return;
    }
    // Null means the whole room: the phantom is dropped from the lists of the elements and
    // fragments of the current room, while the stored collection and FLinkedElements stay
    // untouched.
    TCvWorkspace* ws = CurrentWorkspace();
    TCustomRoom* room = ws ? ws->Room() : nullptr;
    if (!room || !room->Elements()) return;
    for (TQsObject* o : *room->Elements()) {
        if (auto* element = dynamic_cast<TFacilityElement*>(o))
            element->LinkedPhantomsRemove(this);
        else if (auto* fragment = dynamic_cast<TFacilityFragment*>(o))
            fragment->LinkedPhantomsRemove(this);
    }
}

void TPhantom::UpdateContamination(double area) {
    TQsObject* contamination = GetQsObjectLink("anContaminationPhantom");
    // The area arrives in square centimetres, already rounded, and is stored only when the linked
    // answer is named "Да".
    if (contamination && contamination->name() == "Да") WriteValue("anContaminationArea", area);
    TQsObject* kind = GetQsObjectLink("anContaminationType");
    // The depth is the phantom's height to one decimal, so 12.25 is stored as 12.3. GetHeight
    // reads the stored points, so UpdateGeometry writes those before it calls this.
    if (IsDataSchemeObject(kind, "ContaminationTypeDeep"))
        WriteValue("ProbePollutionDepth", PhantomMath::RoundTo(GetHeight(), 1));
}

// ---- cylinders --------------------------------------------------------------------------------

TCylinderPhantom::TCylinderPhantom(const TQsObjectArgs& args) : TPhantom(args) { FLoaded = false; }

TVector3D TCylinderPhantom::StartPoint() const { return Vector("phantomStartPointCoordinates"); }
TVector3D TCylinderPhantom::EndPoint() const { return Vector("phantomEndPointCoordinates"); }
void TCylinderPhantom::SetStartPoint(const TVector3D& v) { SetVector("phantomStartPointCoordinates", v); }
void TCylinderPhantom::SetEndPoint(const TVector3D& v) { SetVector("phantomEndPointCoordinates", v); }

double TCylinderPhantom::Radius() const {
    double r = 0;
    return QsVariantNumber(GetValue("phantomRadius"), r) ? r : 0;
}

void TCylinderPhantom::SetRadius(double v) { WriteValue("phantomRadius", v); }
TPLConicElement* TCylinderPhantom::Element() const { return dynamic_cast<TPLConicElement*>(FObj); }

TVector4F TCylinderPhantom::Color() const { return FObj ? FObj->ColorValue() : TVector4F{}; }
void TCylinderPhantom::SetColor(const TVector4F& v) {
    // Colour and alpha are set on the drawing alone and not stored; the next Load starts from
    // PhantomColor again.
    if (FObj) FObj->SetColorValue(v);
    if (FCap) FCap->SetColorValue(v);
}
float TCylinderPhantom::Alpha() const { return FObj ? FObj->AlphaValue() : 0; }
void TCylinderPhantom::SetAlpha(float v) {
    if (FObj) FObj->SetAlphaValue(v);
    if (FCap) FCap->SetAlphaValue(v);
}

double TCylinderPhantom::BaseArea() const { return PhantomMath::CylinderBaseArea(Radius()); }
double TCylinderPhantom::GetHeight() { return Len(EndPoint() - StartPoint()); }

void TCylinderPhantom::SetHeight(double Value) {
    TPLConicElement* body = Element();
    if (!body) return;
    // The body is changed first and its end point read back, so the stored axis agrees with the
    // drawing. Without a drawn body nothing is stored. Cap and volume follow with UpdateGeometry.
    body->SetHeight(Value);
    SetEndPoint(body->PointEnd());
}

double TCylinderPhantom::CalculatePhantomVolume() {
    return PhantomMath::CylinderVolume(WallKind(), Radius(), GetHeight(), WallThickness());
}

void TCylinderPhantom::Frame(const TVector3D& axis, TVector3F& z, TVector3F& x) {
    TVector3D X, Y, Z;
    // Turns the world frame until its Z axis lies along the given axis. Only Z and X are handed
    // back, as SetParams takes these two; Load and UpdateGeometry share the method so that body
    // and cap get matching frames.
    ReorientFrame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, axis, 2, X, Y, Z);
    z = {static_cast<float>(Z.x), static_cast<float>(Z.y), static_cast<float>(Z.z)};
    x = {static_cast<float>(X.x), static_cast<float>(X.y), static_cast<float>(X.z)};
}

void TCylinderPhantom::Load(TPLFile* aOwner) {
    TTraceRec trace = Log::TraceMethod("TCylinderPhantom.Load(" + name() + ")");
    FLoaded = false;
    try {
        // These sizes are only a start; SetParams below replaces them.
        auto body = TPLConicElement::Cylinder({0, 0, 0}, {10, 0, 0}, 5, true);
        const TVector3D p = StartPoint(), q = EndPoint();
        // drawn one unit wider than stored, so that it covers the element it lies on
        const double R = Radius() + 1;
        if (R == 0) return;
        TVector3F z, x;
        Frame(q - p, z, x);
        const std::string type = PhantomType();
        // The same radius at both ends makes the conic element a cylinder.
        body->SetParams(p, z, x, R, R, Len(q - p), 0, 0, 0, 0, SolidType(type));
        std::unique_ptr<TPLConicElement> cap;
        if (const TCapPlace place = CapPlace(type); place != TCapPlace::None) {
            cap = TPLConicElement::Cylinder({0, 0, 0}, {10, 0, 0}, 5, true);
            // Height 0 makes the cap a flat disc at one end of the axis, and it is closed whatever
            // the body's type.
            cap->SetParams(place == TCapPlace::End ? q : p, z, x, R, R, 0, 0, 0, 0, 0, true);
        }
        LoadCommon(aOwner, std::move(body), std::move(cap));
        FLoaded = true;
    } catch (const std::exception& e) {
        Log::Exception("TCylinderPhantom.Load", &e);
    }
}

void TCylinderPhantom::UpdateGeometry() {
    TTraceRec trace = Log::TraceMethod("TCylinderPhantom.UpdateGeometry");
    TPLConicElement* body = Element();
    if (!body) return;
    // Takes back the unit that Load added: a stored radius of 50 is drawn as 51 and must be saved
    // as 50. Without this the phantom would grow with each edit.
    const double R = body->Radius1(), r = R - 1;
    const TVector3D p = body->PointStart(), q = body->PointEnd();
    TVector3F z, x;
    Frame(q - p, z, x);
    // The cap comes before the update is opened, so if it fails nothing has been written yet.
    if (auto* cap = dynamic_cast<TPLConicElement*>(FCap)) try {
            cap->SetParams(CapPlace(PhantomType()) == TCapPlace::End ? q : p, z, x, R, R, 0, 0, 0, 0, 0, true);
            cap->SetAlphaValue(1.0f);
        } catch (const std::exception& e) {
            Fail("TCylinderPhantom.UpdateGeometry", "Ошибка. Не удалось обновить отображение фантома \"%s\"", e);
        }
    try {
        BeginUpdate();
        // The order matters: volume and base area read the radius and the points back from the
        // attributes, so these are written first.
        SetRadius(r);
        SetStartPoint(p);
        SetEndPoint(q);
        SetVolume(CalculatePhantomVolume());
        UpdateContamination(BaseArea());
        EndUpdate();
        // Sent after the update is closed, so receivers see the new points together with the new
        // volume.
        MessageBus().Send<TCylinderPhantom>(*this);
    } catch (const std::exception& e) {
        AbortUpdate();
        Fail("TCylinderPhantom.UpdateGeometry", "Ошибка. Не удалось обновить геометрию для фантома \"%s\"", e);
    }
}

// ---- bars -------------------------------------------------------------------------------------

TBarPhantom::TBarPhantom(const TQsObjectArgs& args) : TPhantom(args) { FLoaded = false; }

TVector3D TBarPhantom::Origin() const { return Vector("phantomVertexCoordinates"); }
TVector3D TBarPhantom::XVertex() const { return Vector("phantomXCoordinateFromVertex"); }
TVector3D TBarPhantom::YVertex() const { return Vector("phantomYCoordinateFromVertex"); }
TVector3D TBarPhantom::ZVertex() const { return Vector("phantomZCoordinateFromVertex"); }
void TBarPhantom::SetOrigin(const TVector3D& v) { SetVector("phantomVertexCoordinates", v); }
void TBarPhantom::SetXVertex(const TVector3D& v) { SetVector("phantomXCoordinateFromVertex", v); }
void TBarPhantom::SetYVertex(const TVector3D& v) { SetVector("phantomYCoordinateFromVertex", v); }
void TBarPhantom::SetZVertex(const TVector3D& v) { SetVector("phantomZCoordinateFromVertex", v); }
// The vertices are absolute points and not edge vectors, hence the subtraction: origin (100, 0, 0)
// and X vertex (400, 0, 0) give the length 300.
double TBarPhantom::Length() const { return Len(XVertex() - Origin()); }
double TBarPhantom::Width() const { return Len(YVertex() - Origin()); }
double TBarPhantom::GetHeight() { return Len(ZVertex() - Origin()); }
TPLSlab* TBarPhantom::Element() const { return dynamic_cast<TPLSlab*>(FObj); }

void TBarPhantom::SetLength(double v) {
    // The three size setters work alike: the slab is resized, then its vertex is stored at that
    // distance from the origin along the slab's axis. With origin (100, 0, 0), axis (1, 0, 0) and
    // length 250 the X vertex is (350, 0, 0). Nothing happens while the bar is not drawn, and the
    // volume waits for UpdateGeometry.
    if (TPLSlab* slab = Element()) {
        slab->SetLength(v);
        SetXVertex(Vec3DAdd(Origin(), Vec3DScale(Vector3FTo3D(slab->X_Axe()), v)));
    }
}
void TBarPhantom::SetWidth(double v) {
    if (TPLSlab* slab = Element()) {
        slab->SetWidth(v);
        SetYVertex(Vec3DAdd(Origin(), Vec3DScale(Vector3FTo3D(slab->Y_Axe()), v)));
    }
}
void TBarPhantom::SetHeight(double Value) {
    if (TPLSlab* slab = Element()) {
        slab->SetHeight(Value);
        SetZVertex(Vec3DAdd(Origin(), Vec3DScale(Vector3FTo3D(slab->Z_Axe()), Value)));
    }
}

double TBarPhantom::LargestFaceArea() const {
    const TVector3D o = Origin();
    // The height is worked out here because GetHeight is not const and cannot be called from this
    // method.
    return PhantomMath::BarLargestFaceArea(Length(), Width(), Len(ZVertex() - o));
}

double TBarPhantom::CalculatePhantomVolume() {
    return PhantomMath::BarVolume(WallKind(), Length(), Width(), GetHeight(), WallThickness());
}

void TBarPhantom::Load(TPLFile* aOwner) {
    TTraceRec trace = Log::TraceMethod("TBarPhantom.Load(" + name() + ")");
    FLoaded = false;
    try {
        const TVector3D O = Origin(), Z = ZVertex(), X = XVertex();
        // X and Z fix the orientation. The Y vertex contributes only its distance, as the width,
        // and its direction is not used.
        const TVector3F x = UnitF(X - O), z = UnitF(Z - O);
        const std::string type = PhantomType();
        // The bar is drawn at its stored size, without the extra unit of the cylinder, so
        // UpdateGeometry takes its sizes unchanged.
        auto body = TPLSlab::Slab(O, x, z, Length(), Width(), GetHeight(), SolidType(type));
        std::unique_ptr<TPLSlab> cap;
        if (const TCapPlace place = CapPlace(type); place != TCapPlace::None)
            cap = TPLSlab::Slab(place == TCapPlace::End ? Z : O, x, z, Length(), Width(), 0, true);
        LoadCommon(aOwner, std::move(body), std::move(cap));
        FLoaded = true;
    } catch (const std::exception& e) {
        Log::Exception("TBarPhantom.Load", &e);
    }
}

void TBarPhantom::UpdateGeometry() {
    TTraceRec trace = Log::TraceMethod("TBarPhantom.UpdateGeometry");
    TPLSlab* slab = Element();
    if (!slab) return;
    try {
        const TVector3D O = slab->Origin();
        const TVector3D X = Vector3FTo3D(slab->X_Axe()), Y = Vector3FTo3D(slab->Y_Axe()),
                        Z = Vector3FTo3D(slab->Z_Axe());
        const double L = slab->Length(), W = slab->Width(), H = slab->Height();
        // The middle of nothing is needed here: the Z vertex is the origin moved by the height,
        // and it also carries the cap of a phantom with a cover.
        const TVector3D top = Vec3DAdd(O, Vec3DScale(Z, H));
        if (auto* cap = dynamic_cast<TPLSlab*>(FCap)) {
            // SetParams takes the Z axis before the X axis, the reverse of TPLSlab::Slab in Load.
            // The sizes are given twice, for both faces, and the height is 0.
            cap->SetParams(CapPlace(PhantomType()) == TCapPlace::End ? top : O, slab->Z_Axe(), slab->X_Axe(), L, W, L,
                           W, 0, 0, 0, true);
            cap->SetAlphaValue(1.0f);
            cap->SetColorValue(PhantomColor);
        }
        BeginUpdate();
        // The four points come before the volume and the contamination, because both are worked
        // out from the stored points and not from the slab.
        SetOrigin(O);
        SetXVertex(Vec3DAdd(O, Vec3DScale(X, L)));
        SetYVertex(Vec3DAdd(O, Vec3DScale(Y, W)));
        SetZVertex(top);
        SetVolume(CalculatePhantomVolume());
        UpdateContamination(LargestFaceArea());
        EndUpdate();
        MessageBus().Send<TBarPhantom>(*this);
    } catch (const std::exception& e) {
        AbortUpdate();
        Fail("TBarPhantom.UpdateGeometry", "Ошибка. Не удалось обновить геометрию для фантома \"%s\"", e);
    }
}

// ---- the check's reader -------------------------------------------------------------------------

TPhantomKind TOstrandPhantomValues::Kind(TQsObject* phantom) {
    // The answer rests on the class the object was created with, as set up by
    // RegisterPhantomClasses.
    if (dynamic_cast<TCylinderPhantom*>(phantom)) return TPhantomKind::Cylinder;
    if (dynamic_cast<TBarPhantom*>(phantom)) return TPhantomKind::Bar;
    return TPhantomKind::Other;
}

std::string TOstrandPhantomValues::Name(TQsObject* phantom) { return phantom->name(); }

std::optional<std::string> TOstrandPhantomValues::Text(TQsObject* phantom, const char* attKey) {
    const TQsVariant v = phantom->GetValue(attKey);
    // No value is kept apart from an empty text.
    if (QsIsNull(v)) return std::nullopt;
    if (std::holds_alternative<double>(v)) {
        char buf[64];
        // to_chars writes the shortest digits that read back to the same number, with a point in
        // any locale; the point is then replaced by the process's separator.
        const auto res = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
        std::string text(buf, res.ptr);
        std::replace(text.begin(), text.end(), '.', FormatSettings().DecimalSeparator);
        return text;
    }
    return QsVariantToText(v);
}

TQsObject* TOstrandPhantomValues::Link(TQsObject* phantom, const char* attKey) {
    return phantom->GetQsObjectLink(attKey);
}

bool TOstrandPhantomValues::IsObject(TQsObject* obj, const char* objectKey) {
    return IsDataSchemeObject(obj, objectKey);
}

std::string TOstrandPhantomValues::AttributeName(const char* attKey) {
    TQsAtt* att = Ostrand().GetAtt(attKey);
    // An attribute that is not found is named by its key, so a message about it still says which
    // one is meant.
    return att ? att->name() : std::string(attKey);
}

double PhantomMath::RoundTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Halves go away from zero: 12.25 to one decimal becomes 122.5, then 123, then 12.3, and
    // -12.25 gives -12.3.
    return std::trunc(x * scale + (x >= 0 ? 0.5 : -0.5)) / scale;
}

double PhantomMath::CylinderVolume(TWallKind kind, double r, double h, double t) {
    // Here inner is the area of the cavity's cross-section, not a volume. The wall must not be
    // thicker than the radius, as the square would grow again beyond it.
    const double pi = std::numbers::pi, outer = pi * r * r * h, inner = pi * (r - t) * (r - t);
    double mm3 = outer;
    switch (kind) {
        case TWallKind::FullBodied: break;
        // The cavity is taken out over the full height and a disc of wall thickness is put back
        // per closed end. With r = 100, h = 1000 and t = 10 the results are 0.006478 for two
        // closed ends, 0.005969 for none and 0.006223 for one.
        case TWallKind::Hollow11: mm3 = outer - inner * h + 2 * inner * t; break;
        case TWallKind::Hollow00: mm3 = outer - inner * h; break;
        case TWallKind::OneCap: mm3 = outer - inner * h + inner * t; break;
    }
    // From cubic millimetres to cubic metres; six decimals keep it to one cubic centimetre.
    return RoundTo(mm3 / 1e9, 6);
}

double PhantomMath::BarVolume(TWallKind kind, double L, double W, double H, double t) {
    const double outer = L * W * H;
    double mm3 = outer;
    switch (kind) {
        case TWallKind::FullBodied: break;
        // Length and width lose two walls each, the height one wall per closed end. For 200 x 100
        // x 1000 with t = 10 this gives 0.005888 with both ends closed, 0.0056 with none and
        // 0.005744 with one.
        case TWallKind::Hollow11: mm3 = outer - (L - 2 * t) * (W - 2 * t) * (H - 2 * t); break;
        case TWallKind::Hollow00: mm3 = outer - (L - 2 * t) * (W - 2 * t) * H; break;
        case TWallKind::OneCap: mm3 = outer - (L - 2 * t) * (W - 2 * t) * (H - t); break;
    }
    return RoundTo(mm3 / 1e9, 6);
}

// Dividing by 100 turns square millimetres into square centimetres: a radius of 100 gives 314.16.
double PhantomMath::CylinderBaseArea(double r) { return RoundTo(std::numbers::pi * r * r / 100, 2); }

double PhantomMath::BarLargestFaceArea(double L, double W, double H) {
    double a;
    // The largest face leaves out the shortest side, and each branch drops one: L, then H, then W.
    // For L = 200, W = 300, H = 1000 the first branch gives 300000, returned as 3000 square
    // centimetres. Equal sides may take either branch with the same result.
    if (H >= L && W >= L)
        a = H * W;
    else if (L >= H && W >= H)
        a = L * W;
    else
        a = L * H;
    return RoundTo(a / 100, 2);
}

}  // namespace cvp
