/*
 * Edits a Word document by means of text labels such as "##ERROR_TEXT##". TWordReport finds the
 * labels and fills, removes or replaces them, TWordReportDocument owns the loaded TDocxDocument,
 * and the properties class converts texts to the types of the custom properties. Find searches on
 * from FSelection and moves it to the hit, so methods that must search the whole text reset the
 * selection first. Positions are offsets in the document's text: an insertion or deletion shifts
 * those behind it, so ranges are looked up again or corrected after a change. Failures of the
 * document layer are passed on as EReportEception with a translated reason.
 */
#include "planner/reports/CvP.Util.WordReport.h"

#include "infosystem/uQsCore.h"
#include "planner/model/CvP.Util.ReportInterface.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace cvp {

namespace {

constexpr const char* kNotOpen = "Документ не открыт";
constexpr const char* kLabelNotFound = "Метка не найдена";
constexpr const char* kBadTable = "Неправильный формат таблицы";
constexpr const char* kErrorLabel = "##ERROR_TEXT##";
constexpr const char* kTableBegin = "##TABLE_BEGIN##";
constexpr const char* kTableEnd = "##TABLE_END##";

// Replaces every occurrence of `from` (any letter case) by `to`.
std::string ReplaceText(const std::string& s, const std::string& from, const std::string& to) {
    // Matches are looked for in the lower-case copy, but the output is taken from the original at
    // the same index. This relies on lower-casing keeping the number of characters.
    std::u32string text = utf8::ToU32(s), lower = utf8::ToU32(utf8::Lower(s));
    std::u32string f = utf8::ToU32(utf8::Lower(from)), t = utf8::ToU32(to), out;
    for (std::size_t i = 0; i < text.size();) {
        // An empty search text is never taken as a match; it would not advance i, and the loop
        // would not end.
        if (!f.empty() && lower.compare(i, f.size(), f) == 0) {
            out += t;
            i += f.size();
        } else {
            out += text[i++];
        }
    }
    return utf8::FromU32(out);
}

// Gives the number in its plain form: "007" becomes "7" and "+5" becomes "5". Text after the
// number, as in "12a", is caught by the test of end, and a number too large for long long by
// errno.
bool ParseInteger(const std::string& text, std::string& out) {
    std::string s = utf8::Trim(text);
    // Needed because strtoll on an empty text returns 0 and leaves end at the terminator, which
    // would pass as a valid number.
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = std::to_string(v);
    return true;
}

// Accepts a decimal comma as well as a point, so "3,5" gives "3.5". The 17 significant digits let
// a double be read back unchanged, at the price of longer texts: "0,1" gives
// "0.10000000000000001".
bool ParseFloat(const std::string& text, std::string& out) {
    std::string s = utf8::Trim(text);
    for (char& c : s)
        if (c == ',') c = '.';
    // The list of allowed characters keeps out what strtod would also accept, such as "inf", "nan"
    // and hexadecimal numbers.
    if (s.empty() || s.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out = buf;
    return true;
}

// An integer other than 0 counts as true, so "1" and "-3" both give "true". A text that is neither
// a number nor one of the two words is refused, and the caller then keeps it as text.
bool ParseBool(const std::string& text, std::string& out) {
    std::string s = utf8::Lower(utf8::Trim(text));
    std::string i;
    if (s == "true" || (ParseInteger(s, i) && i != "0"))
        out = "true";
    else if (s == "false" || s == "0")
        out = "false";
    else
        return false;
    return true;
}

// "dd.mm.yyyy", "dd-mm-yyyy" or "yyyy-mm-dd", a time of day ignored, as the ISO form of the day.
bool ParseDate(const std::string& text, std::string& out) {
    std::string s = utf8::Trim(text);
    int d = 0, m = 0, y = 0;
    char sep1 = 0, sep2 = 0;
    int used = 0;
    // The %n stores how many characters were read and is not counted in sscanf's result. Exactly
    // 10 are asked for here, so "2024-3-5" is refused. The day-first form needs two equal
    // separators and at least 8 characters: "1.2.2024" passes, "1.2.24" does not.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &used) == 3 && used == 10) {
    } else if (std::sscanf(s.c_str(), "%2d%c%2d%c%4d%n", &d, &sep1, &m, &sep2, &y, &used) == 5 && sep1 == sep2 &&
               (sep1 == '.' || sep1 == '-' || sep1 == '/') && used >= 8) {
    } else {
        return false;
    }
    // After the day only the end, a space or a "T" may follow. "05.03.2024 10:15" is taken as
    // 2024-03-05, while "05.03.20245" leaves the rest "5" and is refused.
    std::string rest = s.substr(static_cast<std::size_t>(used));
    if (!rest.empty() && rest[0] != ' ' && rest[0] != 'T') return false;
    // February stands with 29 days here; the leap-year test below then refuses the 29th in
    // ordinary years, for instance in 1900 but not in 2000.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1601 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00Z", y, m, d);
    out = buf;
    return true;
}

}  // namespace

