#pragma once
// The small byte forms that every engine record shares, and the engine's settings helpers:
// - fixed-width ANSI (Windows-1251) text fields;
// - vectors, ranges and matrices as little-endian doubles or singles, and vectors of x87
//   80-bit extended values (the reals of file version 1), converted exactly;
// - the 90-byte element header (current layout, and the old one of versions 1 to 9) and the
//   8-byte display header;
// - `SetIntBit` for the change masks of style records;
// - readers of the settings store that write the default back when a value is missing, the
//   string helpers for keys of HKEY_CURRENT_USER, the registration of the drawing-file type
//   with the desktop, and the version text of a program file.
// Plain transfers answer the bytes moved (a short stream gives a smaller count and leaves the
// fields not read as they were); text fields are exact and raise `EReadError` / `EWriteError`.
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"
#include "platform/Registry.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cvp {

// Width of the element header and the display header in a stream.
inline constexpr int ElementHeaderSize = 90;
inline constexpr int DisplayHeaderSize = 8;
// Offset of the range inside a stored element header, the same in every layout.
inline constexpr int ElementHeaderRangeOffset = 42;

// N bytes: the text's first N characters in Windows-1251; when shorter, one 0 byte and then
// blanks; an empty text gives N blanks.
void WriteFixedAnsi(TStream& Stream, std::string_view Text, int N);
// The N bytes up to the first 0 byte, from Windows-1251; not trimmed.
std::string ReadFixedAnsi(TStream& Stream, int N);

int WriteVector3D(const TVector3D& V, TStream& Stream);
int ReadVector3D(TVector3D& V, TStream& Stream);
int WriteVector3F(const TVector3F& V, TStream& Stream);
int ReadVector3F(TVector3F& V, TStream& Stream);
int WriteVector3Ext(const TVector3D& V, TStream& Stream);
int ReadVector3Ext(TVector3D& V, TStream& Stream);
int WriteRange3D(const TRange3D& R, TStream& Stream);
int ReadRange3D(TRange3D& R, TStream& Stream);
int WriteMatrix(const TMatrix4x4D& M, TStream& Stream);
int ReadMatrix(TMatrix4x4D& M, TStream& Stream);

// The x87 80-bit form of a double (exact), and the double nearest an 80-bit value.
std::array<std::uint8_t, 10> DoubleToExtended(double v);
double ExtendedToDouble(const std::uint8_t* bytes);

// Versions 1 to 9 use the old layout (16-byte group, no aspect); every other version the
// current one. Reading trims the texts, keeps the high 32 bits of Tag (and, in the old layout,
// Aspect) and sets a range value that is not finite to 0.
int WriteElementHeader(const TPLElementHeader& H, TStream& Stream, int Version);
int ReadElementHeader(TPLElementHeader& H, TStream& Stream, int Version);
// A line width of 0 is written as 1, and set to 1 in D; reading turns a 0 into 1.
int WriteDisplayHeader(TPLDisplayHeader& D, TStream& Stream);
int ReadDisplayHeader(TPLDisplayHeader& D, TStream& Stream);

// Value with bit (Bit and 31) set or cleared.
std::int32_t SetIntBit(std::int32_t Value, int Bit, bool Flag);

// "v%d.%d.%d build %d" from the version note of a program file (an ELF section
// ".cvp_version" holding the two 32-bit halves major<<16|minor and release<<16|build, as
// `CVP_FILE_VERSION` puts it); the empty text for a file without one or one that cannot be read.
std::string GetFileVersionText(const std::filesystem::path& FileName);

// Puts a version note into the program that is linked with the expanding translation unit.
#define CVP_FILE_VERSION(major, minor, release, build)        \
    extern "C" __attribute__((section(".cvp_version"), used)) \
    const unsigned int cvp_file_version[2] = {((major) << 16) | (minor), ((release) << 16) | (build)}

// The value Name of the registry's current key; when missing, Default is written and returned.
std::string RegReadStringDef(TRegistry& Registry, std::string_view Name, std::string_view Default);
std::int32_t RegReadIntegerDef(TRegistry& Registry, std::string_view Name, std::int32_t Default);
double RegReadFloatDef(TRegistry& Registry, std::string_view Name, double Default);
bool RegReadBoolDef(TRegistry& Registry, std::string_view Name, bool Default);
// A string value of a key of HKEY_CURRENT_USER (opened, created when missing); "" when absent.
std::string RegReadUserString(std::string_view Key, std::string_view Name);
// Sets Registry's root to HKEY_CURRENT_USER, opens Key (creating it) and writes the value.
void RegWriteUserString(TRegistry& Registry, std::string_view Key, std::string_view Name, std::string_view Value);

// Registers the file type Ext (letters, digits, "_" and "-"; without the dot) as opened by the
// program at ExePath, the desktop's way: the MIME type "application/x-<ext>" with the glob
// "*.<ext>" in $XDG_DATA_HOME/mime/packages/cvp-<ext>.xml, the entry
// $XDG_DATA_HOME/applications/cvp-<ext>.desktop that runs the program with the file as one
// argument, and the default application in $XDG_CONFIG_HOME/mimeapps.list. Rewritten at every
// call. Raises `EFileAssociationError` for a bad extension or a file that cannot be written.
CVP_DECLARE_EXCEPTION(EFileAssociationError, Exception);
void RegisterFileAssociation(std::string_view Ext, const std::filesystem::path& ExePath);

}  // namespace cvp
