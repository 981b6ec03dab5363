/*
 * Supplies filters that each reduce an element to a comparable value and, on request, a text to
 * show for it. The public entry points FilterValue and TestElement sit in the base class and call
 * the subclass's Value, the one step that differs between filters. Value returns false when the
 * element has nothing to offer, and the base treats an exception the same way. File, level, class
 * and line style data are looked up through the shared application reference at each call, so
 * nothing is cached here.
 */
#include "engine/forms/managers/DefaultFilters.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "infrastructure/uloc.h"

namespace cvp {

// translateName is false for names kept the same in every language, such as "ID" and "AppCode";
// the description always goes through the string table.
TDefaultFilter::TDefaultFilter(TCADApplication& app, const char* name, const char* description, bool translateName)
    : App(app) {
    Category = "Default";
    Name = translateName ? LocStrings().L(name) : std::string(name);
    Description = LocStrings().L(description);
}

bool TDefaultFilter::FilterValue(TPLElement& e, TVariant& value, std::string& desc) {
    try {
        return Value(e, value, &desc);
    } catch (...) {
        return false;
    }
}

// Passes null for the text, as only the value matters for a match. An element without a value
// matches nothing.
bool TDefaultFilter::TestElement(TPLElement& e, const TVariant& value) {
    try {
        TVariant mine;
        return Value(e, mine, nullptr) && VarCompare(mine, value) == 0;
    } catch (...) {
        return false;
    }
}

namespace {

void SetText(std::string* desc, std::string text) {
    if (desc) *desc = std::move(text);
}

}  // namespace

TFileFilter::TFileFilter(TCADApplication& app) : TDefaultFilter(app, "Файлы", "Файлы") {}

// Needs a file record with a loaded file behind it. The value is the file's id and the short name
// is only its text, so two files with equal short names stay apart.
bool TFileFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    TPLFileRec* r = App.Files.FileRecByFileID(e.FileId());
    if (!r || !r->plFile) return false;
    value = TVariant(e.FileId());
    SetText(desc, r->ShortName);
    return true;
}

TFileIDFilter::TFileIDFilter(TCADApplication& app) : TDefaultFilter(app, "ID", "ID элемента в файле", false) {}

bool TFileIDFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    value = TVariant(e.ID());
    SetText(desc, std::to_string(e.ID()));
    return true;
}

TModelIDFilter::TModelIDFilter(TCADApplication& app) : TDefaultFilter(app, "ID в модели", "ID в модели") {}

bool TModelIDFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    // Other kinds of element have no model id and so give no value.
    const auto* c = dynamic_cast<const TKM3TCell*>(&e);
    if (!c) return false;
    value = TVariant(c->ModelID);
    SetText(desc, std::to_string(c->ModelID));
    return true;
}

TLevelFilter::TLevelFilter(TCADApplication& app) : TDefaultFilter(app, "Слои", "Слои") {}

bool TLevelFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    TPLFile* f = App.Files.FilebyID(e.FileId());
    if (!f) return false;
    const auto& levels = f->LevelsInfo().Levels;
    // The element stores its level as an index into its own file's table; an index past the end,
    // such as 5 with five levels, gives no value.
    if (e.Level() >= levels.size()) return false;
    const std::string& name = levels[e.Level()].Name;
    // Comparing by name rather than index lets equally named levels of different files match.
    value = TVariant(name);
    SetText(desc, name);
    return true;
}

TClassFilter::TClassFilter(TCADApplication& app) : TDefaultFilter(app, "Классы", "Классы") {}

bool TClassFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    const TElementType kind = e.ElementType();
    value = TVariant(static_cast<int>(kind));
    if (desc) *desc = App.ElementTypeDisplayName(kind);
    return true;
}

TAppCodeFilter::TAppCodeFilter(TCADApplication& app) : TDefaultFilter(app, "AppCode", "Код приложения", false) {}

bool TAppCodeFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    value = TVariant(e.ElementHeader().AppCode);
    SetText(desc, e.ElementHeader().AppCode);
    return true;
}

TColorFilter::TColorFilter(TCADApplication& app) : TDefaultFilter(app, "Цвет", "Цвет элемента") {}

bool TColorFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    const int c = e.DisplayHeader().Color;
    value = TVariant(c);
    SetText(desc, std::to_string(c));
    return true;
}

TLineStyleFilter::TLineStyleFilter(TCADApplication& app) : TDefaultFilter(app, "Стиль линии", "Стиль линии") {}

bool TLineStyleFilter::Value(TPLElement& e, TVariant& value, std::string* desc) {
    const std::uint16_t pattern = e.DisplayHeader().LineStyle;
    value = TVariant(static_cast<int>(pattern));
    // The style is searched only when a text is wanted. The first style with this pattern gives
    // the name, and the "unknown" text stays if none has it; the value is the pattern in either
    // case.
    if (desc) {
        *desc = LocStrings().L("Неизвестный");
        for (const TLineStyle& ls : App.AppStyles.LineStyles)
            if (ls.Pattern == pattern) {
                *desc = ls.Name;
                break;
            }
    }
    return true;
}

void RegisterDefaultFilters(TCADApplication& app) {
    TPFilterList* list = app.FilterList();
    // Without a filter list there is nowhere to register, so nothing is created.
    if (!list) return;
    list->AddFilter(std::make_unique<TFileFilter>(app));
    list->AddFilter(std::make_unique<TFileIDFilter>(app));
    list->AddFilter(std::make_unique<TModelIDFilter>(app));
    list->AddFilter(std::make_unique<TLevelFilter>(app));
    list->AddFilter(std::make_unique<TClassFilter>(app));
    list->AddFilter(std::make_unique<TAppCodeFilter>(app));
    list->AddFilter(std::make_unique<TColorFilter>(app));
    list->AddFilter(std::make_unique<TLineStyleFilter>(app));
    // Called once after the last addition, so the list is complete when it is updated.
    list->UpdateFilters();
}

}  // namespace cvp
