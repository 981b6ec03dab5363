/*
 * Turns a TInterfaceFile into bytes and back; TWriter and TReader are mirror images. Both
 * directions follow one order: item count, caption table, bar caption table, item records, then a
 * record per bar caption. Records carry no length or marker, so a field moved, added or dropped on
 * one side shifts all that follows. The reader moves one position forward through the bytes and
 * throws at the first value that does not fit. The tables come before the records because records
 * refer to them by index. Writing checks nothing: the caller supplies valid indices and as many
 * bars as bar captions.
 */
#include "engine/forms/main/InterfaceFile.h"

#include "platform/Codepage.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>

namespace cvp {

namespace {

// --- writing ------------------------------------------------------------------------------------

class TWriter {
public:
    // Shifts on the unsigned value, lowest byte first, so the result does not depend on the
    // machine's byte order: 258 gives 02 01 00 00, and -1 gives FF four times.
    void Int(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) Out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void Byte(std::uint8_t v) { Out.push_back(v); }
    void Flag(bool v) { Out.push_back(v ? 1 : 0); }
    void Bytes(const std::vector<std::uint8_t>& b) { Out.insert(Out.end(), b.begin(), b.end()); }
    // Converted before it is counted: the count is in Windows-1251 bytes, where a Cyrillic letter
    // takes one byte instead of its two in UTF-8.
    void Text(const std::string& utf8) {
        const std::string s = Utf8ToCp1251(utf8);
        Int(static_cast<std::int32_t>(s.size()));
        Out.insert(Out.end(), s.begin(), s.end());
    }
    // The count is the size of the whole block in bytes, not the number of lines. Each line, the
    // last too, ends in CR LF: "A" and "B" give the count 6. A caption holding CR LF itself would
    // read back as two lines and shift the indices behind it.
    void Table(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines) s += Utf8ToCp1251(l) + "\r\n";
        Int(static_cast<std::int32_t>(s.size()));
        Out.insert(Out.end(), s.begin(), s.end());
    }
    // Seven bytes a link, the figure ReadLinks passes to Count as the least size; a field added
    // here changes it there too.
    void Links(const std::vector<TQvifLink>& links) {
        Int(static_cast<std::int32_t>(links.size()));
        for (const TQvifLink& l : links) {
            Byte(l.ItemTag);
            Int(l.Caption);
            Flag(l.BeginGroup);
            Flag(l.Visible);
        }
    }
    // An image that is not embedded is its source byte alone. For an icon or a PNG no length is
    // written, so Data must be exactly one complete image: the reader finds its end from the
    // content.
    void Image(const TQvifImage& img) {
        Byte(img.Source);
        if (img.Source != isEmbedded) return;
        Byte(img.Format);
        if (img.Format == ifGlyph) Int(static_cast<std::int32_t>(img.Data.size()));
        Bytes(img.Data);
    }
    std::vector<std::uint8_t> Out;
};

// --- reading ------------------------------------------------------------------------------------

[[noreturn]] void Damaged(const std::string& what) { throw EInterfaceFile("Файл интерфейса повреждён: " + what); }

// Borrows the bytes, which must outlive the reader. P never passes the end, because each read that
// advances it calls Need first; Left depends on that, as its unsigned subtraction would wrap.
class TReader {
public:
    explicit TReader(std::span<const std::uint8_t> b) : B(b) {}
    std::size_t Left() const { return B.size() - P; }
    // Compares with what is left instead of adding n to P, so a huge n cannot wrap round and pass.
    void Need(std::size_t n, const char* what) const {
        if (n > Left()) Damaged(std::string(what) + " за концом файла");
    }
    std::int32_t Int(const char* what) {
        Need(4, what);
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(B[P + i]) << (8 * i);
        P += 4;
        return static_cast<std::int32_t>(u);
    }
    std::uint8_t Byte(const char* what) {
        Need(1, what);
        return B[P++];
    }
    bool Flag(const char* what) { return Byte(what) != 0; }
    // A count of things of at least minSize bytes each that must fit in what is left.
    std::size_t Count(const char* what, std::size_t minSize) {
        const std::int32_t n = Int(what);
        // Division avoids an overflowing product, and the limit keeps a damaged count from causing
        // a huge allocation: with 70 bytes left and 7 as the least size, at most 10 is accepted.
        if (n < 0 || static_cast<std::size_t>(n) > Left() / std::max<std::size_t>(minSize, 1))
            Damaged(std::string("неверное число: ") + what);
        return static_cast<std::size_t>(n);
    }
    std::string Raw(const char* what) {
        const std::int32_t n = Int(what);
        // Refused before the cast, which would turn -1 into an enormous size.
        if (n < 0) Damaged(std::string("неверная длина: ") + what);
        Need(static_cast<std::size_t>(n), what);
        std::string s(reinterpret_cast<const char*>(B.data() + P), static_cast<std::size_t>(n));
        P += static_cast<std::size_t>(n);
        return s;
    }
    // A counted text, ended at its first zero byte.
    std::string Text(const char* what) {
        std::string s = Raw(what);
        // Only the text is cut: Raw has already moved past the full count, so the next field is
        // still read from its right place.
        if (const auto z = s.find('\0'); z != std::string::npos) s.resize(z);
        return Cp1251ToUtf8(s);
    }
    // Empty lines between others are kept, since the indices in the records count them. CR LF at
    // the very end adds no extra line, a last line without it is accepted, and an empty block
    // gives no lines.
    std::vector<std::string> Table(const char* what) {
        const std::string s = Raw(what);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < s.size()) {
            std::size_t end = s.find("\r\n", start);
            const bool last = end == std::string::npos;
            if (last) end = s.size();
            std::string line = s.substr(start, end - start);
            if (const auto z = line.find('\0'); z != std::string::npos) line.resize(z);
            lines.push_back(Cp1251ToUtf8(line));
            start = last ? s.size() : end + 2;
        }
        return lines;
    }
    std::vector<std::uint8_t> Take(std::size_t n, const char* what) {
        Need(n, what);
        std::vector<std::uint8_t> out(B.begin() + static_cast<std::ptrdiff_t>(P),
                                      B.begin() + static_cast<std::ptrdiff_t>(P + n));
        P += n;
        return out;
    }
    // Takes a position in B, not one relative to P, and checks no bounds: callers use Need first.
    // PNG stores its numbers high byte first, unlike the rest of the file.
    std::uint32_t PeekBE32(std::size_t at) const {
        return (static_cast<std::uint32_t>(B[at]) << 24) | (static_cast<std::uint32_t>(B[at + 1]) << 16) |
               (static_cast<std::uint32_t>(B[at + 2]) << 8) | B[at + 3];
    }
    // Reads at most four bytes, low byte first, under the same precondition as PeekBE32.
    std::uint32_t PeekLE(std::size_t at, int bytes) const {
        std::uint32_t u = 0;
        for (int i = 0; i < bytes; ++i) u |= static_cast<std::uint32_t>(B[at + i]) << (8 * i);
        return u;
    }
    std::span<const std::uint8_t> B;
    std::size_t P = 0;
};

