// The styles of one drawing: the six named-style collections, the colour table (the
// elements' styles seam) and the design units, with look-ups by name that fall back to a collection's default style and
// look-ups that hand out a private copy of the default.
//
// Ownership: a named style an element holds is shared with its collection; a private
// style (an empty name) belongs to the element alone. Both are std::shared_ptr.
#pragma once

#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/annotation/ValueFormat.h"
#include "engine/elements/PLElement.h"

namespace cvp {

class TStylesManager : public TElementStyles {
public:
    TStylesManager() = default;
    TStylesManager(const TStylesManager&) = delete;
    TStylesManager& operator=(const TStylesManager&) = delete;

    // In the order they are made.
    TTxtStylesCollection TextStyles;
    TDimensionStylesCollection DimensionStyles;
    TCalloutStylesCollection CalloutStyles;
    TTableCellStylesCollection TableCellStyles;
    TValueFormatsCollection ValueFormats;
    TTableStylesCollection TableStyles;
    // Filled by the drawing document.
    TColorTable ColorTable{};
    TDesignUnits Units;

    // Entry Index of the colour table.
    TVector4F ColorOf(std::uint8_t Index) const override { return ColorTable[Index]; }
    TStylesManager* NamedStyles() override { return this; }

    // The style of that name (any case), else the collection's default style.
    std::shared_ptr<TTxtStyle> GetTextStyle(std::string_view sname) const;
    std::shared_ptr<TTableCellStyle> GetTableCellStyle(std::string_view sname) const;
    std::shared_ptr<TTableStyle> GetTableStyle(std::string_view sname) const;
    std::shared_ptr<TDimensionStyle> GetDimensionStyle(std::string_view sname) const;
    std::shared_ptr<TCalloutStyle> GetCalloutStyle(std::string_view sname) const;
    // Value formats have no default: null when no format has the name.
    std::shared_ptr<TValueFormat> GetValueFormat(std::string_view sname) const;

    // The shared style when sname names one; otherwise a new private copy of the default
    // style (text styles with all its glyphs), with an empty name, for the caller alone.
    std::shared_ptr<TTxtStyle> GetTextStyleInstance(std::string_view sname) const;
    std::shared_ptr<TTableCellStyle> GetTableCellStyleInstance(std::string_view sname) const;
    std::shared_ptr<TTableStyle> GetTableStyleInstance(std::string_view sname) const;
    std::shared_ptr<TDimensionStyle> GetDimensionStyleInstance(std::string_view sname) const;
    std::shared_ptr<TCalloutStyle> GetCalloutStyleInstance(std::string_view sname) const;
    // The shared named format, else the one found for the empty name (or null); no copy.
    std::shared_ptr<TValueFormat> GetValueFormatInstance(std::string_view sname) const;
};

}  // namespace cvp
