/*
 * Reads the connection settings from two ini files and holds the set in use behind a mutex.
 * Loading only returns a value; it takes effect once a caller passes it to
 * SetCurrentQsClientSettings().
 */
#include "infosystem/QsSettings.h"

#include "infrastructure/uHelpers.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <mutex>

namespace cvp {

namespace {

constexpr const char* kFileName = "Ostrand.ini";
constexpr const char* kSection = "Connection";

struct TCurrent {
    std::mutex Lock;
    TQsClientSettings Settings;
};

TCurrent& Current() {
    static TCurrent current;
    return current;
}

}  // namespace

std::filesystem::path QsUserSettingsFile() {
    return std::filesystem::path(GetAppDataFolder("CV_Common", afSettings)) / kFileName;
}

std::filesystem::path QsDeploymentSettingsFile() { return ProgramFolder() / kFileName; }

TQsClientSettings LoadQsClientSettings() {
    TQsClientSettings settings;
    // The deployment's defaults first, the user's file over them.
    for (const auto& file : {QsDeploymentSettingsFile(), QsUserSettingsFile()}) {
        // With an error code exists() does not throw; a file whose state cannot be read is
        // skipped.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        TMemIniFile ini(file);
        // The value so far serves as the default, so a key missing from the user's file keeps the
        // deployment's value.
        settings.ClientSecret = ini.ReadString(kSection, "ClientSecret", settings.ClientSecret);
        settings.AllowPlainHttp = ini.ReadBool(kSection, "AllowPlainHttp", settings.AllowPlainHttp);
        settings.CaFile = ini.ReadString(kSection, "CaFile", settings.CaFile);
    }
    return settings;
}

TQsClientSettings CurrentQsClientSettings() {
    std::lock_guard lock(Current().Lock);
    // The copy is made before the lock is released.
    return Current().Settings;
}

void SetCurrentQsClientSettings(const TQsClientSettings& settings) {
    std::lock_guard lock(Current().Lock);
    Current().Settings = settings;
}

}  // namespace cvp
