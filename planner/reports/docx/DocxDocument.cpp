#include "planner/reports/docx/DocxDocument.h"

#include "platform/AtomicFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>

namespace cvp {

namespace {

constexpr const char* kWNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kOfficeDocRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kCustomRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
constexpr const char* kCustomNs = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
constexpr const char* kVtNs = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
constexpr const char* kPropFmtId = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
constexpr int64_t kEmuPerPixel = 9525;  // at 96 dpi
constexpr int64_t kEmuPerTwip = 635;

constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// Element names mostly share their "w:" prefix, so the third character decides most comparisons.
inline bool NameIs(const char* a, const char* name) {
    if (a[0] != name[0] || a[0] == 0) return a[0] == name[0];
    if (a[1] != name[1] || a[1] == 0) return a[1] == name[1];
    return a[2] == name[2] && std::strcmp(a + 2, name + 2) == 0;
}

inline bool Is(pugi::xml_node n, const char* name) { return n.type() == pugi::node_element && NameIs(n.name(), name); }

struct TStringWriter : pugi::xml_writer {
    std::string Out;
    void write(const void* data, std::size_t size) override { Out.append(static_cast<const char*>(data), size); }
};

// The XML deflated as pugixml writes it: a large part is never held whole.
struct TDeflateWriter : pugi::xml_writer {
    TDocxDeflater Out;
    void write(const void* data, std::size_t size) override { Out.Append(data, size); }
};

// Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF): such text is written as it stands.
bool WellFormedUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
            (c == 0xF4 && c1 > 0x8F))
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Every XML part the document writes passes through here, so that only characters XML 1.0 allows
// reach the file. pugixml writes the control characters of texts and attribute values as
// references ("&#11;"), which XML 1.0 forbids: those are left out, except tab, line feed and
// carriage return. Bytes that are no UTF-8, U+FFFE, U+FFFF and control characters standing raw
// (in a template's comments or processing instructions) become U+FFFD.
class TXmlCharsWriter : public pugi::xml_writer {
public:
    explicit TXmlCharsWriter(pugi::xml_writer& out) : FOut(out) {}
    void write(const void* data, std::size_t size) override {
        FPending.append(static_cast<const char*>(data), size);
        Filter(false);
    }
    void Finish() { Filter(true); }

private:
    static constexpr const char* kReplacement = "\xEF\xBF\xBD";
    static std::size_t SequenceLength(unsigned char c) {
        return c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    // Whether the eight bytes at p are all printable ASCII other than '&' (nothing to look at).
    static bool PlainWord(const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        const std::uint64_t amp = w ^ (ones * '&');
        return (w & highs) == 0 && ((w - ones * 0x20) & ~w & highs) == 0 && ((amp - ones) & ~amp & highs) == 0;
    }
    // Writes what is pending; a sequence or reference that may go on in the next write stays
    // pending unless `last`.
    void Filter(bool last) {
        const char* s = FPending.data();
        const std::size_t size = FPending.size();
        std::size_t clean = 0;  // start of the bytes not written yet
        std::size_t i = 0;
        auto replace = [&](std::size_t n, bool withReplacement) {
            FOut.write(s + clean, i - clean);
            if (withReplacement) FOut.write(kReplacement, 3);
            i += n;
            clean = i;
        };
        while (i < size) {
            while (i + 8 <= size && PlainWord(s + i)) i += 8;
            if (i == size) break;
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == '&') {
                if (i + 1 < size && s[i + 1] != '#') {
                    ++i;
                    continue;
                }
                if (i + 5 > size && !last) break;
                // pugixml's references of control characters are "&#" and two digits.
                if (i + 5 <= size && s[i + 1] == '#' && Digit(s[i + 2]) && Digit(s[i + 3]) && s[i + 4] == ';') {
                    const int v = (s[i + 2] - '0') * 10 + (s[i + 3] - '0');
                    if (v != 9 && v != 10 && v != 13 && v < 32) {
                        replace(5, false);
                        continue;
                    }
                }
                ++i;
                continue;
            }
            if ((c >= 0x20 && c < 0x80) || c == '\t' || c == '\n' || c == '\r') {
                ++i;
                continue;
            }
            const std::size_t n = SequenceLength(c);
            if (n > 0 && i + n > size && !last) {
                bool prefix = true;  // what there is may still become a sequence
                for (std::size_t k = i + 1; k < size; ++k)
                    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) prefix = false;
                if (prefix) break;
            }
            if (n > 0 && i + n <= size && WellFormedUtf8(std::string_view(s + i, n))) {
                const bool nonCharacter = c == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                                          static_cast<unsigned char>(s[i + 2]) >= 0xBE;  // U+FFFE, U+FFFF
                if (nonCharacter)
                    replace(n, true);
                else
                    i += n;
                continue;
            }
            replace(1, true);
        }
        FOut.write(s + clean, i - clean);
        FPending.erase(0, i);
    }
    pugi::xml_writer& FOut;
    std::string FPending;
};

void Save(const pugi::xml_document& doc, pugi::xml_writer& out) {
    TXmlCharsWriter chars(out);
    doc.save(chars, "", pugi::format_raw, pugi::encoding_utf8);
    chars.Finish();
}

TDocxDeflater SerializeDeflated(const pugi::xml_document& doc) {
    TDeflateWriter writer;
    Save(doc, writer);
    writer.Out.Finish();
    return std::move(writer.Out);
}

std::string Serialize(const pugi::xml_document& doc) {
    TStringWriter writer;
    Save(doc, writer);
    return std::move(writer.Out);
}

// Parses a part within the limits of a parsed part: its size and markup are checked before the
// parse (pugixml takes several times the text's size), its depth after it, so that the walks of
// the text map, which recurse along the tree, stay shallow.
void Parse(pugi::xml_document& doc, const std::string& bytes, const std::string& name) {
    if (bytes.size() > TDocxDocument::MaxXmlPartSize)
        throw EDocxError(name + " is larger than " + std::to_string(TDocxDocument::MaxXmlPartSize >> 20) + " MB");
    const auto markup = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '<') +
                                                 std::count(bytes.begin(), bytes.end(), '='));
    if (markup > TDocxDocument::MaxXmlMarkup)
        throw EDocxError(name + " holds more than " + std::to_string(TDocxDocument::MaxXmlMarkup) +
                         " elements and attributes");
    pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), kParse, pugi::encoding_utf8);
    if (!r) throw EDocxError("damaged XML in " + name + ": " + r.description());
    struct TDepth : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node&) override { return depth() < TDocxDocument::MaxDepth; }
    } walker;
    if (!doc.traverse(walker))
        throw EDocxError(name + " nests elements deeper than " + std::to_string(TDocxDocument::MaxDepth) + " levels");
}

// Element children, skipping text between elements.
template <typename F>
void ForElements(pugi::xml_node n, F&& f) {
    for (pugi::xml_node c = n.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_element) f(c);
        c = next;
    }
}

pugi::xml_node FirstElement(pugi::xml_node n, const char* name) {
    for (pugi::xml_node c : n.children())
        if (Is(c, name)) return c;
    return {};
}

// The w:t elements of inserted text: never taken as the template's own text by Find.
using TDataText = TNodeSet;

// A w:t keeping blanks, recorded as inserted text.
pugi::xml_node AppendDataText(pugi::xml_node run, const char* text, TDataText* data) {
    pugi::xml_node t = run.append_child("w:t");
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text);
    if (data != nullptr) data->insert(t.internal_object());
    return t;
}

// A text as the content of a run: w:t pieces, w:tab for TAB and w:br for U+000B (the line break
// of the text model).
void AppendRunText(pugi::xml_node run, const std::u32string& text, TDataText* data) {
    std::u32string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        AppendDataText(run, utf8::FromU32(piece).c_str(), data);
        piece.clear();
    };
    for (char32_t c : text) {
        if (c == U'\t' || c == U'\v') {
            flush();
            run.append_child(c == U'\t' ? "w:tab" : "w:br");
        } else {
            piece += c;
        }
    }
    flush();
}

// A run of one line of text before `before` (at the end when null), with a copy of the run properties.
void AppendTextRun(pugi::xml_node parent, pugi::xml_node before, pugi::xml_node rPr, const std::u32string& line,
                   TDataText* data) {
    if (line.empty()) return;
    pugi::xml_node run = before ? parent.insert_child_before("w:r", before) : parent.append_child("w:r");
    if (rPr) run.append_copy(rPr);
    AppendRunText(run, line, data);
}

// Lines of a text: CR LF, CR and LF end a line.
std::vector<std::u32string> Lines(const std::string& text) {
    std::vector<std::u32string> lines(1);
    std::u32string s = utf8::ToU32(text);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'\r' || s[i] == U'\n') {
            if (s[i] == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += s[i];
        }
    }
    return lines;
}

bool IsBlock(pugi::xml_node n) { return Is(n, "w:p") || Is(n, "w:tbl") || Is(n, "w:sdt") || Is(n, "w:customXml"); }