EReportEception::EReportEception(const std::string& message) : Exception(message) {}
EReportEception::EReportEception(const std::string& message, const std::string& description)
    : Exception(message + " \"" + description + "\"") {}
EReportEception::EReportEception(const std::string& message, const std::string& item, const std::string& reason)
    : Exception(message + " \"" + item + "\": " + reason) {}

// Translates a reason by its beginning first, then by a phrase anywhere inside it, and falls back
// to a general text. The original reason is kept in brackets in each case. The order of the first
// table counts: "damaged XML in " must stand before "damaged ", and "cannot open the part " before
// "cannot open ", or the shorter entry would win.
std::string DocxReasonText(const std::string& reason) {
    // The beginnings of the document layer's reasons (planner/reports/docx), most particular first.
    static const std::pair<const char*, const char*> kReasons[] = {
        {"not a zip package", "файл не является архивом ZIP"},
        {"cannot read the package", "архив документа не читается"},
        {"too many parts in the package", "в архиве документа слишком много частей"},
        {"the package is too large", "архив документа слишком велик"},
        {"damaged XML in ", "разметка XML документа повреждена"},
        {"the package has no main document", "файл не является документом Word"},
        {"the package has no content types", "файл не является документом Word"},
        {"the package has no part ", "в документе нет основной части"},
        {"unsupported main part", "файл не является документом Word"},
        {"not a WordprocessingML document", "файл не является документом Word"},
        {"the document has no body", "в документе нет основного текста"},
        {"damaged ", "документ повреждён"},
        {"unreadable part name", "документ повреждён"},
        {"two parts named ", "документ повреждён"},
        {"cannot open the part ", "документ повреждён"},
        {"cannot inflate", "документ повреждён"},
        {"cannot open ", "файл не открывается"},
        {"cannot read ", "файл не читается"},
        {"cannot write", "файл не записывается"},
        {"Cannot write", "файл не записывается"},
        {"out of memory", "недостаточно памяти"},
    };
    // Limits that name the part first ("word/document.xml is larger than 32 MB").
    static const std::pair<const char*, const char*> kLimits[] = {
        {" is larger than ", "часть документа слишком велика"},
        {" holds more than ", "в части документа слишком много элементов"},
        {" nests elements deeper than ", "в части документа слишком глубокая вложенность элементов"},
        {" is too large", "часть документа слишком велика"},
    };
    // rfind with position 0 looks at the start of the text only, so it is a test for a prefix.
    for (const auto& [english, russian] : kReasons)
        if (reason.rfind(english, 0) == 0) return std::string(russian) + " (" + reason + ")";
    for (const auto& [english, russian] : kLimits)
        if (reason.find(english) != std::string::npos) return std::string(russian) + " (" + reason + ")";
    return "документ не читается (" + reason + ")";
}

// ---------------------------------------------------------------- custom properties

