#pragma once
// Phantoms: measurement bodies of the radiation inspection laid over facility elements or
// fragments, kept below the project's radiation-situation object (data-scheme class "phantom").
// `TPhantom` holds what every phantom has: the elements and fragments it covers, the drawing
// elements that show it (body, optional cap, name label), its type and shape, its volume, and its
// selection and focus through the workspace selection. `TCylinderPhantom` (start and end point,
// radius; a cone element) and `TBarPhantom` (an origin vertex and the three vertices at the ends of
// its edges; a slab) supply the height, the volume and the write-back of the body's geometry.
// `RegisterPhantomClasses` makes the client create a cylinder for a phantom with a start point and
// a bar for one with an origin vertex.
//
// Bus messages, each carrying the phantom: `TPhantom` after `LinkedElementsAdd`,
// `TCylinderPhantom` or `TBarPhantom` after `UpdateGeometry`.
//
// The geometry check of the phantoms' values is `TPhantomGeometryErrors` (uPhantomGeometryErrors.h);
// `TOstrandPhantomValues` is its reader over the information-system client.
#include "engine/foundation/Types3D.h"
#include "workspace/uPhantomGeometryErrors.h"
#include "workspace/uWorkspaceObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TP3DElement;
class TPLConicElement;
class TPLSlab;
class TPLText;

// Levels of the phantoms in the room's drawing document.
inline constexpr const char* PhantomsLevel = "Фантомы";
inline constexpr const char* PhantomLabelsLevel = "Подписи фантомов";

// What the phantoms compute: volumes in m³ (6 decimals) and areas in cm² (2 decimals) from
// millimetres, rounded half away from zero.
namespace PhantomMath {
enum class TWallKind { FullBodied, Hollow11, Hollow00, OneCap };
double RoundTo(double x, int decimals);
double CylinderVolume(TWallKind kind, double r, double h, double t);
double BarVolume(TWallKind kind, double L, double W, double H, double t);
double CylinderBaseArea(double r);
// The product of the two larger of the three sizes.
double BarLargestFaceArea(double L, double W, double H);
}  // namespace PhantomMath

// The data-scheme objects the phantoms compare their type and contamination links with (the
// client must be told to load them before it connects).
const std::vector<std::string>& PhantomRequiredObjects();
// A phantom with a start point is made a cylinder, one with an origin vertex a bar.
void RegisterPhantomClasses();

class TPhantom : public TWorkspaceObject {
public:
    explicit TPhantom(const TQsObjectArgs& args);
    ~TPhantom() override;

    TWorkspaceObjectKind Kind() const override { return TWorkspaceObjectKind::Phantom; }

    const std::vector<TQsObject*>& LinkedElements() const { return FLinkedElements; }
    // The name of the shape object; empty without one. Read on every call.
    std::string Form();
    TP3DElement* Element() const { return FObj; }
    TPLText* TextObj() const { return FTextObj; }
    TP3DElement* Cap() const { return FCap; }
    // The drawing elements of the facility elements named by the items of "LinkedElements"; built
    // on the first call.
    const std::vector<TPLElement*>& LinkedSubelements();
    // The name of the type object, read once; empty without one.
    std::string PhantomType();
    double Volume() const;
    void SetVolume(double value);
    double Height() { return GetHeight(); }

    using TWorkspaceObject::Loaded;
    // Loads into the document; whether the phantom is loaded.
    bool Loaded(TPLFile* aOwner);
    void Select(bool aSelect) override;
    void SetSelected(bool Value) override;
    void SetFocused(bool Value) override;
    void RemoveFromFile() override;
    void Draw(IView* aView, const TVector4F& aColor) override;
    void DrawCap(IView* aView, const TVector4F& aColor);
    // Places the name label in front of the body as the view sees it and draws it once.
    using TWorkspaceObject::FitCallout;
    void FitCallout(IView* aView);

    // Links the element or fragment in the information system and here, and announces the phantom.
    void LinkedElementsAdd(TQsObject* aElementFragment);
    // Unlinks one; with null, unlinks the phantom from every element of the current room (the
    // list stays).
    void LinkedElementsRemove(TQsObject* aElementFragment);