pugi::xml_node NextBlock(pugi::xml_node n) {
    for (pugi::xml_node c = n.next_sibling(); c; c = c.next_sibling())
        if (IsBlock(c) || Is(c, "w:sectPr")) return c;
    return {};
}
pugi::xml_node PrevBlock(pugi::xml_node n) {
    for (pugi::xml_node c = n.previous_sibling(); c; c = c.previous_sibling())
        if (IsBlock(c)) return c;
    return {};
}

// A run holding nothing but its properties.
bool RunEmpty(pugi::xml_node run) {
    for (pugi::xml_node c : run.children())
        if (c.type() == pugi::node_element && !Is(c, "w:rPr") && !Is(c, "w:lastRenderedPageBreak")) return false;
    return true;
}

// No text and nothing else shown: only properties, bookmarks, proofing marks and empty runs.
bool ParagraphEmpty(pugi::xml_node p) {
    for (pugi::xml_node c : p.children()) {
        if (c.type() != pugi::node_element) continue;
        if (Is(c, "w:pPr") || Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd") || Is(c, "w:proofErr") ||
            Is(c, "w:permStart") || Is(c, "w:permEnd"))
            continue;
        if (Is(c, "w:r") && RunEmpty(c)) continue;
        return false;
    }
    return true;
}

std::string PlainParagraphText(pugi::xml_node p);

void CollectText(pugi::xml_node n, std::string& out) {
    ForElements(n, [&](pugi::xml_node c) {
        if (Is(c, "w:t"))
            out += c.text().get();
        else if (Is(c, "w:tab") || Is(c, "w:ptab"))
            out += '\t';
        else if (Is(c, "w:br") || Is(c, "w:cr"))
            out += '\v';
        else if (Is(c, "w:r") || Is(c, "w:hyperlink") || Is(c, "w:smartTag") || Is(c, "w:ins") || Is(c, "w:moveTo") ||
                 Is(c, "w:fldSimple") || Is(c, "w:customXml") || Is(c, "w:sdtContent") || Is(c, "w:sdt") ||
                 Is(c, "w:dir") || Is(c, "w:bdo"))
            CollectText(c, out);
    });
}

std::string PlainParagraphText(pugi::xml_node p) {
    std::string out;
    CollectText(p, out);
    return out;
}

// Paragraphs of a cell, including those of nested tables, in order.
void CellParagraphs(pugi::xml_node n, std::vector<pugi::xml_node>& out) {
    ForElements(n, [&](pugi::xml_node c) {
        if (Is(c, "w:p"))
            out.push_back(c);
        else if (Is(c, "w:tbl") || Is(c, "w:tr") || Is(c, "w:tc") || Is(c, "w:sdt") || Is(c, "w:sdtContent") ||
                 Is(c, "w:customXml"))
            CellParagraphs(c, out);
    });
}

// First w:rPr of a run among the node's descendants, in document order.
pugi::xml_node FirstRunProps(pugi::xml_node n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (Is(c, "w:r")) {
            if (pugi::xml_node rPr = FirstElement(c, "w:rPr")) return rPr;
            continue;
        }
        if (pugi::xml_node found = FirstRunProps(c)) return found;
    }
    return {};
}

// Removes everything of a paragraph but its properties and the first run's properties (kept on an empty run).
void EmptyParagraph(pugi::xml_node p, pugi::xml_node rPr) {
    pugi::xml_document keep;
    if (rPr) keep.append_copy(rPr);
    for (pugi::xml_node c = p.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (!Is(c, "w:pPr")) p.remove_child(c);
        c = next;
    }
    if (keep.first_child()) p.append_child("w:r").append_copy(keep.first_child());
}

}  // namespace

// ---------------------------------------------------------------- text map

struct TDocxDocument::TItem {
    pugi::xml_node Node;  // w:t, w:tab, w:br, or a zero-width element
    std::size_t Pos = 0;
    std::size_t Len = 0;
    bool Text = false;
    bool Data = false;  // a w:t of inserted text
};

struct TDocxDocument::TPara {
    pugi::xml_node P;
    int64_t Start = 0;
    std::u32string Text;
    std::u32string Lower;  // empty when the text has no capital letter: then Text serves
    std::vector<TItem> Items;
    bool Fields = false;   // holds a field's start, instruction or a simple field
    bool HasData = false;  // holds inserted text
    bool Dead = false;     // removed while ranges are deleted together (DeleteRanges)
    bool Stale = false;    // changed then: read again at the end
    const std::u32string& Folded() const { return Lower.empty() ? Text : Lower; }
};

namespace {

// Appends the UTF-8 text's characters (ASCII ones directly, the rest decoded).
void AppendU32(std::u32string& out, const char* s) {
    for (; *s != 0 && static_cast<unsigned char>(*s) < 0x80; ++s) out += static_cast<char32_t>(*s);
    if (*s != 0) out += utf8::ToU32(s);
}

// One bit (the character's low six bits) for each character of a text: a paragraph whose mask
// lacks a bit of the pattern's mask cannot hold the pattern.
inline uint64_t CharBit(char32_t c) { return uint64_t{1} << (static_cast<uint32_t>(c) & 63u); }

uint64_t CharMask(const std::u32string& text) {
    uint64_t mask = 0;
    for (char32_t c : text) mask |= CharBit(c);
    return mask;
}

// The paragraph's text in small letters, kept only when it differs from the text; the mask of
// the small letters.
uint64_t Fold(const std::u32string& text, std::u32string& lower) {
    lower.clear();
    auto first = std::find_if(text.begin(), text.end(), [](char32_t c) { return utf8::ToLower(c) != c; });
    if (first == text.end()) return CharMask(text);
    lower.resize(text.size());
    std::transform(text.begin(), text.end(), lower.begin(), [](char32_t c) { return utf8::ToLower(c); });
    return CharMask(lower);
}

// In the folded text, inserted text stands as this value, which no pattern holds.
constexpr char32_t kDataChar = 0x110000;

}  // namespace

uint64_t TDocxDocument::FoldParagraph(std::size_t i) {
    TPara& p = FParas[i];
    uint64_t mask = Fold(p.Text, p.Lower);
    if (!p.HasData) return mask;
    if (p.Lower.empty()) p.Lower = p.Text;
    for (const TItem& it : p.Items)
        if (it.Data) std::fill_n(p.Lower.begin() + static_cast<std::ptrdiff_t>(it.Pos), it.Len, kDataChar);
    return mask;
}

TDocxDocument::TDocxDocument() = default;
TDocxDocument::~TDocxDocument() = default;

void TDocxDocument::Changed() {
    FMapValid = false;
    FDocChanged = true;
}

void TDocxDocument::Rewalk(std::size_t i) {
    TPara& p = FParas[i];
    p.Text.clear();
    p.Items.clear();
    p.Fields = false;
    p.HasData = false;
    WalkInline(p.P, p);
    FMasks[i] = FoldParagraph(i);
}

void TDocxDocument::Renumber(std::size_t from) {
    int64_t pos = from == 0 ? 0 : FParas[from - 1].Start + static_cast<int64_t>(FParas[from - 1].Text.size()) + 1;
    for (std::size_t i = from; i < FParas.size(); ++i) {
        FParas[i].Start = pos;
        pos += static_cast<int64_t>(FParas[i].Text.size()) + 1;
    }
}

void TDocxDocument::EnsureMap() {
    if (!FMapValid) BuildMap();
}

void TDocxDocument::BuildMap() {
    const std::size_t expected = FParas.size() + FNewParagraphs;
    FNewParagraphs = 0;
    FParas.clear();
    FParas.reserve(expected);
    WalkBlocks(FBody);
    FMasks.resize(FParas.size());
    int64_t pos = 0;
    for (std::size_t i = 0; i < FParas.size(); ++i) {
        TPara& p = FParas[i];
        p.Start = pos;
        FMasks[i] = FoldParagraph(i);
        pos += static_cast<int64_t>(p.Text.size()) + 1;
    }
    FMapValid = true;
}

void TDocxDocument::WalkBlocks(pugi::xml_node container) {
    ForElements(container, [&](pugi::xml_node n) {
        // Every name looked for has the "w:" prefix; the next character sorts them (and skips the
        // properties of tables, rows and cells at once).
        const char* name = n.name();
        if (name[0] != 'w' || name[1] != ':') return;
        switch (name[2]) {
            case 'p':
                if (name[3] == 0) {
                    FParas.push_back(TPara{});
                    FParas.back().P = n;
                    WalkInline(n, FParas.back());
                }
                break;
            case 't':
                if (NameIs(name, "w:tbl") || NameIs(name, "w:tr") || NameIs(name, "w:tc")) WalkBlocks(n);
                break;
            case 's':
                if (NameIs(name, "w:sdtContent")) {
                    WalkBlocks(n);
                } else if (NameIs(name, "w:sdt")) {
                    if (pugi::xml_node c = FirstElement(n, "w:sdtContent")) WalkBlocks(c);
                }
                break;
            case 'c':
                if (NameIs(name, "w:customXml")) WalkBlocks(n);
                break;
            default: break;
        }
    });
}

