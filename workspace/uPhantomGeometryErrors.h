#pragma once
// `TPhantomGeometryErrors`: checks the attribute values of phantoms before they are used: whether
// the values a phantom needs are present, whether its coordinates are three numbers "X;Y;Z", and
// whether its geometry is possible (walls thinner than the body, perpendicular edges of a bar). It
// collects every problem of every phantom checked, and gives the texts for a message (all
// phantoms) or for a hint on one phantom, found by object or by name. Results only grow.
//
// The checker reads the phantoms through `IPhantomValues`; the phantom unit (uPhantom.h) gives the
// reader over the information-system client. Kept apart from the phantoms so that it links no
// more than the platform and the logs.
#include "engine/foundation/Types3D.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cvp {

class TQsObject;

enum class TPhantomKind { Other, Cylinder, Bar };

// What the check reads of a phantom; keys are the data scheme's.
class IPhantomValues {
public:
    virtual ~IPhantomValues() = default;
    virtual TPhantomKind Kind(TQsObject* phantom) = 0;
    virtual std::string Name(TQsObject* phantom) = 0;
    // The value of the attribute as text; none when it is Null.
    virtual std::optional<std::string> Text(TQsObject* phantom, const char* attKey) = 0;
    virtual TQsObject* Link(TQsObject* phantom, const char* attKey) = 0;
    // The object is the data scheme's object of the key.
    virtual bool IsObject(TQsObject* obj, const char* objectKey) = 0;
    // The name users know the attribute by.
    virtual std::string AttributeName(const char* attKey) = 0;
};

class TPhantomGeometryErrors {
public:
    // Checks one phantom, adds what it finds to the results; true when this call found nothing.
    bool CheckGeometry(IPhantomValues& values, TQsObject* no);
    void SetValuesPresenceChecksResults(TQsObject* aPhantom, const std::string& aAtributeName,
                                        const std::string& phantomName);
    void SetValuesValidityChecksResults(const std::string& aErrorText, TQsObject* aPhantom,
                                        const std::string& phantomName);

    void PhantomsListCheckingBegin() { FPhantomsListChecking = true; }
    void PhantomsListCheckingEnd(std::string& outErrorText);

    // The presence text, a blank line, the validity text; of one phantom, or of all for null.
    std::string GetErrorText(TQsObject* aPhantom) const;
    std::string GetHintByObj(TQsObject* aPhantom) const;
    std::string GetHintByObjName(const std::string& aPhantomName) const;

    // The edges origin-A and origin-B are perpendicular within one degree; false (logged) for an
    // edge of no length.
    static bool IsPerpendicular(const TVector3D& origin, const TVector3D& A, const TVector3D& B);
    // Three numbers "X;Y;Z": the first "," and then the first "." become the decimal separator.
    static bool ParseCoordinates(const std::string& text, TVector3D& p);

private:
    std::string PresenceText(TQsObject* aPhantom) const;
    std::string ValidityText(TQsObject* aPhantom) const;
    void Remember(TQsObject* aPhantom, const std::string& name);

    // The phantoms and headings in the order they were first recorded.
    struct TPresence {
        TQsObject* Phantom;
        std::string Name;
        std::set<std::string> Missing;
    };
    std::vector<TPresence> FValuesPresenceChecksResultDict;
    std::vector<std::pair<std::string, std::vector<TQsObject*>>> FValuesValidityChecksResultDict;
    std::map<std::string, TQsObject*> FPhantomsNames;
    std::map<const TQsObject*, std::string> FNames;
    bool FPhantomsListChecking = false;
    bool FCurrentCheckSuccess = true;
};

// The process's checker.
TPhantomGeometryErrors& PhantomGeometryErrors();

// Problem headings and the texts of the check.
namespace PhantomCheckText {
inline constexpr const char* WallThickness = "Толщина стенки меньше или равна нулю у пустотелых фантомов:";
inline constexpr const char* Radius = "Радиус меньше толщины стенки у пустотелых фантомов:";
inline constexpr const char* CylinderHeight =
    "Высота цилиндра меньше, чем толщина его крышек и днищ, у пустотелых фантомов:";
inline constexpr const char* EdgeX = "Ребро 0X параллелепипеда меньше, чем толщина его стенок, у пустотелых фантомов:";
inline constexpr const char* EdgeY = "Ребро 0Y параллелепипеда меньше, чем толщина его стенок, у пустотелых фантомов:";
inline constexpr const char* EdgeZ = "Ребро 0Z параллелепипеда меньше, чем толщина его стенок, у пустотелых фантомов:";
inline constexpr const char* BarHeight =
    "Ребро 0Z (высота) параллелепипеда меньше, чем толщина его крышки (днища), у пустотелых фантомов:";
inline constexpr const char* NotPerpendicularXY = "Ребра 0X и 0Y не перпендикулярны у фантомов:";
inline constexpr const char* NotPerpendicularXZ = "Ребра 0X и 0Z не перпендикулярны у фантомов:";
inline constexpr const char* NotPerpendicularYZ = "Ребра 0Y и 0Z не перпендикулярны у фантомов:";
inline constexpr const char* Coordinates = "Координаты не заданы тремя числами в формате X;Y;Z у фантомов:";
inline constexpr const char* NoClass = "Не определен класс фантома";
// The short form of a heading for a hint on one phantom.
std::string ShortForm(const std::string& heading);
}  // namespace PhantomCheckText

}  // namespace cvp
