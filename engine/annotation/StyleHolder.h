#pragma once
// The style a callout or a dimension holds: a named style shared with the styles manager, or a
// private one (empty name) of the element's own. The rules both kinds follow, for any style
// class with Name, SetName, Settings, SetSettings, CopyStyle and ReadFromStream.
#include "engine/annotation/NamedObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cvp {

// A named value is shared; a private one gives its settings to the element's private style,
// made when the element holds none or a named one.
template <class S>
void AssignElementStyle(std::shared_ptr<S>& style, const std::shared_ptr<S>& value) {
    if (!value->Name().empty())
        style = value;
    else if (style && style->Name().empty()) {
        if (style != value) style->SetSettings(value->Settings());
    } else
        style = std::make_shared<S>(std::string(), value->Settings());
}

// A named style becomes a private copy of it; false when there is none or it is private already.
template <class S>
bool DetachElementStyle(std::shared_ptr<S>& style) {
    if (!style || style->Name().empty()) return false;
    style = style->CopyStyle();
    style->SetName(std::string());
    return true;
}

// The style made private and without its text style (an element laid into the XY plane).
template <class S>
void DropElementTextStyle(std::shared_ptr<S>& style) {
    if (!style) return;
    DetachElementStyle(style);
    auto s = style->Settings();
    s.TextStyle.clear();
    style->SetSettings(s);
}

// A named style becomes the collection's of that name, added to it when missing.
template <class S, class Collection>
void UseDocumentStyle(std::shared_ptr<S>& style, Collection& styles) {
    if (!style || style->Name().empty()) return;
    const std::string name = style->Name();
    if (!styles.GetStyle(name)) styles.Add(*style, aaOverwrite);
    if (auto own = styles.GetStyle(name)) style = std::move(own);
}

// The style of a copy of the element: a private one copied, a named one shared.
template <class S>
std::shared_ptr<S> CopiedElementStyle(const std::shared_ptr<S>& style) {
    return style && style->Name().empty() ? style->CopyStyle() : style;
}

// Reads the style of a record: a name (true; name holds it, the caller looks it up) or a private
// style (false; style holds it, name is cleared). need(bytes, what) refuses bytes past the record.
template <class S, class Need>
bool ReadElementStyle(TStream& Stream, int version, std::string& name, std::shared_ptr<S>& style, const char* what,
                      Need need) {
    const std::int64_t at = Stream.Position();
    const std::uint8_t length = ReadByte(Stream);
    Stream.SetPosition(at);
    if (length > 0) {
        need(1 + length, "the style name");
        name = ReadShortText(Stream);
        return true;
    }
    auto own = std::make_shared<S>();
    own->ReadFromStream(Stream, version);
    need(0, what);
    name.clear();
    style = std::move(own);
    return false;
}

}  // namespace cvp