void TDocxDocument::WalkInline(pugi::xml_node container, TPara& para) {
    ForElements(container, [&](pugi::xml_node n) {
        const char* name = n.name();  // ForElements gives elements only
        // Runs and paragraph properties first: nearly every child is one of them.
        if (NameIs(name, "w:r")) {
            WalkRun(n, para);
        } else if (NameIs(name, "w:pPr") || NameIs(name, "w:del") || NameIs(name, "w:moveFrom")) {
        } else if (NameIs(name, "w:hyperlink") || NameIs(name, "w:smartTag") || NameIs(name, "w:ins") ||
                   NameIs(name, "w:moveTo") || NameIs(name, "w:fldSimple") || NameIs(name, "w:customXml") ||
                   NameIs(name, "w:dir") || NameIs(name, "w:bdo")) {
            if (NameIs(name, "w:fldSimple")) para.Fields = true;
            WalkInline(n, para);
        } else if (NameIs(name, "w:sdt")) {
            if (pugi::xml_node c = FirstElement(n, "w:sdtContent")) WalkInline(c, para);
        } else {
            para.Items.push_back(TItem{n, para.Text.size(), 0, false});
        }
    });
}

void TDocxDocument::WalkRun(pugi::xml_node run, TPara& para) {
    ForElements(run, [&](pugi::xml_node n) {
        const char* name = n.name();
        if (NameIs(name, "w:rPr")) return;
        if (NameIs(name, "w:t")) {
            const std::size_t at = para.Text.size();
            AppendU32(para.Text, n.text().get());
            const bool data = !FDataText.empty() && FDataText.count(n.internal_object()) != 0;
            para.HasData = para.HasData || data;
            para.Items.push_back(TItem{n, at, para.Text.size() - at, true, data});
        } else if (NameIs(name, "w:tab") || NameIs(name, "w:ptab")) {
            para.Items.push_back(TItem{n, para.Text.size(), 1, false});
            para.Text += U'\t';
        } else if (NameIs(name, "w:br") || NameIs(name, "w:cr")) {
            para.Items.push_back(TItem{n, para.Text.size(), 1, false});
            para.Text += std::strcmp(n.attribute("w:type").as_string(), "page") == 0 ? U'\f' : U'\v';
        } else if (NameIs(name, "w:noBreakHyphen")) {
            para.Items.push_back(TItem{n, para.Text.size(), 1, false});
            para.Text += U'\u2011';
        } else if (NameIs(name, "w:delText")) {
        } else {
            if (NameIs(name, "w:fldChar") || NameIs(name, "w:instrText")) para.Fields = true;
            para.Items.push_back(TItem{n, para.Text.size(), 0, false});
        }
    });
}

std::size_t TDocxDocument::ParaAt(int64_t pos) {
    EnsureMap();
    if (FParas.empty()) throw EDocxError("the document has no paragraph");
    auto it =
        std::upper_bound(FParas.begin(), FParas.end(), pos, [](int64_t v, const TPara& p) { return v < p.Start; });
    if (it == FParas.begin()) return 0;
    return static_cast<std::size_t>(it - FParas.begin() - 1);
}

int64_t TDocxDocument::Length() {
    EnsureMap();
    if (FParas.empty()) return 0;
    return FParas.back().Start + static_cast<int64_t>(FParas.back().Text.size()) + 1;
}

std::string TDocxDocument::Text(TDocxRange range) {
    EnsureMap();
    std::u32string out;
    if (FParas.empty() || range.End <= range.Start) return {};
    for (std::size_t pi = ParaAt(range.Start); pi < FParas.size() && FParas[pi].Start < range.End; ++pi) {
        const TPara& p = FParas[pi];
        int64_t a = std::max(range.Start, p.Start);
        int64_t end = p.Start + static_cast<int64_t>(p.Text.size()) + 1;
        int64_t b = std::min(range.End, end);
        for (int64_t i = a; i < b; ++i) {
            std::size_t k = static_cast<std::size_t>(i - p.Start);
            out += k < p.Text.size() ? p.Text[k] : U'\r';
        }
    }
    return utf8::FromU32(out);
}

std::vector<std::string> TDocxDocument::Paragraphs() {
    EnsureMap();
    std::vector<std::string> out;
    for (const TPara& p : FParas) out.push_back(utf8::FromU32(p.Text));
    return out;
}

// ---------------------------------------------------------------- find

namespace {

bool ChunkAt(const std::u32string& text, std::size_t at, const std::u32string& chunk, bool wild) {
    if (at + chunk.size() > text.size()) return false;
    for (std::size_t k = 0; k < chunk.size(); ++k)
        if (text[at + k] == kDataChar || (!(wild && chunk[k] == U'?') && text[at + k] != chunk[k])) return false;
    return true;
}

}  // namespace