    virtual double GetHeight() = 0;
    virtual void SetHeight(double Value) = 0;
    // In m³, 6 decimals.
    virtual double CalculatePhantomVolume() = 0;
    // Writes the body's geometry (after an edit in the drawing) back into the attributes.
    virtual void UpdateGeometry() = 0;

    // Whether the type draws a closed body ("Полнотелый", "Пустотелый"), and where a one-cap type
    // puts its cap: at the end point or top ("Пустотелый с крышкой и без днища"), at the start
    // point or origin ("Пустотелый с днищем и без крышки").
    enum class TCapPlace { None, End, Start };
    static bool SolidType(const std::string& typeText);
    static TCapPlace CapPlace(const std::string& typeText);

protected:
    // Registers the label, the body and the cap in the document, puts them on their levels and
    // maps them to the phantom, then takes the linked elements from the information system.
    void LoadCommon(TPLFile* aOwner, std::unique_ptr<TP3DElement> body, std::unique_ptr<TP3DElement> cap);
    PhantomMath::TWallKind WallKind();
    double WallThickness() const;
    TVector3D Vector(const char* attKey) const;
    void SetVector(const char* attKey, const TVector3D& v);
    // The contamination values after a geometry change: the area of a contamination phantom, the
    // depth of a deep contamination.
    void UpdateContamination(double area);
    [[noreturn]] void Fail(const char* source, const char* format, const std::exception& e) const;

    std::vector<TQsObject*> FLinkedElements;
    TP3DElement* FObj = nullptr;  // the document's
    TP3DElement* FCap = nullptr;
    TPLText* FTextObj = nullptr;
    std::optional<std::vector<TPLElement*>> FLinkedSubelements;
    std::string FPhantomType = "Null";
};

class TCylinderPhantom : public TPhantom {
public:
    explicit TCylinderPhantom(const TQsObjectArgs& args);

    TVector3D StartPoint() const;
    TVector3D EndPoint() const;
    void SetStartPoint(const TVector3D& v);
    void SetEndPoint(const TVector3D& v);
    double Radius() const;
    void SetRadius(double v);
    TPLConicElement* Element() const;
    TVector4F Color() const;
    void SetColor(const TVector4F& v);
    float Alpha() const;
    void SetAlpha(float v);
    // cm², 2 decimals.
    double BaseArea() const;

    void Load(TPLFile* aOwner) override;
    double GetHeight() override;
    void SetHeight(double Value) override;
    double CalculatePhantomVolume() override;
    void UpdateGeometry() override;

    // The cylinder's frame: the world frame with Z along the axis (the world frame for an axis of
    // no length).
    static void Frame(const TVector3D& axis, TVector3F& z, TVector3F& x);
};

class TBarPhantom : public TPhantom {
public:
    explicit TBarPhantom(const TQsObjectArgs& args);

    TVector3D Origin() const;
    TVector3D XVertex() const;
    TVector3D YVertex() const;
    TVector3D ZVertex() const;
    void SetOrigin(const TVector3D& v);
    void SetXVertex(const TVector3D& v);
    void SetYVertex(const TVector3D& v);
    void SetZVertex(const TVector3D& v);
    double Length() const;
    double Width() const;
    void SetLength(double v);
    void SetWidth(double v);
    TPLSlab* Element() const;
    // cm², 2 decimals.
    double LargestFaceArea() const;

    void Load(TPLFile* aOwner) override;
    double GetHeight() override;
    void SetHeight(double Value) override;
    double CalculatePhantomVolume() override;
    void UpdateGeometry() override;
};

// The check's reader over the information-system client: the phantom kinds by class, numbers as
// text in the process's format settings, the data-scheme objects by key.
class TOstrandPhantomValues final : public IPhantomValues {
public:
    TPhantomKind Kind(TQsObject* phantom) override;
    std::string Name(TQsObject* phantom) override;
    std::optional<std::string> Text(TQsObject* phantom, const char* attKey) override;
    TQsObject* Link(TQsObject* phantom, const char* attKey) override;
    bool IsObject(TQsObject* obj, const char* objectKey) override;
    std::string AttributeName(const char* attKey) override;
};

}  // namespace cvp