TDocxCustomProperties& TWordReportCustomProperties::Props() {
    // Asks the owner anew on each call, so no reference is kept to the properties of a document
    // that has since been closed or replaced. Throws when no document is open.
    return FOwner->Docx("Ошибка сохранения документа").CustomProperties();
}

int32_t TWordReportCustomProperties::Index(const std::string& name) { return Props().IndexOf(name); }

int32_t TWordReportCustomProperties::Count() { return Props().Count(); }

bool TWordReportCustomProperties::Exist(const std::string& name) { return Index(name) != -1; }

// Callers count from 1 and the document layer from 0, so index 1 reads entry 0. Index, by
// contrast, returns the 0-based position, with -1 for an unknown name.
std::string TWordReportCustomProperties::GetName(int32_t index) {
    if (index < 1 || index > Count()) throw EReportEception("Индекс вне диапазона", std::to_string(index));
    return Props().Name(index - 1);
}

std::string TWordReportCustomProperties::GetValue(int32_t index) {
    if (index < 1 || index > Count()) throw EReportEception("Индекс вне диапазона", std::to_string(index));
    return Props().Value(index - 1);
}

std::string TWordReportCustomProperties::GetNamedValue(const std::string& name) {
    int32_t i = Index(name);
    if (i < 0) throw EReportEception("Параметр не найден", name);
    return Props().Value(i);
}

// Does not create a property: an unknown name throws. Add is the method that makes a new one.
void TWordReportCustomProperties::SetNamedValue(const std::string& name, const std::string& value) {
    int32_t i = Index(name);
    if (i < 0) throw EReportEception("Параметр не найден", name);
    TypedWrite(i, value);
}

void TWordReportCustomProperties::SetValue(int32_t index, const std::string& value) {
    if (index < 1 || index > Count()) throw EReportEception("Индекс вне диапазона", std::to_string(index));
    TypedWrite(index - 1, value);
}

// An existing property is not doubled but rewritten through TypedWrite, which takes its present
// type into account.
void TWordReportCustomProperties::Add(const std::string& name, const std::string& value) {
    int32_t i = Index(name);
    if (i < 0)
        Props().Add(name, value);
    else
        TypedWrite(i, value);
}

void TWordReportCustomProperties::Delete(const std::string& name) {
    int32_t i = Index(name);
    if (i < 0) throw EReportEception("Параметр не найден", name);
    Props().Delete(i);
}

// The text converted to the property's type; a text that is not of that type is kept as text,
// so that nothing the caller wrote turns silently into 0, false or today's date.
void TWordReportCustomProperties::TypedWrite(int32_t index0, const std::string& value) {
    TDocxCustomProperties& p = Props();
    std::string type = p.Type(index0), out;
    bool ok;
    // Text types take the value as it is and need no conversion.
    if (type == "lpwstr" || type == "lpstr" || type == "bstr") {
        p.Set(index0, type, value);
        return;
    } else if (type == "i1" || type == "i2" || type == "i4" || type == "i8" || type == "int" || type == "ui1" ||
               type == "ui2" || type == "ui4" || type == "ui8" || type == "uint") {
        ok = ParseInteger(value, out);
    } else if (type == "bool") {
        ok = ParseBool(value, out);
    } else if (type == "filetime" || type == "date") {
        ok = ParseDate(value, out);
    } else if (type == "r4" || type == "r8" || type == "decimal") {
        ok = ParseFloat(value, out);
    } else {
        return;  // other types are not written
    }
    // For a property of type i4, "012" is written as "12". The export's "-" for a missing value is
    // not a number, so the property is turned into the text type lpwstr and shows "-".
    if (ok)
        p.Set(index0, type, out);
    else
        p.Set(index0, "lpwstr", value);
}

// ---------------------------------------------------------------- document

TWordReportDocument::TWordReportDocument(TWordReport* owner) : FOwner(owner), FCustomProperties(this) {}
TWordReportDocument::~TWordReportDocument() { Close(); }

