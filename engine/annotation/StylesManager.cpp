#include "engine/annotation/StylesManager.h"

namespace cvp {

namespace {

template <class C>
auto Lookup(const C& c, std::string_view sname) {
    auto s = c.GetStyle(sname);
    return s ? s : c.GetStyle("");
}

template <class C>
auto Instance(const C& c, std::string_view sname) {
    if (!sname.empty())
        if (auto s = c.GetStyle(sname)) return s;
    auto d = c.GetStyle("");
    return d ? d->CopyStyle() : d;
}

}  // namespace

std::shared_ptr<TTxtStyle> TStylesManager::GetTextStyle(std::string_view sname) const {
    return Lookup(TextStyles, sname);
}
std::shared_ptr<TTableCellStyle> TStylesManager::GetTableCellStyle(std::string_view sname) const {
    return Lookup(TableCellStyles, sname);
}
std::shared_ptr<TTableStyle> TStylesManager::GetTableStyle(std::string_view sname) const {
    return Lookup(TableStyles, sname);
}
std::shared_ptr<TDimensionStyle> TStylesManager::GetDimensionStyle(std::string_view sname) const {
    return Lookup(DimensionStyles, sname);
}
std::shared_ptr<TCalloutStyle> TStylesManager::GetCalloutStyle(std::string_view sname) const {
    return Lookup(CalloutStyles, sname);
}
std::shared_ptr<TValueFormat> TStylesManager::GetValueFormat(std::string_view sname) const {
    return Lookup(ValueFormats, sname);
}

std::shared_ptr<TTxtStyle> TStylesManager::GetTextStyleInstance(std::string_view sname) const {
    return Instance(TextStyles, sname);
}
std::shared_ptr<TTableCellStyle> TStylesManager::GetTableCellStyleInstance(std::string_view sname) const {
    return Instance(TableCellStyles, sname);
}
std::shared_ptr<TTableStyle> TStylesManager::GetTableStyleInstance(std::string_view sname) const {
    return Instance(TableStyles, sname);
}
std::shared_ptr<TDimensionStyle> TStylesManager::GetDimensionStyleInstance(std::string_view sname) const {
    return Instance(DimensionStyles, sname);
}
std::shared_ptr<TCalloutStyle> TStylesManager::GetCalloutStyleInstance(std::string_view sname) const {
    return Instance(CalloutStyles, sname);
}
std::shared_ptr<TValueFormat> TStylesManager::GetValueFormatInstance(std::string_view sname) const {
    return Lookup(ValueFormats, sname);
}

}  // namespace cvp
