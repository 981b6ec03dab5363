#pragma once
// A headless application object for tests: in-memory settings, a recording user interface, a
// manual clock, fake views and tool windows, and a temporary program folder with drawings.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/AppFakes.h"
#include "engine/app/DocumentSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace cvp::test {

inline const char* const AppKey = "\\Software\\Tavrel\\RuZovovez";
inline const char* const SettingsKey = "\\Software\\Tavrel\\RuZovovez\\Settings";

class TFakeToolWindow final : public IToolWindow, public TUserForm {
public:
    explicit TFakeToolWindow(std::string cls) : Class(std::move(cls)) {}
    bool IsKindOf(const std::string& c) const override { return c == Class || c == "TAppChildForm"; }
    bool IsVisible() const override { return Visible; }
    void Show() override { Visible = true; }
    void Close() override {
        Visible = false;
        ++Closes;
    }
    TUserForm* Component(const std::string& name) override { return name.empty() || name == "Panel" ? this : nullptr; }
    std::string Caption() const override { return Class; }
    std::string Class;
    bool Visible = true;
    int Closes = 0;
};

class TFakeToolWindowFactory final : public IToolWindowFactory {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(const std::string& className) override {
        if (Delegate)
            if (auto w = Delegate->CreateToolWindow(className)) return w;
        if (className == "TUnknownForm") return nullptr;
        auto w = std::make_unique<TFakeToolWindow>(className);
        Made.push_back(w.get());
        return w;
    }
    std::vector<TFakeToolWindow*> Made;
    // Real windows first, where a test installs the program's factory.
    IToolWindowFactory* Delegate = nullptr;
};

// A temporary program folder: bin/ with the program's name, workspace/ for cell libraries,
// files/ for drawings.
struct TempFolder {
    TempFolder() {
        Root = std::filesystem::temp_directory_path() /
               ("cvp_app_" + std::to_string(::getpid()) + "_" + std::to_string(Counter()++));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "bin" / "workspace");
        std::filesystem::create_directories(Root / "files");
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }
    std::string Path(const std::string& rel) const { return (Root / rel).string(); }
    static int& Counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path Root;
};

// Writes a drawing with the given lines (x1, y1, x2, y2) and one chain of three lines.
inline void WriteDrawing(const std::string& path, std::initializer_list<std::array<double, 4>> lines,
                         const std::map<std::string, std::string>& vars = {}) {
    TPLFile f(ft3D);
    for (const auto& l : lines) {
        auto e = Line(l[0], l[1], l[2], l[3]);
        f.RegisterElement(e);
    }
    auto c = Chain(3, 10, 10);
    f.RegisterElement(c);
    for (const auto& [k, v] : vars) f.VarList().AddVariable(k, TVariant(v));
    ASSERT_TRUE(f.SaveToFile(path)) << path;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterNamedCell(); }
    void TearDown() override { App.reset(); }
    TCADApplication& Start() { return Start(Views); }
    // The same with another view factory in place of the fake views.
    TCADApplication& Start(IViewFactory& views) {
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ViewFactory = &views;
        s.ToolWindows = &Tools;
        s.ExePath = Dir.Root / "bin" / "cvp";
        App = std::make_unique<TCADApplication>(s, "qvdr", AppKey);
        return *App;
    }
    TMemorySettingsStore Store;
    TRecordingUi Ui;
    TManualClock Clock;
    TFakeViewFactory Views;
    TFakeToolWindowFactory Tools;
    TempFolder Dir;
    std::unique_ptr<TCADApplication> App;
};

}  // namespace cvp::test
