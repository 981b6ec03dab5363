/*
 * Turns a drawing document's header, unit and level blocks into bytes on a TStream and back.
 * Writers and readers come in pairs that must handle the same fields in the same order, since
 * nothing in the bytes marks where a field starts. The header reader rejects bad input by
 * throwing, while the two level readers catch stream errors and then repair what they have, so
 * callers get a usable table even from a broken block.
 */
#include "engine/app/document/PLFileBlocks.h"

#include "engine/app/document/LevelDisplay.h"

#include "engine/foundation/StreamUtils.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <set>

namespace cvp {

namespace {

// The count is in characters, not UTF-8 bytes: the stored text takes one byte per character, so
// the same n serves as the byte length when reading.
void WriteText32(TStream& s, const std::string& text) {
    const auto n = static_cast<std::int32_t>(utf8::Length(text));
    WriteValue<std::int32_t>(s, n);
    WriteFixedAnsi(s, text, n);
}

std::string ReadText32(TStream& s) {
    const auto n = ReadValue<std::int32_t>(s);
    // Checked before the read, so a corrupt length is never used as a size; a negative n would
    // otherwise pass the comparison with the remaining bytes.
    if (n < 0 || n > s.Remaining()) throw EReadError("длина текста больше оставшихся данных");
    return ReadFixedAnsi(s, n);
}

void WriteText8(TStream& s, const std::string& text) {
    // Cutting comes before counting because the length must fit one byte: 300 characters become
    // 255, whereas casting 300 directly would store 44 and misplace every later field.
    const std::string cut = utf8::Substr(text, 0, 255);
    const auto n = static_cast<std::uint8_t>(utf8::Length(cut));
    WriteValue<std::uint8_t>(s, n);
    WriteFixedAnsi(s, cut, n);
}

std::string ReadText8(TStream& s) {
    const auto n = ReadValue<std::uint8_t>(s);
    if (n > s.Remaining()) throw EReadError("длина текста больше оставшихся данных");
    return ReadFixedAnsi(s, n);
}

bool ReadFlag(TStream& s) { return ReadValue<std::uint8_t>(s) != 0; }

void ReadViews(TStream& s, TLevelInfo& l) {
    // No count is stored, so the size of ViewVisible is itself part of the format.
    for (bool& v : l.ViewVisible) v = ReadFlag(s);
}

}  // namespace

void WriteFileHeader(TStream& Stream, const TPLFileHeader& Header) {
    WriteValue<std::uint8_t>(Stream, Header.FileType);
    WriteValue<std::uint8_t>(Stream, Header.Compression);
    WriteValue<std::int32_t>(Stream, Header.LastId);
    WriteRange3D(Header.Range, Stream);
}

TPLFileHeader ReadFileHeader(TStream& Stream) {
    TPLFileHeader h;
    const auto type = ReadValue<std::uint8_t>(Stream);
    const auto level = ReadValue<std::uint8_t>(Stream);
    // The raw bytes are compared before the casts, so the header never holds an enum value outside
    // the known ones.
    if (type > ftCellLibrary || level > clMax) throw EReadError("неизвестный тип файла или степень сжатия");
    h.FileType = static_cast<TFileType>(type);
    h.Compression = static_cast<TCompressionLevel>(level);
    h.LastId = ReadValue<std::int32_t>(Stream);
    if (h.LastId < 0) throw EReadError("отрицательное число элементов");
    // Six doubles of 8 bytes make 48; with the 6 bytes before them that gives FileHeaderSize.
    if (ReadRange3D(h.Range, Stream) != 48) throw EReadError("заголовок файла обрывается");
    return h;
}

void WriteDesignUnits(TStream& Stream, const TDesignUnits& Units) {
    WriteText32(Stream, Units.Master.Name);
    WriteText32(Stream, Units.Master.ShortName);
    WriteValue<double>(Stream, Units.Master.KWU);
    WriteText32(Stream, Units.Sub.Name);
    WriteText32(Stream, Units.Sub.ShortName);
    WriteValue<double>(Stream, Units.Sub.KWU);
    WriteValue<double>(Stream, Units.KMS);
}

// Nothing is caught here: a text length beyond the data ends the whole read with EReadError, and
// no partly filled units are returned.
TDesignUnits ReadDesignUnits(TStream& Stream) {
    TDesignUnits u;
    u.Master.Name = ReadText32(Stream);
    u.Master.ShortName = ReadText32(Stream);
    u.Master.KWU = ReadValue<double>(Stream);
    u.Sub.Name = ReadText32(Stream);
    u.Sub.ShortName = ReadText32(Stream);
    u.Sub.KWU = ReadValue<double>(Stream);
    u.KMS = ReadValue<double>(Stream);
    return u;
}

void WriteLevelsInfo(TStream& Stream, const TLevelsInfo& Levels) {
    // Tested before the first write, so an oversized table leaves the stream untouched; the count
    // below is stored in 16 bits.
    if (Levels.Levels.size() > 0xFFFF) throw EWriteError("More than 65535 levels");
    WriteValue<std::uint16_t>(Stream, Levels.ActiveLevel);
    WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(Levels.Levels.size()));
    for (const TLevelInfo& l : Levels.Levels) {
        WriteText8(Stream, l.Name);
        WriteText8(Stream, l.Description);
        WriteValue<std::uint16_t>(Stream, l.Number);
        WriteValue<std::uint8_t>(Stream, l.Exist);
        WriteValue<std::uint8_t>(Stream, l.Locked);
        WriteValue<std::uint8_t>(Stream, l.GlobalDisplay);
        for (bool v : l.ViewVisible) WriteValue<std::uint8_t>(Stream, v);
    }
}

