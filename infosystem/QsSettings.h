#pragma once
// Settings of the information-system client, file "Ostrand.ini", section "Connection",
// in the per-user settings folder ("CV_Common/Settings"); a key missing there is read
// from an "Ostrand.ini" beside the program, where a deployment puts its defaults:
//   ClientSecret    the OAuth client secret (never logged or shown)
//   AllowPlainHttp  1 allows sending the password over "http://" to a host other than loopback
//   CaFile          trusted root certificates in place of the system's (PEM), optional
#include <filesystem>
#include <string>

namespace cvp {

struct TQsClientSettings {
    std::string ClientSecret;
    bool AllowPlainHttp = false;
    std::string CaFile;
};

std::filesystem::path QsUserSettingsFile();
std::filesystem::path QsDeploymentSettingsFile();

// Reads both files; missing files give the defaults (no secret, no plain HTTP, system roots).
TQsClientSettings LoadQsClientSettings();

// The settings the transport uses now; the authorisation sets them at each connection.
TQsClientSettings CurrentQsClientSettings();
void SetCurrentQsClientSettings(const TQsClientSettings& settings);

}  // namespace cvp