// Bytes of the PNG that starts at the reader's place: signature and chunks up to its end chunk.
std::size_t PngLength(const TReader& r) {
    static constexpr std::array<std::uint8_t, 8> sig{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    r.Need(sig.size(), "изображение PNG");
    if (!std::equal(sig.begin(), sig.end(), r.B.begin() + static_cast<std::ptrdiff_t>(r.P)))
        Damaged("изображение PNG без подписи");
    // Counted from the start of the image. The reader itself is not moved here; Take does that
    // with the returned length.
    std::size_t at = sig.size();
    for (;;) {
        r.Need(at + 8, "блок PNG");
        const std::uint64_t len = r.PeekBE32(r.P + at);
        const bool end = std::equal(r.B.begin() + static_cast<std::ptrdiff_t>(r.P + at + 4),
                                    r.B.begin() + static_cast<std::ptrdiff_t>(r.P + at + 8), "IEND");
        // Checked before the addition, so that a length near 4 GB cannot overflow the sum where
        // size_t has 32 bits.
        if (len > r.Left()) Damaged("блок PNG за концом файла");
        // The 12 bytes are a chunk's length, type and checksum, which its length field leaves out;
        // an empty end chunk thus adds 12. As the sum grows each round, the loop ends at IEND or
        // in Need.
        at += 12 + static_cast<std::size_t>(len);
        r.Need(at, "блок PNG");
        if (end) return at;
    }
}

// Bytes of the icon that starts at the reader's place: its directory and the images it lists.
std::size_t IconLength(const TReader& r) {
    r.Need(6, "значок");
    // The header of an ICO or CUR file: a zero word, then type 1 for icons or 2 for cursors.
    if (r.PeekLE(r.P, 2) != 0 || (r.PeekLE(r.P + 2, 2) != 1 && r.PeekLE(r.P + 2, 2) != 2)) Damaged("не значок");
    const std::size_t count = r.PeekLE(r.P + 4, 2);
    if (count == 0) Damaged("значок без изображений");
    // Header of 6 bytes and 16 per entry: two images make 38, and no image may start before that.
    const std::size_t dir = 6 + 16 * count;
    r.Need(dir, "каталог значка");
    std::size_t end = dir;
    for (std::size_t i = 0; i < count; ++i) {
        // Held in 64 bits, because the sum of two 32-bit values from the file could wrap and pass
        // the check below. Offsets count from the start of the icon.
        const std::uint64_t size = r.PeekLE(r.P + 6 + 16 * i + 8, 4);
        const std::uint64_t offset = r.PeekLE(r.P + 6 + 16 * i + 12, 4);
        if (offset < dir || offset + size > r.Left()) Damaged("изображение значка за концом файла");
        // The images may be stored in any order, so the furthest end counts: one image of 1000
        // bytes at offset 22 gives 1022.
        end = std::max<std::size_t>(end, static_cast<std::size_t>(offset + size));
    }
    return end;
}

// Both bytes are checked before they become enum values, the source by comparison and the format
// by the switch. An image that is not embedded returns early with no data and the default format.
TQvifImage ReadImage(TReader& r, const char* what) {
    TQvifImage img;
    const std::uint8_t source = r.Byte(what);
    if (source > isEmbedded) Damaged(std::string("неверный источник: ") + what);
    img.Source = static_cast<TQvifImageSource>(source);
    if (img.Source != isEmbedded) return img;
    const std::uint8_t format = r.Byte(what);
    switch (format) {
        case ifGlyph: {
            const std::int32_t n = r.Int(what);
            if (n < 0) Damaged(std::string("неверная длина: ") + what);
            img.Data = r.Take(static_cast<std::size_t>(n), what);
            break;
        }
        case ifIcon: img.Data = r.Take(IconLength(r), what); break;
        case ifPng: img.Data = r.Take(PngLength(r), what); break;
        default: Damaged(std::string("неверный формат: ") + what);
    }
    img.Format = static_cast<TQvifImageFormat>(format);
    return img;
}

// A returned value other than -1 can be used as a subscript of its table without another check; -1
// passes only where allowNone is set.
std::int32_t Index(TReader& r, std::size_t tableSize, bool allowNone, const char* what) {
    const std::int32_t i = r.Int(what);
    if ((i == -1 && allowNone) || (i >= 0 && static_cast<std::size_t>(i) < tableSize)) return i;
    Damaged(std::string("индекс вне таблицы: ") + what);
}

std::vector<TQvifLink> ReadLinks(TReader& r, std::size_t captions) {
    // Seven is the tag, the four bytes of the caption index and the two flags.
    const std::size_t n = r.Count("число ссылок", 7);
    std::vector<TQvifLink> links(n);
    for (TQvifLink& l : links) {
        l.ItemTag = r.Byte("ссылка");
        l.Caption = Index(r, captions, true, "заголовок ссылки");
        l.BeginGroup = r.Flag("ссылка");
        l.Visible = r.Flag("ссылка");
    }
    return links;
}

}  // namespace