void ReadLevelsInfo(TStream& Stream, TLevelsInfo& Levels) {
    Levels.Levels.clear();
    std::uint16_t active = 0;
    try {
        active = ReadValue<std::uint16_t>(Stream);
        const auto n = ReadValue<std::uint16_t>(Stream);
        for (int i = 0; i < n; ++i) {
            TLevelInfo l;
            l.Name = ReadText8(Stream);
            l.Description = ReadText8(Stream);
            l.Number = ReadValue<std::uint16_t>(Stream);
            l.Exist = ReadFlag(Stream);
            l.Locked = ReadFlag(Stream);
            l.GlobalDisplay = ReadFlag(Stream);
            ReadViews(Stream, l);
            // Appended only after its last field is read, so a level cut off midway is dropped
            // whole.
            Levels.Levels.push_back(std::move(l));
        }
    } catch (const EStreamError&) {
        // a damaged table keeps what was read
    }
    std::vector<TLevelInfo>& lv = Levels.Levels;
    const std::size_t n = lv.size();
    Levels.ActiveLevel = active;
    KeepActiveLevelExisting(Levels);
    // An empty or single-level table skips the renumbering, and a lone level keeps its stored
    // number.
    if (n <= 1) return;
    std::set<std::string> met;  // upper-cased names of the existing levels after level 0
    for (std::size_t i = 0; i < n; ++i) {
        lv[i].Number = static_cast<std::uint16_t>(i);
        // Level 0 and non-existing levels are numbered but their names are not entered in the set,
        // so a later level may share a name with them.
        if (i == 0 || !lv[i].Exist) continue;
        // The upper-cased form is only for comparing; the level keeps its own case. Existing
        // levels 1 to 3 named "Wall", "WALL" and "wall" become "Wall", "WALL2" and "wall22", the
        // last because "wall2" clashes too.
        std::string name = lv[i].Name;
        while (met.count(utf8::Upper(name))) name += "2";
        lv[i].Name = name;
        met.insert(utf8::Upper(name));
    }
}

void ReadLevelsInfoV1(TStream& Stream, TLevelsInfo& Levels) {
    Levels.Levels.clear();
    std::int32_t active = 0;
    // Stays -1 until the active level is met among the existing ones; a damaged table may end
    // before that, and then index 0 is used.
    int activeNew = -1;
    try {
        active = ReadValue<std::int32_t>(Stream);
        std::uint8_t skipped[256];
        Stream.ReadBuffer(skipped, sizeof skipped);
        for (int i = 0; i < 256; ++i) {
            TLevelInfo l;
            l.Name = ReadText32(Stream);
            l.Description = ReadText32(Stream);
            ReadValue<std::uint8_t>(Stream);  // the old number: levels are numbered anew
            l.Exist = ReadFlag(Stream);
            l.Locked = ReadFlag(Stream);
            l.GlobalDisplay = ReadFlag(Stream);
            ReadViews(Stream, l);
            // Skipped only after all its fields are read, since the next level starts right behind
            // them.
            if (!l.Exist) continue;
            // Taken before the append, when the size equals the index this level will get: if only
            // levels 0, 2 and 5 exist and 5 is active, the new active index is 2.
            if (i == active) activeNew = static_cast<int>(Levels.Levels.size());
            l.Number = static_cast<std::uint16_t>(Levels.Levels.size());
            Levels.Levels.push_back(std::move(l));
        }
    } catch (const EStreamError&) {
        // a damaged table keeps what was read
    }
    Levels.ActiveLevel = static_cast<std::uint16_t>(activeNew < 0 ? 0 : activeNew);
    KeepActiveLevelExisting(Levels);
}

}  // namespace cvp
