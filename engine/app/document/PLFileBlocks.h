#pragma once
// The byte forms of a drawing document's own blocks, apart from the element store, the styles,
// the variables and the references:
//   "FILE HEADER" (version 1), 54 bytes: u8 file type, u8 compression level, i32 last element id,
//                 the file range as six f64 (Xmin, Ymin, Zmin, Xmax, Ymax, Zmax)
//   "DESIGN UNITS" (1): master name, master short name, f64 KWU, sub name, sub short name, f64 KWU,
//                 f64 KMS; each text an i32 length and Windows-1251 text
//   "LEVELS INFO" (2): u16 active level, u16 count, per level: u8 length and name, u8 length and
//                 description, u16 number, u8 Exist, Locked, GlobalDisplay, 8 u8 view visibility;
//                 version 1 (read only): i32 active, 256 bytes skipped, 256 levels of i32-length
//                 name and description, u8 number, three u8 flags and 8 u8 view visibility
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>

namespace cvp {

enum TCompressionLevel : std::uint8_t { clNone, clFastest, clDefault, clMax };

struct TPLFileHeader {
    TFileType FileType = ft3D;
    TCompressionLevel Compression = clDefault;
    std::int32_t LastId = 0;
    TRange3D Range;
};

inline constexpr int FileHeaderSize = 54;

void WriteFileHeader(TStream& Stream, const TPLFileHeader& Header);
// `EReadError` for a header too short, an unknown file type or compression level, or a negative id.
TPLFileHeader ReadFileHeader(TStream& Stream);

void WriteDesignUnits(TStream& Stream, const TDesignUnits& Units);
TDesignUnits ReadDesignUnits(TStream& Stream);

// Names and descriptions longer than 255 characters are cut to 255.
void WriteLevelsInfo(TStream& Stream, const TLevelsInfo& Levels);
// Replaces the table with the stored one; a damaged table keeps the levels read before the damage.
// Then: an active level beyond the table becomes 0, an active level that does not exist moves to
// the first existing one, and with more than one level every level is numbered by its index and
// the names of existing levels after level 0 are made unique without regard to case (a clash
// appends "2" until the name is free).
void ReadLevelsInfo(TStream& Stream, TLevelsInfo& Levels);
// The version-1 table: its existing levels in order, numbered anew; the active level follows its
// level (0 when that level does not exist).
void ReadLevelsInfoV1(TStream& Stream, TLevelsInfo& Levels);

}  // namespace cvp