std::optional<TDocxRange> TDocxDocument::Find(const std::string& what, bool wildcards, int64_t from, int64_t to) {
    EnsureMap();
    if (what.empty() || FParas.empty()) return std::nullopt;
    std::u32string pattern = utf8::ToU32(utf8::Lower(what));
    // Wildcard patterns split at "*": the first chunk is anchored, each further one is found leftmost.
    std::vector<std::u32string> chunks(1);
    for (char32_t c : pattern) {
        if (wildcards && c == U'*')
            chunks.emplace_back();
        else
            chunks.back() += c;
    }
    uint64_t need = 0;
    for (char32_t c : pattern)
        if (!(wildcards && (c == U'*' || c == U'?'))) need |= CharBit(c);
    from = std::max<int64_t>(from, 0);
    // The paragraphs starting before `to`; those whose masks lack a bit of the pattern are not read.
    const std::size_t last = static_cast<std::size_t>(
        std::lower_bound(FParas.begin(), FParas.end(), to, [](const TPara& p, int64_t v) { return p.Start < v; }) -
        FParas.begin());
    for (std::size_t pi = ParaAt(from); pi < last; ++pi) {
        if ((FMasks[pi] & need) != need) continue;
        const TPara& p = FParas[pi];
        const std::u32string& text = p.Folded();
        std::size_t first = from > p.Start ? static_cast<std::size_t>(from - p.Start) : 0;
        // A first chunk that starts with a plain character is looked for by that character.
        const bool lead = !chunks[0].empty() && !(wildcards && chunks[0][0] == U'?');
        for (std::size_t i = first; i <= text.size(); ++i) {
            if (lead) {
                i = text.find(chunks[0][0], i);
                if (i == std::u32string::npos) break;
            }
            if (!ChunkAt(text, i, chunks[0], wildcards)) continue;
            std::size_t end = i + chunks[0].size();
            bool ok = true;
            for (std::size_t c = 1; c < chunks.size() && ok; ++c) {
                std::size_t j = end;
                while (j + chunks[c].size() <= text.size() && !ChunkAt(text, j, chunks[c], wildcards)) ++j;
                if (j + chunks[c].size() > text.size())
                    ok = false;
                else
                    end = j + chunks[c].size();
            }
            if (!ok) break;  // no later start can match either
            if (end == i) continue;
            // A "*" never stands for inserted text.
            if (p.HasData && std::find(text.begin() + static_cast<std::ptrdiff_t>(i),
                                       text.begin() + static_cast<std::ptrdiff_t>(end),
                                       kDataChar) != text.begin() + static_cast<std::ptrdiff_t>(end))
                continue;
            int64_t s = p.Start + static_cast<int64_t>(i), e = p.Start + static_cast<int64_t>(end);
            if (e > to) return std::nullopt;
            return TDocxRange{s, e};
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- delete

void TDocxDocument::DeleteInPara(std::size_t para, std::size_t a, std::size_t b) {
    if (a >= b) return;
    TPara& p = FParas[para];
    std::vector<pugi::xml_node> remove;
    std::vector<pugi::xml_node> runs;
    // Only the items from the one holding `a` up to `b` are read. The items before `a` stay true
    // (a shortened text item keeps its place), which the deletion of several ranges relies on.
    auto k = static_cast<std::size_t>(
        std::lower_bound(p.Items.begin(), p.Items.end(), a, [](const TItem& it, std::size_t v) { return it.Pos < v; }) -
        p.Items.begin());
    if (k > 0 && p.Items[k - 1].Pos + p.Items[k - 1].Len > a) --k;
    for (; k < p.Items.size() && p.Items[k].Pos < b; ++k) {
        TItem& it = p.Items[k];
        if (it.Len > 0) {
            std::size_t s = std::max(a, it.Pos), e = std::min(b, it.Pos + it.Len);
            if (s >= e) continue;
            if (it.Text && !(s == it.Pos && e == it.Pos + it.Len)) {
                std::u32string t = utf8::ToU32(it.Node.text().get());
                t.erase(s - it.Pos, e - s);
                it.Node.text().set(utf8::FromU32(t).c_str());
                it.Len -= e - s;
            } else {
                remove.push_back(it.Node);
            }
        } else if (it.Pos > a) {
            remove.push_back(it.Node);
        } else {
            continue;
        }
        if (Is(it.Node.parent(), "w:r")) runs.push_back(it.Node.parent());
    }
    for (pugi::xml_node n : remove) n.parent().remove_child(n);
    std::sort(runs.begin(), runs.end(),
              [](pugi::xml_node x, pugi::xml_node y) { return x.internal_object() < y.internal_object(); });
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    for (pugi::xml_node r : runs)
        if (RunEmpty(r)) r.parent().remove_child(r);
}

void TDocxDocument::JoinParagraphs(std::size_t p1, std::size_t o1, std::size_t p2, std::size_t o2) {
    pugi::xml_node P1 = FParas[p1].P, P2 = FParas[p2].P;
    DeleteInPara(p1, o1, FParas[p1].Text.size());
    DeleteInPara(p2, 0, o2);
    for (pugi::xml_node n = P1.next_sibling(); n && n != P2;) {
        pugi::xml_node next = n.next_sibling();
        P1.parent().remove_child(n);
        n = next;
    }
    // P1's remaining content goes to the front of P2, which keeps its own properties.
    pugi::xml_node anchor = FirstElement(P2, "w:pPr");
    for (pugi::xml_node c = P1.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (!Is(c, "w:pPr")) anchor = anchor ? P2.insert_move_after(c, anchor) : P2.prepend_move(c);
        c = next;
    }
    P1.parent().remove_child(P1);
}

void TDocxDocument::Delete(TDocxRange range) {
    EnsureMap();
    if (FParas.empty()) return;
    range.Start = std::clamp<int64_t>(range.Start, 0, Length());
    range.End = std::clamp<int64_t>(range.End, range.Start, Length());
    if (range.End <= range.Start) return;
    std::size_t p1 = ParaAt(range.Start), p2 = ParaAt(range.End);
    std::size_t o1 = static_cast<std::size_t>(range.Start - FParas[p1].Start);
    std::size_t o2 = static_cast<std::size_t>(range.End - FParas[p2].Start);
    o1 = std::min(o1, FParas[p1].Text.size());
    o2 = std::min(o2, FParas[p2].Text.size());
    FDocChanged = true;
    // The text map is mended where the deletion touched it, not rebuilt.
    if (p1 == p2) {
        DeleteInPara(p1, o1, o2);
        Rewalk(p1);
        Renumber(p1);
        return;
    }
    pugi::xml_node P1 = FParas[p1].P, P2 = FParas[p2].P;
    if (P1.parent() == P2.parent()) {
        JoinParagraphs(p1, o1, p2, o2);
        // Every paragraph from P1 up to P2 in document order lay in what was removed.
        FParas.erase(FParas.begin() + static_cast<std::ptrdiff_t>(p1),
                     FParas.begin() + static_cast<std::ptrdiff_t>(p2));
        FMasks.erase(FMasks.begin() + static_cast<std::ptrdiff_t>(p1),
                     FMasks.begin() + static_cast<std::ptrdiff_t>(p2));
        Rewalk(p1);
        Renumber(p1);
    } else {
        // Ends at different levels (one inside a table): the text goes, the structure stays.
        DeleteInPara(p1, o1, FParas[p1].Text.size());
        for (std::size_t k = p1 + 1; k < p2; ++k) DeleteInPara(k, 0, FParas[k].Text.size());
        DeleteInPara(p2, 0, o2);
        for (std::size_t k = p1; k <= p2; ++k) Rewalk(k);
        Renumber(p1);
    }
}

namespace {

// An empty paragraph that may go: not the last block of its cell or of the body, no section
// break, and not the one paragraph between two tables.
bool RemovableEmptyParagraph(pugi::xml_node P) {
    if (!ParagraphEmpty(P)) return false;
    if (pugi::xml_node pPr = FirstElement(P, "w:pPr"); pPr && FirstElement(pPr, "w:sectPr")) return false;
    pugi::xml_node next = NextBlock(P);
    if (!next || Is(next, "w:sectPr")) return false;  // a cell and the body end with a paragraph
    pugi::xml_node prev = PrevBlock(P);
    if (Is(next, "w:tbl") && prev && Is(prev, "w:tbl")) return false;  // tables stay apart
    return true;
}

}  // namespace

bool TDocxDocument::RemoveEmptyParagraphAt(int64_t pos) {
    EnsureMap();
    if (FParas.empty() || pos < 0 || pos >= Length()) return false;
    std::size_t pi = ParaAt(pos);
    const TPara& p = FParas[pi];
    if (!p.Text.empty() || pos != p.Start) return false;
    pugi::xml_node P = p.P;
    if (!RemovableEmptyParagraph(P)) return false;
    P.parent().remove_child(P);
    FDocChanged = true;
    FParas.erase(FParas.begin() + static_cast<std::ptrdiff_t>(pi));
    FMasks.erase(FMasks.begin() + static_cast<std::ptrdiff_t>(pi));
    if (!FParas.empty()) Renumber(pi);
    return true;
}

void TDocxDocument::DeleteRanges(std::vector<TDocxRange> ranges, int emptyParagraphs) {
    EnsureMap();
    if (FParas.empty()) return;
    const int64_t length = Length();
    for (TDocxRange& r : ranges) {
        r.Start = std::clamp<int64_t>(r.Start, 0, length);
        r.End = std::clamp<int64_t>(r.End, r.Start, length);
    }
    std::sort(ranges.begin(), ranges.end(), [](const TDocxRange& x, const TDocxRange& y) { return x.Start < y.Start; });
    // Ranges that overlap or touch become one.
    std::vector<TDocxRange> joined;
    for (const TDocxRange& r : ranges) {
        if (r.End <= r.Start) continue;
        if (!joined.empty() && r.Start <= joined.back().End)
            joined.back().End = std::max(joined.back().End, r.End);
        else
            joined.push_back(r);
    }
    if (joined.empty()) return;
    FDocChanged = true;
    // From the last range to the first: what a deletion changes lies at or after its start, so the
    // map stays true for every range before it. Removed paragraphs are marked dead and the changed
    // ones read again once at the end, instead of mending the whole map after each range.
    std::vector<std::size_t> skip(FParas.size());  // dead entries: where to look on for a live one
    for (std::size_t i = 0; i < skip.size(); ++i) skip[i] = i + 1;
    auto nextLive = [&](std::size_t i) {
        std::size_t j = i + 1;
        std::vector<std::size_t> path;
        while (j < FParas.size() && FParas[j].Dead) {
            path.push_back(j);
            j = skip[j];
        }
        for (std::size_t k : path) skip[k] = j;
        return j;
    };
    std::vector<std::size_t> stale;
    for (auto r = joined.rbegin(); r != joined.rend(); ++r) {
        const std::size_t p1 = ParaAt(r->Start), p2 = ParaAt(r->End);
        const std::size_t o1 = std::min(static_cast<std::size_t>(r->Start - FParas[p1].Start), FParas[p1].Text.size());
        const std::size_t o2 = std::min(static_cast<std::size_t>(r->End - FParas[p2].Start), FParas[p2].Text.size());
        pugi::xml_node P1 = FParas[p1].P, P2 = FParas[p2].P;
        if (p1 == p2) {
            DeleteInPara(p1, o1, o2);
        } else if (P1.parent() == P2.parent()) {
            JoinParagraphs(p1, o1, p2, o2);
            // The first entry stands for the joined paragraph: its items before the range still hold.
            FParas[p1].P = P2;
            for (std::size_t k = p1 + 1; k <= p2; ++k) FParas[k].Dead = true;
        } else {
            DeleteInPara(p1, o1, FParas[p1].Text.size());
            for (std::size_t k = p1 + 1; k < p2; ++k) DeleteInPara(k, 0, FParas[k].Text.size());
            DeleteInPara(p2, 0, o2);
            for (std::size_t k = p1 + 1; k <= p2; ++k) stale.push_back(k);
        }
        stale.push_back(p1);
        // The empty paragraphs at the range's start, as RemoveEmptyParagraphAt removes them.
        std::size_t pi = p1;
        for (int n = 0; n < emptyParagraphs && pi < FParas.size(); ++n) {
            if (n == 0 && o1 != 0) break;
            pugi::xml_node P = FParas[pi].P;
            if (!RemovableEmptyParagraph(P)) break;
            P.parent().remove_child(P);
            FParas[pi].Dead = true;
            pi = nextLive(pi);  // the next paragraph now starts where the removed one did
        }
    }
    for (std::size_t k : stale) FParas[k].Stale = !FParas[k].Dead;
    std::size_t out = 0;
    for (std::size_t i = 0; i < FParas.size(); ++i) {
        if (FParas[i].Dead) continue;
        if (out != i) {
            FParas[out] = std::move(FParas[i]);
            FMasks[out] = FMasks[i];
        }
        ++out;
    }
    FParas.resize(out);
    FMasks.resize(out);
    for (std::size_t i = 0; i < FParas.size(); ++i)
        if (FParas[i].Stale) {
            FParas[i].Stale = false;
            Rewalk(i);
        }
    if (!FParas.empty()) Renumber(0);
}

// ---------------------------------------------------------------- insert

pugi::xml_node TDocxDocument::RunPropsAt(int64_t pos) {
    std::size_t pi = ParaAt(pos);
    const TPara& p = FParas[pi];
    std::size_t off = static_cast<std::size_t>(std::max<int64_t>(0, pos - p.Start));
    const TItem* best = nullptr;
    for (const TItem& it : p.Items) {
        if (it.Len == 0 || !Is(it.Node.parent(), "w:r")) continue;
        if (off >= it.Pos && off < it.Pos + it.Len) {
            best = &it;
            break;
        }
        if (it.Pos + it.Len <= off) best = &it;  // the last run before, when none holds the position
    }
    if (best == nullptr) {
        for (const TItem& it : p.Items)
            if (it.Len > 0 && Is(it.Node.parent(), "w:r")) {
                best = &it;
                break;
            }
    }
    if (best == nullptr) {
        pugi::xml_node r = FirstElement(p.P, "w:r");
        return r ? FirstElement(r, "w:rPr") : pugi::xml_node();
    }
    return FirstElement(best->Node.parent(), "w:rPr");
}

// Makes a boundary at the offset between the paragraph's own children and returns the child it
// is before (null: the end). A run holding the offset is split in two.
pugi::xml_node TDocxDocument::SplitAt(std::size_t para, std::size_t offset) {
    TPara& p = FParas[para];
    for (TItem& it : p.Items) {
        bool after = it.Len > 0 ? it.Pos + it.Len > offset : it.Pos >= offset;
        if (!after) continue;
        pugi::xml_node top = it.Node;
        while (top.parent() != p.P) top = top.parent();
        if (!Is(top, "w:r") || it.Node.parent() != top) return top;  // before a container or inline element
        pugi::xml_node run = top;
        pugi::xml_node cut = it.Node;
        if (it.Text && offset > it.Pos) {
            std::u32string t = utf8::ToU32(cut.text().get());
            std::size_t k = offset - it.Pos;
            pugi::xml_node second = run.insert_copy_after(cut, cut);
            if (FDataText.count(cut.internal_object()) != 0)
                FDataText.insert(second.internal_object());
            else
                FDataText.erase(second.internal_object());
            cut.text().set(utf8::FromU32(t.substr(0, k)).c_str());
            second.text().set(utf8::FromU32(t.substr(k)).c_str());
            cut = second;
        }
        bool before = false;
        for (pugi::xml_node c = run.first_child(); c && c != cut; c = c.next_sibling())
            if (c.type() == pugi::node_element && !Is(c, "w:rPr")) before = true;
        if (!before) return run;
        pugi::xml_node tail = p.P.insert_child_after("w:r", run);
        if (pugi::xml_node rPr = FirstElement(run, "w:rPr")) tail.append_copy(rPr);
        for (pugi::xml_node c = cut; c;) {
            pugi::xml_node next = c.next_sibling();
            tail.append_move(c);
            c = next;
        }
        return tail;
    }
    return {};
}

void TDocxDocument::InsertText(int64_t pos, const std::string& text, int64_t styleFrom) {
    EnsureMap();
    if (FParas.empty()) throw EDocxError("the document has no paragraph");
    FScratch.reset();
    if (pugi::xml_node rPr = RunPropsAt(styleFrom >= 0 ? styleFrom : pos)) FScratch.append_copy(rPr);
    pugi::xml_node rPr = FScratch.first_child();
    std::size_t pi = ParaAt(pos);
    std::size_t off = static_cast<std::size_t>(
        std::clamp<int64_t>(pos - FParas[pi].Start, 0, static_cast<int64_t>(FParas[pi].Text.size())));
    pugi::xml_node P = FParas[pi].P;
    pugi::xml_node anchor = SplitAt(pi, off);
    std::vector<std::u32string> lines = Lines(text);
    AppendTextRun(P, anchor, rPr, lines[0], &FDataText);
    std::vector<pugi::xml_node> made;  // the new paragraphs, each right after the one before
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A new paragraph after P with P's properties takes the rest of P; a section break moves with it.
        pugi::xml_node Q = P.parent().insert_child_after("w:p", P);
        if (pugi::xml_node pPr = FirstElement(P, "w:pPr")) {
            Q.append_copy(pPr);
            if (pugi::xml_node s = FirstElement(pPr, "w:sectPr")) pPr.remove_child(s);
        }
        for (pugi::xml_node c = anchor; c;) {
            pugi::xml_node next = c.next_sibling();
            Q.append_move(c);
            c = next;
        }
        pugi::xml_node first;
        for (pugi::xml_node c : Q.children())
            if (c.type() == pugi::node_element && !Is(c, "w:pPr")) {
                first = c;
                break;
            }
        AppendTextRun(Q, first, rPr, lines[i], &FDataText);
        made.push_back(Q);
        P = Q;
        anchor = first;
    }
    // The text map is mended: the paragraph and the new ones after it are read again.
    FDocChanged = true;
    const auto at = static_cast<std::ptrdiff_t>(pi + 1);
    FParas.insert(FParas.begin() + at, made.size(), TPara{});
    FMasks.insert(FMasks.begin() + at, made.size(), 0);
    for (std::size_t k = 0; k < made.size(); ++k) FParas[pi + 1 + k].P = made[k];
    for (std::size_t k = 0; k <= made.size(); ++k) Rewalk(pi + k);
    Renumber(pi);
}

// ---------------------------------------------------------------- tables

TDocxTable::TDocxTable(pugi::xml_node tbl, TDocxDocument* owner) : FTbl(tbl), FOwner(owner) { Index(); }

void TDocxTable::Touch() {
    if (FOwner != nullptr) FOwner->Changed();
}

void TDocxTable::Index() {
    FRows.clear();
    FCells.clear();
    for (pugi::xml_node tr : FTbl.children("w:tr")) {
        FRows.push_back(tr);
        FCells.emplace_back();
        for (pugi::xml_node tc : tr.children("w:tc")) FCells.back().push_back(tc);
    }
}

int32_t TDocxTable::ColumnCount() const {
    int32_t n = 0;
    if (pugi::xml_node grid = FTbl.child("w:tblGrid"))
        for (pugi::xml_node c : grid.children("w:gridCol")) {
            (void)c;
            ++n;
        }
    return n;
}

bool TDocxTable::HasCell(int32_t row, int32_t col) const {
    return row >= 0 && col >= 0 && static_cast<std::size_t>(row) < FCells.size() &&
           static_cast<std::size_t>(col) < FCells[static_cast<std::size_t>(row)].size();
}

pugi::xml_node TDocxTable::Cell(int32_t row, int32_t col) const {
    if (!HasCell(row, col)) throw EDocxError("no cell (" + std::to_string(row) + ", " + std::to_string(col) + ")");
    return FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

std::string TDocxTable::CellText(int32_t row, int32_t col) const {
    std::vector<pugi::xml_node> paras;
    CellParagraphs(Cell(row, col), paras);
    std::string out;
    for (std::size_t i = 0; i < paras.size(); ++i) {
        if (i > 0) out += '\r';
        out += PlainParagraphText(paras[i]);
    }
    return out;
}

// The paragraph of a cell that holds only that paragraph (besides its properties), and in it at
// most one run with nothing but its properties, as rows cloned by InsertRowsBelow are; null
// otherwise. `run` is that run.
static pugi::xml_node EmptiedCellParagraph(pugi::xml_node tc, pugi::xml_node& run) {
    pugi::xml_node p;
    run = pugi::xml_node();
    for (pugi::xml_node c = tc.first_child(); c; c = c.next_sibling()) {
        if (Is(c, "w:tcPr")) continue;
        if (p || !Is(c, "w:p")) return {};
        p = c;
    }
    if (!p) return {};
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
        if (Is(c, "w:pPr")) continue;
        if (run || !Is(c, "w:r")) return {};
        run = c;
    }
    if (run)
        for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling())
            if (!Is(c, "w:rPr")) return {};
    return p;
}

void TDocxTable::SetCellText(int32_t row, int32_t col, const std::string& text) {
    pugi::xml_node tc = Cell(row, col);
    const bool plain = !text.empty() && text.find_first_of("\r\n\t\v") == std::string::npos && WellFormedUtf8(text);
    TDataText* data = FOwner != nullptr ? &FOwner->FDataText : nullptr;
    // A cell emptied by a row's cloning takes the text into its empty run (or a new one): what the
    // general way below makes of it too, without the copies.
    pugi::xml_node emptyRun;
    if (pugi::xml_node p = plain ? EmptiedCellParagraph(tc, emptyRun) : pugi::xml_node()) {
        AppendDataText(emptyRun ? emptyRun : p.append_child("w:r"), text.c_str(), data);
        Touch();
        return;
    }
    pugi::xml_node firstP = tc.child("w:p");
    if (!firstP) firstP = tc.append_child("w:p");  // a cell must end with a paragraph
    // The new run takes the first run's properties before the old content goes.
    pugi::xml_node run = firstP.append_child("w:r");
    pugi::xml_node oldProps = FirstRunProps(tc);
    if (oldProps && oldProps.parent() != run) run.append_copy(oldProps);
    for (pugi::xml_node c = tc.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c != firstP && !Is(c, "w:tcPr")) tc.remove_child(c);
        c = next;
    }
    for (pugi::xml_node c = firstP.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c != run && !Is(c, "w:pPr")) firstP.remove_child(c);
        c = next;
    }
    if (plain) {
        AppendDataText(run, text.c_str(), data);
        Touch();
        return;
    }
    std::vector<std::u32string> lines = Lines(text);
    pugi::xml_node rPr = FirstElement(run, "w:rPr");
    if (!lines[0].empty()) {
        // The first line goes into the run itself (a run of its own per further line).
        AppendTextRun(firstP, run, rPr, lines[0], data);
        pugi::xml_node made = run.previous_sibling();
        firstP.remove_child(run);
        run = made;
    } else if (!rPr) {
        firstP.remove_child(run);
    }
    pugi::xml_node P = firstP;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        pugi::xml_node Q = tc.insert_child_after("w:p", P);
        if (pugi::xml_node pPr = P.child("w:pPr")) Q.append_copy(pPr);
        pugi::xml_node style = FirstElement(FirstElement(firstP, "w:r"), "w:rPr");
        AppendTextRun(Q, pugi::xml_node(), style, lines[i], data);
        P = Q;
    }
    Touch();
}