// The common way to the open document. The caller's message says what was being attempted, and the
// exception adds that no document is open.
TDocxDocument& TWordReportDocument::Docx(const char* message) {
    if (!FDocument) throw EReportEception(message, kNotOpen);
    return *FDocument;
}

// The source path is used only in messages; the caller passes it when file is a temporary copy
// whose name would mean nothing to the user.
void TWordReportDocument::Open(const std::filesystem::path& file, const std::filesystem::path& source) {
    const std::string shown = (source.empty() ? file : source).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw EReportEception("Файл не найден", shown);
    // Loaded into a new object that replaces FDocument only on success, so a failed Open leaves a
    // document that was already open as it was.
    auto doc = std::make_unique<TDocxDocument>();
    try {
        doc->LoadFile(file);
    } catch (const Exception& e) {
        throw EReportEception("Ошибка открытия документа", shown, DocxReasonText(e.Message()));
    }
    FDocument = std::move(doc);
}

void TWordReportDocument::Close() { FDocument.reset(); }

// The path in shown replaces the real one in the error text, as source does in Open.
void TWordReportDocument::Save(const std::filesystem::path& file, const std::filesystem::path& shown) {
    TDocxDocument& doc = Docx("Ошибка сохранения документа");
    try {
        doc.SaveFile(file);
    } catch (const Exception& e) {
        throw EReportEception("Ошибка сохранения документа", (shown.empty() ? file : shown).string(),
                              DocxReasonText(e.Message()));
    }
}

// Both ends are forced into the document, and the end is never before the start. In a text of
// length 100, 120 to 50 becomes 100 to 100, and 10 to 5 becomes 10 to 10.
TWordRange TWordReportDocument::GetRange(int64_t start, int64_t stop) {
    TDocxDocument& doc = Docx("Ошибка получения диапазона");
    int64_t len = doc.Length();
    start = std::clamp<int64_t>(start, 0, len);
    return TWordRange{start, std::clamp<int64_t>(stop, start, len)};
}

// The document stores "hide" settings, so the value is inverted on reading and on writing, here
// and for spelling.
bool TWordReportDocument::ShowGrammaticalErrors() {
    return !Docx("Ошибка получения параметра").Hidden("w:hideGrammaticalErrors");
}
void TWordReportDocument::SetShowGrammaticalErrors(bool show) {
    Docx("Ошибка изменения параметра").SetHidden("w:hideGrammaticalErrors", !show);
}
bool TWordReportDocument::ShowSpellingErrors() {
    return !Docx("Ошибка получения параметра").Hidden("w:hideSpellingErrors");
}
void TWordReportDocument::SetShowSpellingErrors(bool show) {
    Docx("Ошибка изменения параметра").SetHidden("w:hideSpellingErrors", !show);
}

// ---------------------------------------------------------------- report

TWordReport::TWordReport() : FDocument(this) {}
TWordReport::~TWordReport() = default;

TDocxDocument& TWordReport::Doc() { return FDocument.Docx("Ошибка получения диапазона"); }

std::string TWordReport::TableBeginLabel(const std::string& name) { return kTableBegin + name + "##"; }
std::string TWordReport::TableEndLabel(const std::string& name) { return kTableEnd + name + "##"; }

// Removes the first "##", then everything up to and including the next, then the last:
// "##TABLE_BEGIN##T1##" becomes "TABLE_BEGIN##T1##", then "T1##", then "T1". A label with fewer
// marks loses only those it has.
std::string TWordReport::TableNameOfLabel(const std::string& label) {
    std::string s = label;
    std::size_t i = s.find("##");
    if (i != std::string::npos) s.erase(i, 2);
    i = s.find("##");
    if (i != std::string::npos) s.erase(0, i + 2);
    i = s.find("##");
    if (i != std::string::npos) s.erase(i, 2);
    return s;
}

