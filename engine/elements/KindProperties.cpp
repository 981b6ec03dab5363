/*
 * Fills the rows that element kinds show of themselves, adding each at the end so that the call
 * order is the display order.
 */
#include "engine/elements/KindProperties.h"

namespace cvp {

// The returned reference lasts only until the next Add to this row, which may reallocate Rows.
TKindRow& TKindRow::Add(const std::string& name, TKindValue value) {
    Rows.push_back({name, std::move(value), {}});
    return Rows.back();
}

void TKindRow::AddNumbers(std::initializer_list<std::pair<const char*, double>> numbers) {
    for (const auto& [name, v] : numbers) Add(name, v);
}

void AddFillRows(TKindProperties& p, TFillType fill, std::uint8_t color) {
    switch (fill) {
        case TFillType::None: p.Geometry.Add("Заливка", "Нет"); break;
        case TFillType::Opaque:
            p.Geometry.Add("Заливка", "Сплошная");
            // A std::uint8_t goes to the integer template, so the row holds a long long.
            p.Geometry.Add("Цвет заливки", color);
            break;
        case TFillType::Outline:
            p.Geometry.Add("Заливка", "С контуром");
            p.Geometry.Add("Цвет заливки", color);
            break;
    }
}

void AddLengthRow(TKindProperties& p, double length) { p.Geometry.Add("Длина", length); }

}  // namespace cvp