// The first match wins, so a caption that differs from an earlier one in case alone gets the
// earlier one's position.
std::int32_t QvifIndex(const std::vector<std::string>& table, const std::string& text) {
    const std::string key = utf8::Upper(text);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (utf8::Upper(table[i]) == key) return static_cast<std::int32_t>(i);
    return -1;
}

// Compares the whole caption, case included. The two pairs marked Latin C look alike on both sides
// but differ in the first letter; retyping the left one in Cyrillic would stop the match.
std::string RenamedCaption(const std::string& caption) {
    static const std::pair<const char*, const char*> renames[] = {
        {"Создание сфероида", "Создание эллипсоида"},
        {"Объем выборки", "Объемы выборки"},
        {"Cоздание элемента вытягивания", "Создание элемента вытягивания"},  // Latin C first
        {"Cоздание элемента вращения", "Создание элемента вращения"},        // Latin C first
        {"Переустановка информационных элементов", "Замена информационных элементов"},
    };
    for (const auto& [old, now] : renames)
        if (caption == old) return now;
    return caption;
}

// The number of bars is not written: the reader takes it from the bar caption table.
std::vector<std::uint8_t> WriteInterfaceFile(const TInterfaceFile& f) {
    TWriter w;
    w.Int(static_cast<std::int32_t>(f.Items.size()));
    w.Table(f.Captions);
    w.Table(f.BarCaptions);
    for (const TQvifItem& it : f.Items) {
        w.Int(it.Caption);
        w.Text(it.CommandLine);
        w.Int(it.Category);
        w.Flag(it.DropDown);
        if (it.DropDown) {
            w.Flag(it.Detachable);
            if (it.Detachable) w.Int(it.DetachingBar);
            w.Links(it.Links);
        }
        w.Image(it.Image);
        w.Image(it.LargeImage);
    }
    for (const TQvifBar& b : f.Bars) {
        w.Int(b.Caption);
        w.Byte(b.Tag);
        // The flag exists for tag 0 alone and must come before the links, since HasLinks decides
        // from the tag and this flag whether links follow.
        if (b.Tag == 0) w.Flag(b.QuickCustomizing);
        if (b.HasLinks()) w.Links(b.Links);
        w.Flag(b.Visible);
        w.Flag(b.OneOnRow);
        w.Byte(b.Row);
        w.Byte(b.Docking);
        for (std::int32_t v :
             {b.DockedLeft, b.DockedTop, b.FloatingLeft, b.FloatingTop, b.FloatingWidth, b.FloatingHeight})
            w.Int(v);
    }
    // A member of a local object is not moved on return by itself; without std::move the buffer
    // would be copied.
    return std::move(w.Out);
}

