#include "engine/commands/annotate/CommandSupport.h"

#include "engine/annotation/NamedObject.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLElement.h"
#include "infrastructure/uloc.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace cvp {

void ChangeElement(TPLFile& file, const std::string& operation, TPLElement& element, TElementOperationType type,
                   bool withSubElements, const std::function<void()>& change) {
    TChangeScope scope(file, operation);
    scope.Modify(element.ID(), type, [&] {
        change();
        file.SaveElement(element, withSubElements);
    });
    scope.Commit();
}

TPLElement* TopOwnerOf(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

bool InActiveFile(TCADApplication& app, const TPLElement& e) {
    TPLFile* f = app.ActiveFile();
    if (f && e.FileId() == f->FileId()) return true;
    app.CommandManager().InfoMessage(NotInActiveFile);
    return false;
}

TPanelList StyleListOf(const TNamedObjectsCollection& styles) {
    TPanelList list;
    list.Items.push_back(LocStrings().L("<без стиля>"));
    for (int i = 1; i < styles.Count(); ++i) list.Items.push_back(styles.GetObjectName(i));
    const auto& active = styles.ActiveObject();
    const std::string name = active ? active->Name() : std::string();
    list.ItemIndex = 0;
    for (std::size_t i = 1; !name.empty() && i < list.Items.size(); ++i)
        if (list.Items[i] == name) {
            list.ItemIndex = static_cast<int>(i);
            break;
        }
    return list;
}

std::string StyleOfEntry(const TPanelList& list, int index) {
    return index <= 0 || index >= static_cast<int>(list.Items.size()) ? std::string()
                                                                      : list.Items[static_cast<std::size_t>(index)];
}

bool TypedWidth(TPanelText& field, double& w) {
    const double v = std::fabs(ParseNumber(field.Text, 0));
    if (v <= LengthTolerance) return false;
    w = v;
    char text[48];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 4);
    if (error == std::errc()) field.Text.assign(text, end);
    return true;
}

std::string NumberText(double v) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return error == std::errc() ? std::string(text, end) : std::string();
}

double ParseNumber(const std::string& text, double fallback) {
    std::size_t from = 0, to = text.size();
    while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
    std::string s = text.substr(from, to - from);
    for (char& c : s)
        if (c == ',') c = '.';
    // A sign of its own, as a typed number may have; the number itself in the C notation.
    const char* first = s.c_str();
    const char* last = first + s.size();
    if (first < last && *first == '+' && (last - first < 2 || first[1] != '-')) ++first;
    double v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    return first < last && error == std::errc() && end == last && std::isfinite(v) ? v : fallback;
}

}  // namespace cvp