void TDocxTable::InsertRowsBelow(int32_t row, int32_t count) {
    if (row < 0 || static_cast<std::size_t>(row) >= FRows.size()) throw EDocxError("no row " + std::to_string(row));
    if (count <= 0) return;
    // The first copy is emptied in place and the others are copied from it: copies inside one
    // document share the parsed strings instead of allocating their own.
    pugi::xml_node tr =
        FTbl.insert_copy_after(FRows[static_cast<std::size_t>(row)], FRows[static_cast<std::size_t>(row)]);
    for (pugi::xml_node tc : tr.children("w:tc")) {
        pugi::xml_document keep;
        if (pugi::xml_node rPr = FirstRunProps(tc)) keep.append_copy(rPr);
        pugi::xml_node firstP = tc.child("w:p");
        if (!firstP) firstP = tc.append_child("w:p");
        for (pugi::xml_node c = tc.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (c != firstP && !Is(c, "w:tcPr")) tc.remove_child(c);
            c = next;
        }
        EmptyParagraph(firstP, keep.first_child());
    }
    pugi::xml_node after = tr;
    for (int32_t i = 1; i < count; ++i) after = FTbl.insert_copy_after(tr, after);
    Index();
    if (FOwner != nullptr)
        FOwner->FNewParagraphs += static_cast<std::size_t>(count) * FCells[static_cast<std::size_t>(row)].size();
    Touch();
}

