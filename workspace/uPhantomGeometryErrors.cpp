/*
 * Checks the geometry values of phantoms and turns the findings into texts. CheckGeometry reads
 * one phantom through IPhantomValues and files each finding either as absent data, grouped by
 * phantom, or as invalid data, grouped by heading. Both recorders pass through Remember, which
 * fails the current check and keeps the phantom's name for the texts. CheckGeometry resets the
 * success flag but not the findings, so the results of successive checks add up. The error text
 * and the hints are built from these stored findings, so a check has to run before they are asked
 * for.
 */
#include "workspace/uPhantomGeometryErrors.h"

#include "engine/foundation/VectorOperators.h"
#include "infrastructure/CvLogs.h"
#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvp {

namespace {

constexpr const char* kSrcPerpendicular = "TPhantomGeometryErrors.IsPerpendicular";

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    // A blank text has to leave here, because substr with npos as its start would throw.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

// Matches the heading by its content and returns an unlisted one unchanged, so a new heading
// without an entry here appears in full in the single-phantom texts.
std::string PhantomCheckText::ShortForm(const std::string& heading) {
    using namespace PhantomCheckText;
    static const std::pair<const char*, const char*> forms[] = {
        {WallThickness, "Толщина стенки меньше или равна нулю"},
        {Radius, "Радиус меньше толщины стенки"},
        {CylinderHeight, "Высота цилиндра меньше, чем толщина его крышек и днищ"},
        {EdgeX, "Ребро 0X параллелепипеда меньше, чем толщина его стенок"},
        {EdgeY, "Ребро 0Y параллелепипеда меньше, чем толщина его стенок"},
        {EdgeZ, "Ребро 0Z параллелепипеда меньше, чем толщина его стенок"},
        {BarHeight, "Ребро 0Z (высота) параллелепипеда меньше, чем толщина его крышки (днища)"},
        {NotPerpendicularXY, "Ребра 0X и 0Y не перпендикулярны"},
        {NotPerpendicularXZ, "Ребра 0X и 0Z не перпендикулярны"},
        {NotPerpendicularYZ, "Ребра 0Y и 0Z не перпендикулярны"},
    };
    for (const auto& [h, s] : forms)
        if (heading == h) return s;
    return heading;  // the coordinates heading has no short form
}

// Created on the first call and shared by all callers, so findings recorded through one caller
// show up in the texts another one requests.
TPhantomGeometryErrors& PhantomGeometryErrors() {
    static TPhantomGeometryErrors instance;
    return instance;
}

// Expects three numbers separated by semicolons, such as "10;20;30". The output point is assigned
// only after all three parse; on failure it keeps its former value.
bool TPhantomGeometryErrors::ParseCoordinates(const std::string& text, TVector3D& p) {
    // Exactly two semicolons guarantee that both searches below succeed, so the substr bounds are
    // valid.
    if (std::count(text.begin(), text.end(), ';') != 2) return false;
    std::string s = text;
    const char sep = FormatSettings().DecimalSeparator;
    if (auto at = s.find(','); at != std::string::npos) s[at] = sep;
    if (auto at = s.find('.'); at != std::string::npos) s[at] = sep;
    // Strips only the ends of the whole text; blanks next to the inner semicolons reach
    // TryStrToFloat as they are.
    s = Trim(s);
    const auto first = s.find(';');
    const auto second = s.find(';', first + 1);
    double v[3];
    const std::string parts[3] = {s.substr(0, first), s.substr(first + 1, second - first - 1), s.substr(second + 1)};
    for (int i = 0; i < 3; ++i)
        if (!TryStrToFloat(parts[i], v[i])) return false;
    p = {v[0], v[1], v[2]};
    return true;
}

// Accepts a deviation of up to one degree from a right angle, inclusive. With the origin at zero
// and A = (100,0,0), B = (1,100,0) gives a cosine of about 0.01 and 89.4 degrees, which passes; B
// = (2,100,0) gives about 88.9 degrees and fails.
bool TPhantomGeometryErrors::IsPerpendicular(const TVector3D& origin, const TVector3D& A, const TVector3D& B) {
    const TVector3D a = A - origin, b = B - origin;
    const double la = Len(a), lb = Len(b);
    // Written as a negated comparison so that a NaN length is caught too. This also keeps the
    // division below from having a zero divisor. The false result makes CheckGeometry report the
    // pair of edges as not perpendicular.
    if (!(la > 0) || !(lb > 0) || !std::isfinite(la) || !std::isfinite(lb)) {
        Log::Error(kSrcPerpendicular, "Ребро нулевой длины: угол между ребрами не определен");
        return false;
    }
    // rounding may push the cosine beyond 1
    const double c = std::clamp(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), 0.0, 1.0);
    // The absolute value taken above folds obtuse angles onto acute ones, so 91 degrees is
    // measured as 89 and one comparison covers both sides.
    const double angle = std::acos(c) * 180 / std::numbers::pi;
    return std::fabs(90 - angle) <= 1;
}

