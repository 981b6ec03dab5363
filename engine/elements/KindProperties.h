#pragma once
// The properties an element kind shows of itself (the element properties panel lists them): rows
// of a name and a plain value, on the page they belong to, with rows under a row (the vertices of
// a line string, the points of a spline). Each kind fills them through
// TPLElement::FillKindProperties; the panel writes the values as text.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace cvp {

// A text, a number written unrounded, a count, a flag or a vector (its co-ordinates under it).
using TKindValue = std::variant<std::string, double, long long, bool, TVector3D>;

struct TKindRow {
    std::string Name;
    TKindValue Value;
    std::vector<TKindRow> Rows;  // under this one

    TKindRow& Add(const std::string& name, TKindValue value);
    TKindRow& Add(const std::string& name, const std::string& text) { return Add(name, TKindValue(text)); }
    TKindRow& Add(const std::string& name, const char* text) { return Add(name, TKindValue(std::string(text))); }
    TKindRow& Add(const std::string& name, double v) { return Add(name, TKindValue(v)); }
    TKindRow& Add(const std::string& name, bool v) { return Add(name, TKindValue(v)); }
    TKindRow& Add(const std::string& name, const TVector3D& v) { return Add(name, TKindValue(v)); }
    TKindRow& Add(const std::string& name, const TVector3F& v) { return Add(name, TKindValue(Vector3FTo3D(v))); }
    // Rows of numbers, each written unrounded, in the order given.
    void AddNumbers(std::initializer_list<std::pair<const char*, double>> numbers);
    // Integer values of any width go in as counts.
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) TKindRow& Add(const std::string& name, I n) {
        return Add(name, TKindValue(static_cast<long long>(n)));
    }
};

// The pages of the panel a kind adds to: the general and the extended page, the geometry page,
// and the three groups of the attributes page.
struct TKindProperties {
    TKindRow General, Extended, Geometry, CategoryAttributes, ClassAttributes, Parameters;
    // The kind's word for the row "Тип" (untranslated) where it is not its element type's name.
    std::string Type;
};

// The fill rows of a closed kind: "Заливка", with "Цвет заливки" for a filled one.
void AddFillRows(TKindProperties& p, TFillType fill, std::uint8_t color);
// The length of a linear kind, last on its geometry page.
void AddLengthRow(TKindProperties& p, double length);

// The placement rows a solid's geometry page starts with: TP3DElement and TP3DComplexElement
// offer the same values.
template <class Solid>
void AddSolidPlacement(TKindProperties& p, const Solid& e) {
    p.Geometry.Add("Тело", e.Solid());
    p.Geometry.Add("Точка вставки", e.Origin());
    p.Geometry.Add("Ось X", e.X_Axe());
    p.Geometry.Add("Ось Y", e.Y_Axe());
    p.Geometry.Add("Ось Z", e.Z_Axe());
}

}  // namespace cvp