std::vector<TDocxTable> TDocxDocument::Tables(TDocxRange range) {
    EnsureMap();
    std::vector<TDocxTable> out;
    if (FParas.empty() || range.End <= range.Start) return out;
    std::size_t p1 = ParaAt(range.Start), p2 = ParaAt(std::max<int64_t>(range.Start, range.End - 1));
    // Tables strictly below the common ancestor of the range's first and last paragraph.
    std::set<void*> firstChain;
    for (pugi::xml_node n = FParas[p1].P; n; n = n.parent()) firstChain.insert(n.internal_object());
    pugi::xml_node common = FParas[p2].P;
    while (common && !firstChain.count(common.internal_object())) common = common.parent();
    std::set<void*> seen;
    for (std::size_t k = p1; k <= p2; ++k) {
        pugi::xml_node top;
        for (pugi::xml_node n = FParas[k].P; n && n != common; n = n.parent())
            if (Is(n, "w:tbl")) top = n;
        if (top && seen.insert(top.internal_object()).second) out.emplace_back(top, this);
    }
    return out;
}

// ---------------------------------------------------------------- package

std::string TDocxDocument::MainPartName() const {
    pugi::xml_document rels;
    Parse(rels, FPackage.Read("_rels/.rels"), "_rels/.rels");
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        if (std::strcmp(r.attribute("Type").as_string(), kOfficeDocRel) != 0) continue;
        std::string target = r.attribute("Target").as_string();
        if (!target.empty() && target[0] == '/') target.erase(0, 1);
        return target;
    }
    throw EDocxError("the package has no main document");
}

void TDocxDocument::Load(std::string bytes) {
    FPackage.Load(std::move(bytes));
    FParts.clear();
    FChangedParts.clear();
    FDataText.clear();
    FDocChanged = FPropsChanged = false;
    FMapValid = false;
    if (!FPackage.Has("[Content_Types].xml")) throw EDocxError("the package has no content types");
    FMainPart = FPackage.Has("_rels/.rels") ? MainPartName() : std::string("word/document.xml");
    if (!FPackage.Has(FMainPart)) throw EDocxError("the package has no part " + FMainPart);
    if (FMainPart.rfind("word/", 0) != 0 || FMainPart.find('/', 5) != std::string::npos)
        throw EDocxError("unsupported main part " + FMainPart);
    Parse(FDoc, FPackage.Read(FMainPart), FMainPart);
    pugi::xml_node root = FDoc.child("w:document");
    if (!root || std::strcmp(root.attribute("xmlns:w").as_string(), kWNs) != 0)
        throw EDocxError("not a WordprocessingML document");
    FBody = root.child("w:body");
    if (!FBody) throw EDocxError("the document has no body");
    FProps.FXml = FPackage.Has("docProps/custom.xml") ? &Part("docProps/custom.xml") : nullptr;
    if (FProps.FXml && !FProps.FXml->child("Properties")) throw EDocxError("damaged custom properties");
    FProps.FChanged = &FPropsChanged;
    FProps.FCreate = [this]() -> pugi::xml_document* {
        pugi::xml_document& x = Part("docProps/custom.xml", true);
        pugi::xml_node props = x.append_child("Properties");
        props.append_attribute("xmlns") = kCustomNs;
        props.append_attribute("xmlns:vt") = kVtNs;
        // The part is named by the package relationships and the content types.
        pugi::xml_document& rels = Part("_rels/.rels", !FPackage.Has("_rels/.rels"));
        pugi::xml_node list = rels.child("Relationships");
        if (!list) {
            list = rels.append_child("Relationships");
            list.append_attribute("xmlns") = kRelsNs;
        }
        std::set<std::string> ids;
        for (pugi::xml_node r : list.children("Relationship")) ids.insert(r.attribute("Id").as_string());
        int n = 1;
        while (ids.count("rId" + std::to_string(n))) ++n;
        pugi::xml_node rel = list.append_child("Relationship");
        rel.append_attribute("Id") = ("rId" + std::to_string(n)).c_str();
        rel.append_attribute("Type") = kCustomRel;
        rel.append_attribute("Target") = "docProps/custom.xml";
        pugi::xml_node types = Part("[Content_Types].xml").child("Types");
        pugi::xml_node o = types.append_child("Override");
        o.append_attribute("PartName") = "/docProps/custom.xml";
        o.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
        FChangedParts.push_back("_rels/.rels");
        FChangedParts.push_back("[Content_Types].xml");
        return &x;
    };
}

void TDocxDocument::LoadFile(const std::filesystem::path& file) {
    std::string bytes;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) throw EDocxError("cannot open " + file.string() + ": " + std::strerror(errno));
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    const int error = errno;
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) throw EDocxError("cannot read " + file.string() + ": " + std::strerror(error));
    Load(std::move(bytes));
}

pugi::xml_document& TDocxDocument::Part(const std::string& name, bool create) {
    for (auto& [n, doc] : FParts)
        if (n == name) return *doc;
    auto doc = std::make_unique<pugi::xml_document>();
    if (create) {
        doc->append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        doc->first_child().append_attribute("encoding") = "UTF-8";
        doc->first_child().append_attribute("standalone") = "yes";
    } else {
        Parse(*doc, FPackage.Read(name), name);
    }
    FParts.emplace_back(name, std::move(doc));
    return *FParts.back().second;
}

