#pragma once
// Small helpers: bit tests on 32-bit values, the extension of a file name, and the per-user
// application-data folder with its standard sub-folders.
#include <cstdint>
#include <string>
#include <string_view>

namespace cvp {

// Bit (Bit mod 32) of Value.
bool IsBitSet(uint32_t Value, int32_t Bit);
// Value with bit (Bit mod 32) set or cleared, the other bits unchanged.
uint32_t SetBitState(uint32_t Value, int32_t Bit, bool State);

// "docx" for "a.docx", "txt" for "a.b.txt"; empty without an extension.
std::string ExtractFileExtNoDot(std::string_view FileName);

// Sub-folder kinds of GetAppDataFolder.
enum : int32_t {
    afImport = 1,
    afExport = 2,
    afSessions = 3,
    afSettings = 4,
    afCashes = 5,
    afReports = 6,
    afBackups = 7,
    afImages = 8,
    afTemp = 9
};

// <roaming application data>/Name/<sub-folder of Kind>, every missing folder created on the way,
// without a trailing delimiter. Kinds 1..9: "Import", "Export", "Sessions", "Settings", "Cashes",
// "Reports", "Backups", "Images", "Temp"; any other kind: the folder Name itself.
// Raises cvp::Exception when a folder cannot be created.
std::string GetAppDataFolder(std::string_view Name, int32_t Kind);

}  // namespace cvp