void TPhantomGeometryErrors::Remember(TQsObject* aPhantom, const std::string& name) {
    FCurrentCheckSuccess = false;
    FPhantomsNames.emplace(name, aPhantom);  // the first phantom of a name keeps it
    FNames.emplace(aPhantom, name);
}

void TPhantomGeometryErrors::SetValuesPresenceChecksResults(TQsObject* aPhantom, const std::string& aAtributeName,
                                                            const std::string& phantomName) {
    Remember(aPhantom, phantomName);
    auto it = std::find_if(FValuesPresenceChecksResultDict.begin(), FValuesPresenceChecksResultDict.end(),
                           [&](const TPresence& p) { return p.Phantom == aPhantom; });
    // Inserting at the end keeps the phantoms in the order of their first finding, which is also
    // the order of the lines in the text.
    if (it == FValuesPresenceChecksResultDict.end())
        it = FValuesPresenceChecksResultDict.insert(it, TPresence{aPhantom, phantomName, {}});
    it->Missing.insert(aAtributeName);
}

void TPhantomGeometryErrors::SetValuesValidityChecksResults(const std::string& aErrorText, TQsObject* aPhantom,
                                                            const std::string& phantomName) {
    Remember(aPhantom, phantomName);
    auto it = std::find_if(FValuesValidityChecksResultDict.begin(), FValuesValidityChecksResultDict.end(),
                           [&](const auto& h) { return h.first == aErrorText; });
    if (it == FValuesValidityChecksResultDict.end()) it = FValuesValidityChecksResultDict.insert(it, {aErrorText, {}});
    // The same heading can be raised twice for one phantom, for example by two malformed points,
    // but the phantom must be listed under it once.
    if (std::find(it->second.begin(), it->second.end(), aPhantom) == it->second.end()) it->second.push_back(aPhantom);
}

// Returns true only if nothing was recorded for this phantom during this call. It goes on after a
// finding where the remaining values allow it, so one call can report several problems.
bool TPhantomGeometryErrors::CheckGeometry(IPhantomValues& values, TQsObject* no) {
    using namespace PhantomCheckText;
    FCurrentCheckSuccess = true;
    const std::string name = values.Name(no);
    auto missing = [&](const char* key) { SetValuesPresenceChecksResults(no, values.AttributeName(key), name); };
    auto problem = [&](const char* heading) { SetValuesValidityChecksResults(heading, no, name); };
    // An absent number and an unparsable one both come back empty, so a malformed radius is
    // reported as missing, unlike a malformed point.
    auto number = [&](const char* key) -> std::optional<double> {
        const std::optional<std::string> text = values.Text(no, key);
        double v;
        if (!text || !TryStrToFloat(*text, v)) return std::nullopt;
        return v;
    };
    // a point: Null is missing, a malformed text the coordinates problem
    auto point = [&](const char* key) -> std::optional<TVector3D> {
        const std::optional<std::string> text = values.Text(no, key);
        if (!text) {
            missing(key);
            return std::nullopt;
        }
        TVector3D p;
        if (!ParseCoordinates(*text, p)) {
            problem(Coordinates);
            return std::nullopt;
        }
        return p;
    };

    const std::optional<double> t = number("phantomWallThickness");
    TQsObject* type = values.Link(no, "phantomType");
    if (!values.Link(no, "phantomShape")) missing("phantomShape");
    const bool fullBodied = type && values.IsObject(type, "phantomFullBodied");
    const bool oneCap = type && (values.IsObject(type, "phantomHollow01") || values.IsObject(type, "phantomHollow10"));
    if (!type) {
        // A full-bodied type needs no wall thickness, so neither its absence nor a value of zero
        // or less is reported for it.
        missing("phantomType");
    } else if (!fullBodied) {
        if (!t)
            missing("phantomWallThickness");
        else if (*t <= 0)
            problem(WallThickness);
    }

    switch (values.Kind(no)) {
        case TPhantomKind::Cylinder: {
            const std::optional<double> r = number("phantomRadius");
            const std::optional<TVector3D> start = point("phantomStartPointCoordinates");
            const std::optional<TVector3D> end = point("phantomEndPointCoordinates");
            // Tested after both points are read, so that absent or malformed points are still
            // reported when the radius is missing too.
            if (!r) {
                missing("phantomRadius");
                break;
            }
            if (!type) break;
            if (start && end && t) {
                const double h = Len(*end - *start);
                // Two closed ends need twice the wall thickness, one needs it once: with t = 10
                // and h = 15 this type fails, while a one-cap type passes the next test.
                if (values.IsObject(type, "phantomHollow11") && h < 2 * *t) problem(CylinderHeight);
                if (oneCap && h < *t) problem(CylinderHeight);
            }
            // A thickness equal to the radius is accepted; only a larger one is a problem.
            if (!fullBodied && t && *t > *r) problem(Radius);
            break;
        }
        case TPhantomKind::Bar: {
            const std::optional<TVector3D> o = point("phantomVertexCoordinates");
            const std::optional<TVector3D> x = point("phantomXCoordinateFromVertex");
            const std::optional<TVector3D> y = point("phantomYCoordinateFromVertex");
            const std::optional<TVector3D> z = point("phantomZCoordinateFromVertex");
            // The edges are all measured from the common vertex, so angles and lengths are
            // compared only when all four points are valid.
            if (!o || !x || !y || !z) break;
            if (!IsPerpendicular(*o, *x, *y)) problem(NotPerpendicularXY);
            if (!IsPerpendicular(*o, *x, *z)) problem(NotPerpendicularXZ);
            if (!IsPerpendicular(*o, *y, *z)) problem(NotPerpendicularYZ);
            if (t && type) {
                if (!fullBodied) {
                    if (Len(*x - *o) < 2 * *t) problem(EdgeX);
                    if (Len(*y - *o) < 2 * *t) problem(EdgeY);
                    if (Len(*z - *o) < 2 * *t) problem(EdgeZ);
                }
                if (oneCap && Len(*z - *o) < *t) problem(BarHeight);
            }
            break;
        }
        case TPhantomKind::Other:
            // With no cylinder or bar values to examine, the class finding is added only if the
            // type, shape and thickness checks above recorded nothing.
            if (FCurrentCheckSuccess) SetValuesPresenceChecksResults(no, NoClass, name);
            break;
    }
    return FCurrentCheckSuccess;
}