// Starts at the end of the selection, so repeated calls walk from hit to hit. Without a hit the
// selection stays where it was.
bool TWordReport::Find(const std::string& label, bool wildcards) {
    std::optional<TDocxRange> r = Doc().Find(label, wildcards, FSelection.End);
    if (!r) return false;
    FSelection = *r;
    return true;
}

// On a hit the caller's range shrinks to the label found; on a miss it is unchanged. FSelection is
// not touched.
bool TWordReport::FindInRange(TWordRange& range, const std::string& label, bool wildcards) {
    std::optional<TDocxRange> r = Doc().Find(label, wildcards, range.Start, range.End);
    if (!r) return false;
    range = *r;
    return true;
}

// Besides answering, it leaves the selection on the label when one is found.
bool TWordReport::LabelExist(const std::string& label, bool wildcards) {
    ResetSelection();
    return Find(label, wildcards);
}

bool TWordReport::LabelExistInRange(const std::string& begin, const std::string& end, const std::string& label,
                                    bool wildcards) {
    // GetRange throws when a marker is missing, so a false answer means that the range exists and
    // the label is not in it.
    return LabelExistInRange(GetRange(begin, end, wildcards), label, wildcards);
}

bool TWordReport::LabelExistInRange(TWordRange range, const std::string& label, bool wildcards) {
    return FindInRange(range, label, wildcards);
}

// Each marker is searched for separately after a reset, so the answer says that both exist, not
// that they stand in the right order.
bool TWordReport::RangeExist(const std::string& beginLabel, const std::string& endLabel) {
    ResetSelection();
    if (!Find(beginLabel, false)) return false;
    ResetSelection();
    return Find(endLabel, false);
}

// The range includes both markers: a begin marker at 10 to 20 and an end marker at 50 to 60 give
// 10 to 60. An end marker that stands before the begin marker gives an empty range at the begin
// marker. The result is also left in FSelection.
TWordRange TWordReport::GetRange(const std::string& beginLabel, const std::string& endLabel, bool wildcards) {
    ResetSelection();
    if (!Find(beginLabel, wildcards)) throw EReportEception(kLabelNotFound, beginLabel);
    int64_t start = FSelection.Start;
    ResetSelection();
    if (!Find(endLabel, wildcards)) throw EReportEception(kLabelNotFound, endLabel);
    int64_t end = FSelection.End;
    FSelection = TWordRange{start, std::max(start, end)};
    return FSelection;
}

TWordRange TWordReport::GetRangeInRange(const std::string& begin, const std::string& end, const std::string& labelBegin,
                                        const std::string& labelEnd, bool wildcards) {
    return GetRangeInRange(GetRange(begin, end, wildcards), labelBegin, labelEnd, false);
}

TWordRange TWordReport::GetRangeInRange(TWordRange range, const std::string& labelBegin, const std::string& labelEnd,
                                        bool wildcards) {
    TWordRange r = range;
    ResetSelection();
    if (!FindInRange(r, labelBegin, wildcards)) throw EReportEception(kLabelNotFound, labelBegin);
    int64_t start = r.Start;
    // The first search narrowed r to the begin label, so the full range is restored before the end
    // label is looked for.
    r = range;
    ResetSelection();
    if (!FindInRange(r, labelEnd, wildcards)) throw EReportEception(kLabelNotFound, labelEnd);
    FSelection = TWordRange{start, std::max(start, r.End)};
    return FSelection;
}

TDocxTable TWordReport::GetTable(const std::string& sectionBegin, const std::string& sectionEnd,
                                 const std::string& tableName) {
    return GetTable(sectionBegin, sectionEnd, TableBeginLabel(tableName), TableEndLabel(tableName));
}

