#pragma once
// `TCvPAppSettings`: the planner's settings file "Settings.ini" in the per-user folder, read and written
// straight through the file (every write is on disk when it returns). Remembered browser, last project,
// last project-tree node, last export folder, the main window maximised, the model's own colours, and
// window positions ("Position" = left,top,width,height).
// Callers may keep sections of their own through the ini operations. `CvPAppSettings()` is the one
// instance of the process.
#include "platform/IniFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class QWidget;

namespace cvp {

struct TFormBounds {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TFormBounds&) const = default;
};

class TCvPAppSettings : public TIniFile {
public:
    explicit TCvPAppSettings(std::filesystem::path fileName) : TIniFile(std::move(fileName)) {}

    std::string Browser() const;  // "System"/"Browser", default "Internet Explorer"
    void SetBrowser(std::string_view value);
    std::string LastExportDir() const;  // "Desktop"/"LastExportDirS"
    void SetLastExportDir(std::string_view value);
    std::string LastOpenedProject() const;  // "Desktop"/"LastOpenedProject"
    void SetLastOpenedProject(std::string_view value);
    std::string LastProjectNode() const;  // "Desktop"/"LastProjectNode"
    void SetLastProjectNode(std::string_view value);
    bool MainFormMaximized() const;  // "Desktop"/"MainFormMaximized", default off
    void SetMainFormMaximized(bool value);
    bool SourceModelColors() const;  // "Desktop"/"SourceModelColors": the model in its own colours
    void SetSourceModelColors(bool value);

    // Bounds from "Position" of section `name`: each of the first four parts that is an integer
    // replaces the matching value of `current`.
    TFormBounds LoadBounds(std::string_view name, const TFormBounds& current) const;
    void SaveBounds(std::string_view name, const TFormBounds& bounds);

    // The section is `name`, or the form's class name when `name` is empty. These two are in the
    // kit's widget library (CvP.App.SettingsForms.cpp); the rest links without Qt Widgets.
    void LoadForm(QWidget& form, std::string_view name = {}) const;
    void SaveForm(const QWidget& form, std::string_view name = {});
};

// The process-wide settings on GetUserDataFolder() + "Settings.ini", made on first use.
TCvPAppSettings& CvPAppSettings();

}  // namespace cvp
