#pragma once
// What the view window tests share: one Qt application for the process and a user interface that
// answers nothing and shows nothing.
#include "engine/app/seams/AppUi.h"

#include <QApplication>

namespace cvp::test {

// The process's Qt application, made on first use; it lives to the end of the process.
inline QApplication& ViewTestApp() {
    static int argc = 1;
    static char name[] = "cvp-views-test";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Questions are answered No, dialogs cancelled, messages and progress dropped.
class TQuietUi final : public IAppUi {
public:
    void ShowMessage(TMessageKind, const std::string&, const std::string&) override {}
    TMessageAnswer Ask(const std::string&, const std::string&, bool) override { return TMessageAnswer::No; }
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileDialog(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void ShowProgress(const std::string&, double, double, bool) override {}
    void SetProgress(double) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}
};

}  // namespace cvp::test