std::string TDocxDocument::Save() {
    if (FDocChanged) FPackage.Write(FMainPart, SerializeDeflated(FDoc));
    if (FPropsChanged) FChangedParts.push_back("docProps/custom.xml");
    std::sort(FChangedParts.begin(), FChangedParts.end());
    FChangedParts.erase(std::unique(FChangedParts.begin(), FChangedParts.end()), FChangedParts.end());
    for (const std::string& name : FChangedParts) FPackage.Write(name, Serialize(Part(name)));
    FChangedParts.clear();
    FDocChanged = FPropsChanged = false;
    return FPackage.Save();
}

void TDocxDocument::SaveFile(const std::filesystem::path& file) {
    std::string bytes = Save();
    TAtomicFile out(file);
    out.Write(bytes);
    out.Commit(false);
}

void TDocxDocument::AddRelationship(const std::string& type, const std::string& target, std::string& id) {
    std::string relsName = "word/_rels/" + FMainPart.substr(5) + ".rels";
    bool exists = FPackage.Has(relsName);
    pugi::xml_document& rels = Part(relsName, !exists);
    pugi::xml_node list = rels.child("Relationships");
    if (!list) {
        list = rels.append_child("Relationships");
        list.append_attribute("xmlns") = kRelsNs;
    }
    std::set<std::string> ids;
    for (pugi::xml_node r : list.children("Relationship")) ids.insert(r.attribute("Id").as_string());
    int n = static_cast<int>(ids.size()) + 1;
    while (ids.count("rId" + std::to_string(n))) ++n;
    id = "rId" + std::to_string(n);
    pugi::xml_node rel = list.append_child("Relationship");
    rel.append_attribute("Id") = id.c_str();
    rel.append_attribute("Type") = type.c_str();
    rel.append_attribute("Target") = target.c_str();
    FChangedParts.push_back(relsName);
}

void TDocxDocument::EnsureDefaultContentType(const std::string& ext, const std::string& type) {
    pugi::xml_document& ct = Part("[Content_Types].xml");
    pugi::xml_node types = ct.child("Types");
    if (!types) throw EDocxError("damaged content types");
    for (pugi::xml_node d : types.children("Default"))
        if (utf8::SameText(d.attribute("Extension").as_string(), ext)) return;
    pugi::xml_node d = types.prepend_child("Default");
    d.append_attribute("Extension") = ext.c_str();
    d.append_attribute("ContentType") = type.c_str();
    FChangedParts.push_back("[Content_Types].xml");
}

// ---------------------------------------------------------------- pictures

std::optional<TJpegInfo> ReadJpegInfo(const std::string& b) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
    TJpegInfo info;
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (at(i) != 0xFF) return std::nullopt;
        unsigned marker = at(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        std::size_t len = (static_cast<std::size_t>(at(i + 2)) << 8) | at(i + 3);
        if (len < 2 || i + 2 + len > b.size()) return std::nullopt;
        std::size_t s = i + 4;
        if (marker == 0xE0 && len >= 16 && b.compare(s, 5, std::string("JFIF\0", 5)) == 0) {
            unsigned units = at(s + 7);
            int32_t dx = (at(s + 8) << 8) | at(s + 9), dy = (at(s + 10) << 8) | at(s + 11);
            if (units == 1) {
                info.DpiX = dx;
                info.DpiY = dy;
            } else if (units == 2) {
                info.DpiX = static_cast<int32_t>(dx * 2.54 + 0.5);
                info.DpiY = static_cast<int32_t>(dy * 2.54 + 0.5);
            }
        }
        bool sof = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (len < 8) return std::nullopt;
            info.Height = (at(s + 1) << 8) | at(s + 2);
            info.Width = (at(s + 3) << 8) | at(s + 4);
            if (info.Width <= 0 || info.Height <= 0) return std::nullopt;
            return info;
        }
        i += 2 + len;
    }
    return std::nullopt;
}

void TDocxDocument::InsertPicture(int64_t pos, const std::string& jpeg) {
    std::optional<TJpegInfo> info = ReadJpegInfo(jpeg);
    if (!info) throw EDocxError("not a JPEG picture");
    EnsureMap();
    if (FParas.empty()) throw EDocxError("the document has no paragraph");
    // Extent: pixels at the file's density (96 dpi when it gives none), no wider than the text column.
    int64_t cx = info->DpiX > 0 ? int64_t{info->Width} * 914400 / info->DpiX : int64_t{info->Width} * kEmuPerPixel;
    int64_t cy = info->DpiY > 0 ? int64_t{info->Height} * 914400 / info->DpiY : int64_t{info->Height} * kEmuPerPixel;
    std::size_t pi = ParaAt(pos);
    pugi::xml_node sect;
    for (std::size_t k = pi; k < FParas.size() && !sect; ++k)
        if (pugi::xml_node pPr = FirstElement(FParas[k].P, "w:pPr")) sect = FirstElement(pPr, "w:sectPr");
    if (!sect) sect = FirstElement(FBody, "w:sectPr");
    if (sect) {
        int64_t w = sect.child("w:pgSz").attribute("w:w").as_llong(0);
        pugi::xml_node mar = sect.child("w:pgMar");
        int64_t text = (w - mar.attribute("w:left").as_llong(0) - mar.attribute("w:right").as_llong(0)) * kEmuPerTwip;
        if (w > 0 && text > 0 && cx > text) {
            cy = cy * text / cx;
            cx = text;
        }
    }
    // The media part, its relationship and the content type.
    int n = 1;
    while (FPackage.Has("word/media/image" + std::to_string(n) + ".jpeg")) ++n;
    std::string media = "media/image" + std::to_string(n) + ".jpeg";
    FPackage.Write("word/" + media, jpeg);
    std::string rid;
    AddRelationship(kImageRel, media, rid);
    EnsureDefaultContentType("jpeg", "image/jpeg");
    pugi::xml_node root = FDoc.child("w:document");
    if (!root.attribute("xmlns:wp"))
        root.append_attribute("xmlns:wp") = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    if (!root.attribute("xmlns:r"))
        root.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    unsigned maxId = 0;
    for (pugi::xpath_node x : FDoc.select_nodes("//wp:docPr"))
        maxId = std::max(maxId, x.node().attribute("id").as_uint());
    std::string id = std::to_string(maxId + 1);
    std::string name = "Picture " + id;
    std::string ext = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    std::string xml =
        "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + ext +
        "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"" + id + "\" name=\"" + name +
        "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/>"
        "</wp:cNvGraphicFramePr><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
        "<pic:cNvPr id=\"" +
        id + "\" name=\"image" + std::to_string(n) +
        ".jpeg\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"" +
        rid +
        "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
        ext +
        "/></a:xfrm><a:prstGeom prst=\"rect\">"
        "<a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    pugi::xml_document frag;
    if (!frag.load_string(xml.c_str())) throw EDocxError("cannot build the picture");
    std::size_t off = static_cast<std::size_t>(
        std::clamp<int64_t>(pos - FParas[pi].Start, 0, static_cast<int64_t>(FParas[pi].Text.size())));
    pugi::xml_node P = FParas[pi].P;
    pugi::xml_node anchor = SplitAt(pi, off);
    if (anchor)
        P.insert_copy_before(frag.first_child(), anchor);
    else
        P.append_copy(frag.first_child());
    FDocChanged = true;
    Rewalk(pi);
    Renumber(pi);
}

// ---------------------------------------------------------------- fields

namespace {

// The property name of a DOCPROPERTY instruction, or empty.
std::string DocPropertyName(const std::string& instr) {
    std::size_t i = instr.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    std::size_t e = instr.find_first_of(" \t\r\n", i);
    if (e == std::string::npos || !utf8::SameText(instr.substr(i, e - i), "DOCPROPERTY")) return {};
    i = instr.find_first_not_of(" \t\r\n", e);
    if (i == std::string::npos) return {};
    if (instr[i] == '"') {
        std::size_t q = instr.find('"', i + 1);
        return q == std::string::npos ? std::string() : instr.substr(i + 1, q - i - 1);
    }
    e = instr.find_first_of(" \t\r\n", i);
    return instr.substr(i, e == std::string::npos ? std::string::npos : e - i);
}

void SetRunText(pugi::xml_node run, const std::string& value, TDataText* data) {
    for (pugi::xml_node c = run.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (Is(c, "w:t") || Is(c, "w:tab") || Is(c, "w:br") || Is(c, "w:cr")) run.remove_child(c);
        c = next;
    }
    if (value.empty())
        AppendDataText(run, "", data);
    else
        AppendRunText(run, utf8::ToU32(value), data);
}

struct TOpenField {
    std::string Instr;
    bool InResult = false;
    std::vector<std::pair<pugi::xml_node, std::size_t>> Result;  // result runs and their paragraphs
};

}  // namespace