TInterfaceFile ReadInterfaceFile(std::span<const std::uint8_t> bytes) {
    TReader r(bytes);
    TInterfaceFile f;
    // An item record takes at least 15 bytes.
    const std::size_t items = r.Count("число кнопок", 15);
    f.Captions = r.Table("таблица заголовков");
    // Renamed in place: the lines keep their positions, so the indices in the records stay valid.
    for (std::string& c : f.Captions) c = RenamedCaption(c);
    f.BarCaptions = r.Table("таблица панелей");
    f.Items.resize(items);
    for (TQvifItem& it : f.Items) {
        it.Caption = Index(r, f.Captions.size(), false, "заголовок кнопки");
        it.CommandLine = r.Text("команда");
        it.Category = r.Int("категория");
        // The file has no category table, so the upper end cannot be checked here; LoadInterface
        // turns an unknown category into an empty name.
        if (it.Category < 0) Damaged("неверная категория");
        it.DropDown = r.Flag("вид кнопки");
        if (it.DropDown) {
            it.Detachable = r.Flag("выпадающий список");
            if (it.Detachable) it.DetachingBar = Index(r, f.BarCaptions.size(), true, "панель списка");
            it.Links = ReadLinks(r, f.Captions.size());
        }
        it.Image = ReadImage(r, "иконка");
        it.LargeImage = ReadImage(r, "большая иконка");
    }
    f.Bars.resize(f.BarCaptions.size());
    for (TQvifBar& b : f.Bars) {
        b.Caption = Index(r, f.BarCaptions.size(), false, "заголовок панели");
        b.Tag = r.Byte("панель");
        // Tag and flag have to be set before HasLinks is asked, in the order the writer used.
        if (b.Tag == 0) b.QuickCustomizing = r.Flag("панель");
        if (b.HasLinks()) b.Links = ReadLinks(r, f.Captions.size());
        b.Visible = r.Flag("панель");
        b.OneOnRow = r.Flag("панель");
        b.Row = r.Byte("панель");
        const std::uint8_t docking = r.Byte("панель");
        if (docking > dsBottom) Damaged("неверное положение панели");
        b.Docking = static_cast<TQvifDocking>(docking);
        // The order must match the list in WriteInterfaceFile: six plain integers in a row, where
        // a swap would go unnoticed by the checks.
        for (std::int32_t* v :
             {&b.DockedLeft, &b.DockedTop, &b.FloatingLeft, &b.FloatingTop, &b.FloatingWidth, &b.FloatingHeight})
            *v = r.Int("панель");
    }
    return f;
}

}  // namespace cvp