// The block must hold exactly one table; with none or several it is unclear what to fill, and an
// exception names the table.
TDocxTable TWordReport::GetTable(const std::string& sectionBegin, const std::string& sectionEnd,
                                 const std::string& labelBegin, const std::string& labelEnd) {
    TWordRange block = GetRangeInRange(sectionBegin, sectionEnd, labelBegin, labelEnd, false);
    std::vector<TDocxTable> tables = Doc().Tables(block);
    std::string name = TableNameOfLabel(labelBegin);
    if (tables.empty()) throw EReportEception("Не найдено ни одной таблицы", name);
    if (tables.size() > 1) throw EReportEception("Найдено более одного макета таблицы", name);
    return tables.front();
}

// Asks for the same four labels that GetTable needs, but answers false where GetTable would throw.
// The caller can thus record a missing block and go on.
bool TWordReport::TableExist(const std::string& sectionBegin, const std::string& sectionEnd, const std::string& name) {
    ResetSelection();
    if (!Find(sectionBegin, false)) return false;
    int64_t start = FSelection.Start;
    ResetSelection();
    if (!Find(sectionEnd, false)) return false;
    TWordRange section{start, std::max(start, FSelection.End)};
    FSelection = section;
    // Each search gets a fresh copy of the section, because FindInRange overwrites the range it is
    // given.
    TWordRange r = section;
    bool begin = FindInRange(r, TableBeginLabel(name), false);
    r = section;
    bool end = FindInRange(r, TableEndLabel(name), false);
    return begin && end;
}

void TWordReport::FillLabel(const std::string& label, const std::string& text) {
    TDocxDocument& doc = Doc();
    std::optional<TDocxRange> r = doc.Find(label, false, 0);
    if (!r) throw EReportEception(kLabelNotFound, label);
    // The text goes in before the label, taking its first character's run properties; then the
    // label, moved by the inserted characters and paragraph ends, is removed.
    doc.InsertText(r->Start, text, r->Start);
    // A line break in the text takes one position in the document, so CR LF is counted as one
    // character: "a", CR LF, "b" shifts the label by 3, not 4. A label at 10 to 24 is then deleted
    // at 13 to 27.
    std::string marks = ReplaceText(text, "\r\n", "\r");
    int64_t shift = static_cast<int64_t>(utf8::Length(marks));
    doc.Delete(TDocxRange{r->Start + shift, r->End + shift});
    FSelection = TWordRange{r->Start + shift, r->Start + shift};
}

// Works at the start of the selection, so a deletion must set that first. When there is no empty
// paragraph to remove, the selection is reset, and the next Find does not continue from here.
void TWordReport::RemoveEmptyParagraph() {
    TDocxDocument& doc = Doc();
    int64_t pos = FSelection.Start;
    if (pos >= doc.Length()) return;  // nothing after it
    if (doc.RemoveEmptyParagraphAt(pos))
        FSelection = TWordRange{pos, pos};
    else
        ResetSelection();
}

// The range is taken by value because DeleteLabel passes FSelection itself, which is overwritten
// here. Removing the emptied paragraph keeps a label that stood alone on its line from leaving a
// blank line behind.
void TWordReport::DeleteAndTidy(TWordRange range) {
    Doc().Delete(range);
    FSelection = TWordRange{range.Start, range.Start};
    RemoveEmptyParagraph();
}

void TWordReport::DeleteLabel(const std::string& label, bool wildcards) {
    ResetSelection();
    if (!Find(label, wildcards)) throw EReportEception(kLabelNotFound, label);
    DeleteAndTidy(FSelection);
}

void TWordReport::DeleteLabelInRange(const std::string& begin, const std::string& end, const std::string& label,
                                     bool wildcards) {
    DeleteLabelInRange(GetRange(begin, end, wildcards), label, wildcards);
}

void TWordReport::DeleteLabelInRange(TWordRange range, const std::string& label, bool wildcards) {
    // Replaces the section held in range by the label's own range, so the next call deletes only
    // the label.
    if (!FindInRange(range, label, wildcards)) throw EReportEception(kLabelNotFound, label);
    DeleteAndTidy(range);
}