void TDocxDocument::UpdateDocPropertyFields(
    const std::function<std::optional<std::string>(const std::string&)>& value) {
    EnsureMap();
    std::set<std::size_t> touched;  // paragraphs whose text changed: mended in the map afterwards
    std::size_t para = 0;
    std::vector<TOpenField> stack;
    std::vector<std::pair<pugi::xml_node, std::size_t>> simple;
    // Runs of the story in order: the paragraphs of the map, descending into inline containers.
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
        ForElements(n, [&](pugi::xml_node c) {
            if (Is(c, "w:fldSimple")) {
                simple.emplace_back(c, para);
                walk(c);
            } else if (Is(c, "w:hyperlink") || Is(c, "w:smartTag") || Is(c, "w:ins") || Is(c, "w:customXml") ||
                       Is(c, "w:sdt") || Is(c, "w:sdtContent") || Is(c, "w:moveTo")) {
                walk(c);
            } else if (Is(c, "w:r")) {
                bool text = false;
                for (pugi::xml_node k : c.children()) {
                    if (Is(k, "w:fldChar")) {
                        std::string type = k.attribute("w:fldCharType").as_string();
                        if (type == "begin") {
                            stack.push_back({});
                        } else if (type == "separate" && !stack.empty()) {
                            stack.back().InResult = true;
                        } else if (type == "end" && !stack.empty()) {
                            TOpenField f = std::move(stack.back());
                            stack.pop_back();
                            std::string name = DocPropertyName(f.Instr);
                            if (name.empty()) continue;
                            std::optional<std::string> v = value(name);
                            if (!v) continue;
                            if (f.Result.empty()) {
                                // No result yet: a separator and a result run before the end.
                                pugi::xml_node sep = c.parent().insert_child_before("w:r", c);
                                if (pugi::xml_node rPr = c.child("w:rPr")) sep.append_copy(rPr);
                                sep.append_child("w:fldChar").append_attribute("w:fldCharType") = "separate";
                                pugi::xml_node res = c.parent().insert_child_before("w:r", c);
                                if (pugi::xml_node rPr = c.child("w:rPr")) res.append_copy(rPr);
                                SetRunText(res, *v, &FDataText);
                                touched.insert(para);
                            } else {
                                SetRunText(f.Result[0].first, *v, &FDataText);
                                touched.insert(f.Result[0].second);
                                for (std::size_t i = 1; i < f.Result.size(); ++i) {
                                    SetRunText(f.Result[i].first, "", &FDataText);
                                    touched.insert(f.Result[i].second);
                                }
                            }
                        }
                    } else if (Is(k, "w:instrText") && !stack.empty() && !stack.back().InResult) {
                        stack.back().Instr += k.text().get();
                    } else if (Is(k, "w:t") || Is(k, "w:tab") || Is(k, "w:br")) {
                        text = true;
                    }
                }
                if (text && !stack.empty() && stack.back().InResult) stack.back().Result.emplace_back(c, para);
            }
        });
    };
    // A paragraph without field marks changes nothing unless a field opened before runs through it.
    for (para = 0; para < FParas.size(); ++para)
        if (FParas[para].Fields || !stack.empty()) walk(FParas[para].P);
    for (auto [f, fpara] : simple) {
        std::string name = DocPropertyName(f.attribute("w:instr").as_string());
        if (name.empty()) continue;
        std::optional<std::string> v = value(name);
        if (!v) continue;
        pugi::xml_document keep;
        if (pugi::xml_node rPr = FirstRunProps(f)) keep.append_copy(rPr);
        for (pugi::xml_node c = f.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            f.remove_child(c);
            c = next;
        }
        pugi::xml_node run = f.append_child("w:r");
        if (keep.first_child()) run.append_copy(keep.first_child());
        SetRunText(run, *v, &FDataText);
        touched.insert(fpara);
    }
    if (touched.empty()) return;
    FDocChanged = true;
    for (std::size_t k : touched) Rewalk(k);
    Renumber(*touched.begin());
}

// ---------------------------------------------------------------- settings

bool TDocxDocument::Hidden(const char* flag) {
    if (!FPackage.Has("word/settings.xml")) return false;
    pugi::xml_node f = Part("word/settings.xml").child("w:settings").child(flag);
    if (!f) return false;
    std::string v = f.attribute("w:val").as_string("true");
    return !(v == "0" || v == "false" || v == "off");
}

void TDocxDocument::SetHidden(const char* flag, bool hidden) {
    if (Hidden(flag) == hidden) return;
    if (!FPackage.Has("word/settings.xml")) return;  // nothing is hidden without settings
    pugi::xml_node settings = Part("word/settings.xml").child("w:settings");
    if (!settings) throw EDocxError("damaged settings");
    FChangedParts.push_back("word/settings.xml");
    if (!hidden) {
        while (pugi::xml_node f = settings.child(flag)) settings.remove_child(f);
        return;
    }
    // The schema orders the settings: these come after the elements listed here.
    static const char* const kBefore[] = {"w:writeProtection",
                                          "w:view",
                                          "w:zoom",
                                          "w:removePersonalInformation",
                                          "w:removeDateAndTime",
                                          "w:doNotDisplayPageBoundaries",
                                          "w:displayBackgroundShape",
                                          "w:printPostScriptOverText",
                                          "w:printFractionalCharacterWidth",
                                          "w:printFormsData",
                                          "w:embedTrueTypeFonts",
                                          "w:embedSystemFonts",
                                          "w:saveSubsetFonts",
                                          "w:saveFormsData",
                                          "w:mirrorMargins",
                                          "w:alignBordersAndEdges",
                                          "w:bordersDoNotSurroundHeader",
                                          "w:bordersDoNotSurroundFooter",
                                          "w:gutterAtTop",
                                          "w:hideSpellingErrors"};
    pugi::xml_node after;
    for (pugi::xml_node c : settings.children()) {
        if (c.type() != pugi::node_element) continue;
        bool earlier = false;
        for (const char* b : kBefore)
            if (std::strcmp(c.name(), b) == 0 && std::strcmp(b, flag) != 0) earlier = true;
        if (std::strcmp(flag, "w:hideSpellingErrors") == 0 && std::strcmp(c.name(), "w:hideSpellingErrors") == 0)
            earlier = false;
        if (earlier) after = c;
    }
    while (pugi::xml_node f = settings.child(flag)) settings.remove_child(f);
    pugi::xml_node f = after ? settings.insert_child_after(flag, after) : settings.prepend_child(flag);
    (void)f;
}

// ---------------------------------------------------------------- custom properties

std::vector<pugi::xml_node> TDocxCustomProperties::List() const {
    std::vector<pugi::xml_node> out;
    if (FXml == nullptr) return out;
    for (pugi::xml_node p : FXml->child("Properties").children("property")) out.push_back(p);
    return out;
}

int32_t TDocxCustomProperties::Count() const { return static_cast<int32_t>(List().size()); }

pugi::xml_node TDocxCustomProperties::Property(int32_t index) const {
    std::vector<pugi::xml_node> all = List();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        throw EDocxError("no property " + std::to_string(index));
    return all[static_cast<std::size_t>(index)];
}

int32_t TDocxCustomProperties::IndexOf(const std::string& name) const {
    std::string lower = utf8::Lower(name);
    std::vector<pugi::xml_node> all = List();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (utf8::Lower(all[i].attribute("name").as_string()) == lower) return static_cast<int32_t>(i);
    return -1;
}

std::string TDocxCustomProperties::Name(int32_t index) const { return Property(index).attribute("name").as_string(); }

std::string TDocxCustomProperties::Value(int32_t index) const {
    for (pugi::xml_node c : Property(index).children())
        if (c.type() == pugi::node_element) return c.text().get();
    return {};
}

std::string TDocxCustomProperties::Type(int32_t index) const {
    for (pugi::xml_node c : Property(index).children())
        if (c.type() == pugi::node_element) {
            std::string n = c.name();
            std::size_t colon = n.find(':');
            return colon == std::string::npos ? n : n.substr(colon + 1);
        }
    return {};
}

void TDocxCustomProperties::Set(int32_t index, const std::string& type, const std::string& value) {
    pugi::xml_node p = Property(index);
    for (pugi::xml_node c = p.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        p.remove_child(c);
        c = next;
    }
    p.append_child(("vt:" + type).c_str()).text().set(value.c_str());
    *FChanged = true;
}

void TDocxCustomProperties::Add(const std::string& name, const std::string& value) {
    if (FXml == nullptr) FXml = FCreate();
    pugi::xml_node props = FXml->child("Properties");
    int pid = 1;
    for (pugi::xml_node p : props.children("property")) pid = std::max(pid, p.attribute("pid").as_int());
    pugi::xml_node p = props.append_child("property");
    p.append_attribute("fmtid") = kPropFmtId;
    p.append_attribute("pid") = pid + 1;
    p.append_attribute("name") = name.c_str();
    p.append_child("vt:lpwstr").text().set(value.c_str());
    *FChanged = true;
}

void TDocxCustomProperties::Delete(int32_t index) {
    pugi::xml_node p = Property(index);
    p.parent().remove_child(p);
    *FChanged = true;
}

}  // namespace cvp