void TPhantomGeometryErrors::PhantomsListCheckingEnd(std::string& outErrorText) {
    outErrorText = GetErrorText(nullptr);
    FPhantomsListChecking = false;
}

std::string TPhantomGeometryErrors::PresenceText(TQsObject* aPhantom) const {
    std::vector<std::string> lines;
    for (const TPresence& p : FValuesPresenceChecksResultDict) {
        if (aPhantom && p.Phantom != aPhantom) continue;
        const std::string names = Join(std::vector<std::string>(p.Missing.begin(), p.Missing.end()), ", ");
        // A phantom has a single entry holding all its missing names, so the first match is the
        // complete answer.
        if (aPhantom) return std::string("Отсутствует информация:") + " " + names + ".";
        lines.push_back(Format("В фантоме %s отсутствует информация:", p.Name) + " " + names + ".");
    }
    return Join(lines, "\r\n");
}

std::string TPhantomGeometryErrors::ValidityText(TQsObject* aPhantom) const {
    std::vector<std::string> lines;
    for (const auto& [heading, phantoms] : FValuesValidityChecksResultDict) {
        if (aPhantom) {
            if (std::find(phantoms.begin(), phantoms.end(), aPhantom) != phantoms.end())
                lines.push_back(PhantomCheckText::ShortForm(heading) + " ");
            continue;
        }
        std::vector<std::string> names;
        // at() relies on the recorder calling Remember before it lists the phantom under a
        // heading.
        for (TQsObject* p : phantoms) names.push_back(FNames.at(p));
        lines.push_back(heading + " " + Join(names, ", "));
    }
    // Leaves before the title is added, so a list without invalid values does not produce a title
    // alone.
    if (lines.empty()) return {};
    const std::string text = Join(lines, "\r\n");
    return aPhantom ? text : std::string("Ошибки в координатах фантомов:") + "\r\n" + text;
}

std::string TPhantomGeometryErrors::GetErrorText(TQsObject* aPhantom) const {
    std::string presence = PresenceText(aPhantom);
    // The blank line follows the presence part even when no validity part comes after it;
    // GetHintByObj puts its separator only between two non-empty parts.
    if (!presence.empty()) presence += "\r\n\r\n";
    return presence + ValidityText(aPhantom);
}

std::string TPhantomGeometryErrors::GetHintByObj(TQsObject* aPhantom) const {
    const std::string presence = PresenceText(aPhantom), validity = ValidityText(aPhantom);
    if (presence.empty()) return validity;
    if (validity.empty()) return presence;
    return presence + "\r\n" + validity;
}

// For phantoms sharing a name, this gives the hint of the first one recorded under it; a name
// without findings gives an empty text.
std::string TPhantomGeometryErrors::GetHintByObjName(const std::string& aPhantomName) const {
    const auto it = FPhantomsNames.find(aPhantomName);
    return it == FPhantomsNames.end() ? std::string() : GetHintByObj(it->second);
}

}  // namespace cvp