void TWordReport::DeleteRange(TWordRange range) { DeleteAndTidy(range); }

void TWordReport::DeleteRange(const std::string& begin, const std::string& end, bool wildcards) {
    TWordRange r = GetRange(begin, end, wildcards);
    // An end marker standing before its begin marker does not close it.
    ResetSelection();
    // With markers in the wrong order GetRange gives an empty range at the begin marker. For a
    // begin marker at 40 to 60 and an end marker at 10 to 30 it is 40 to 40; its end lies before
    // 60, so the end marker is reported as not found and nothing is deleted.
    Find(begin, wildcards);
    if (r.End < FSelection.End) throw EReportEception(kLabelNotFound, end);
    DeleteAndTidy(r);
}

// Reads the whole file in binary and hands the bytes to the document. An error of the document
// layer is raised again with the file's name, which that layer is not given.
void TWordReport::Picture(const std::filesystem::path& file, int64_t pos) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EReportEception("Файл не найден", file.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        Doc().InsertPicture(pos, bytes);
    } catch (const EDocxError& e) {
        throw EReportEception("Ошибка вставки рисунка", file.string() + ": " + e.Message());
    }
}

void TWordReport::InsertImage(const std::filesystem::path& file, const std::string& label, bool wildcards) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw EReportEception("Файл не найден", file.string());
    ResetSelection();
    if (!Find(label, wildcards)) throw EReportEception(kLabelNotFound, label);
    // The picture goes behind the label, and the label stays in the text, unlike in
    // InsertImageInRange.
    Picture(file, FSelection.End);
    FSelection = TWordRange{FSelection.End, FSelection.End};
}

void TWordReport::InsertImageInRange(const std::filesystem::path& file, const std::string& begin,
                                     const std::string& end, const std::string& label, bool wildcards) {
    TWordRange range = GetRange(begin, end, wildcards);
    if (!FindInRange(range, label, wildcards)) throw EReportEception(kLabelNotFound, label);
    // The picture goes in first and the label after it, so that a picture that cannot be read
    // leaves the label in place.
    Picture(file, range.End);
    // The picture was inserted at the label's end, so the label's own positions have not moved and
    // range still covers exactly the label.
    Doc().Delete(range);
    FSelection = TWordRange{range.Start, range.Start};
}

void TWordReport::FillTable(const std::string& sectionBegin, const std::string& sectionEnd, IReportTable& table) {
    std::string name = table.TableName();
    FillTable(sectionBegin, sectionEnd, TableBeginLabel(name), TableEndLabel(name), table);
}

void TWordReport::FillTable(const std::string& sectionBegin, const std::string& sectionEnd,
                            const std::string& labelBegin, const std::string& labelEnd, IReportTable& table) {
    // The table is fetched while its labels still stand, because they are how it is found. Each
    // label is then looked up anew, since deleting the first moves the second. With its labels
    // gone, the block is no longer a target for ClearTables.
    TDocxTable wordTable = GetTable(sectionBegin, sectionEnd, labelBegin, labelEnd);
    DeleteLabelInRange(sectionBegin, sectionEnd, labelBegin, false);
    DeleteLabelInRange(sectionBegin, sectionEnd, labelEnd, false);
    FillTableData(wordTable, table);
}

void TWordReport::FillTableData(TDocxTable& wordTable, IReportTable& table) {
    const std::string name = table.TableName();
    if (wordTable.RowCount() == 0) throw EReportEception(kBadTable, name);
    // A template table with a single row has only the data row; otherwise row 0 is kept as the
    // heading and row 1 is the data row.
    int32_t dataRow = wordTable.RowCount() == 1 ? 0 : 1;
    int32_t n = table.RowCount();
    // The template already supplies one data row, so only the others are added: 3 records with the
    // data row at 1 insert 2 rows and fill rows 1 to 3. Without records nothing is added, and one
    // row with emptied cells remains.
    if (n > 1) wordTable.InsertRowsBelow(dataRow, n - 1);
    // The data row's cells name the columns; then the rows are written one after the other (a
    // large table is walked once, not once per column).
    const int32_t cols = wordTable.ColumnCount();
    std::vector<std::string> columns;
    std::vector<bool> absent;
    for (int32_t c = 0; c < cols; ++c) {
        if (!wordTable.HasCell(dataRow, c)) throw EReportEception(kBadTable, name);
        // The trimmed cell text is the column name handed to the report table, so the template
        // decides which columns appear and in what order. The cell is emptied at once, so the name
        // does not remain when there are no records.
        columns.push_back(utf8::Trim(wordTable.CellText(dataRow, c)));
        wordTable.SetCellText(dataRow, c, "");
        // A null in row 0 marks the whole column as absent, and its cells then read "-". Row 0 is
        // asked for even when the table has no rows.
        absent.push_back(QsIsNull(table.Col(columns.back(), 0)));
    }
    std::string text;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t c = 0; c < cols; ++c) {
            // A row without a cell for one of the columns ends the filling with an exception, as
            // in the data row above.
            if (!wordTable.HasCell(dataRow + j, c)) throw EReportEception(kBadTable, name);
            text = absent[static_cast<std::size_t>(c)]
                       ? std::string()
                       : QsVariantShownText(table.Col(columns[static_cast<std::size_t>(c)], j));
            wordTable.SetCellText(dataRow + j, c, text.empty() ? std::string("-") : text);
        }
}

void TWordReport::ClearTables() {
    // The blocks are found in one pass (each end marker after its begin marker) and deleted
    // together, each with up to two empty paragraphs at its place, as a deleted range and the
    // removal after it take them.
    TDocxDocument& doc = Doc();
    // With wildcards on, the star stands for the table's name, so one search finds the begin label
    // of whichever block comes next.
    const std::string pattern = std::string(kTableBegin) + "*##";
    std::vector<TDocxRange> blocks;
    int64_t from = 0;
    while (std::optional<TDocxRange> b = doc.Find(pattern, true, from)) {
        std::string begin = doc.Text(*b);
        // The end label is made from the begin label just found: "##TABLE_BEGIN##T1##" gives
        // "##TABLE_END##T1##". It is then searched for literally and only behind the begin label.
        std::string end = ReplaceText(begin, "TABLE_BEGIN", "TABLE_END");
        std::optional<TDocxRange> e = doc.Find(end, false, b->End);
        if (!e) throw EReportEception(kLabelNotFound, end);
        blocks.push_back(TDocxRange{b->Start, e->End});
        // Going on behind the end label keeps the blocks in ascending order and free of overlaps;
        // a begin label inside a block goes away with that block.
        from = e->End;
    }
    // Deleted in one call because the positions were all taken from the unchanged text; removing
    // the blocks one by one would shift those still to come.
    doc.DeleteRanges(std::move(blocks), 2);
    ResetSelection();
}

void TWordReport::UpdateFields() {
    TDocxDocument& doc = Doc();
    TDocxCustomProperties& props = doc.CustomProperties();
    // The values by lower-case name, the first of a name counting, read once for all fields.
    std::unordered_map<std::string, std::string> values;
    // emplace does not replace an existing key, which is what makes the first property of a name
    // count.
    for (int32_t i = 0, n = props.Count(); i < n; ++i) values.emplace(utf8::Lower(props.Name(i)), props.Value(i));
    doc.UpdateDocPropertyFields([&](const std::string& name) -> std::optional<std::string> {
        // Names are lower-cased here as they were when the map was filled, so a field finds its
        // property whatever the letter case.
        auto it = values.find(utf8::Lower(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    });
}

// Searches the document directly from position 0, so the selection is not moved.
void TWordReport::CheckErrorLabel() {
    if (!Doc().Find(kErrorLabel, false, 0)) throw EReportEception("Отсутствует метка с сообщением об ошибках");
}

}  // namespace cvp
