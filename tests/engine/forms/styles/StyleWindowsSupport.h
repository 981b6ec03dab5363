#pragma once
// A headless application with one open drawing whose tool windows are the real style windows,
// on the offscreen platform, with glyphs from a synthetic source and every question answered
// from a queue.
#include "engine/annotation/PLText.h"
#include "engine/annotation/StylesManager.h"
#include "engine/forms/styles/StyleWindows.h"
#include "engine/views/AppChildForm.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"
#include "tests/engine/app/ApplicationSupport.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace cvp::test {

inline QApplication& StylesTestApp() {
    static int argc = 1;
    static char name[] = "test_engine_forms_styles";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

class StyleWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StylesTestApp();
        RegisterAnnotationElementKinds();
        RegisterStyleToolWindows();
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ViewFactory = &Views;
        s.ToolWindows = &Tools;
        s.ExePath = Dir.Root / "bin" / "cvp";
        App = std::make_unique<TCADApplication>(s, "qvdr", AppKey);
        App->ReadAppSettings();
        FileId = App->CreateFile(Dir.Path("files/styles.qvdr"), ft2D, "", nullptr);
        ASSERT_GE(FileId, 0);
        App->SetActiveFile(FileId);
        ASSERT_TRUE(App->AppStyles.StylesManager);
    }
    void TearDown() override {
        for (const auto& w : App->ToolWindows())
            if (auto* q = dynamic_cast<QWidget*>(w.get())) q->hide();
        App.reset();
    }
    TStylesManager& sm() { return *App->AppStyles.StylesManager; }
    TPLFile& file() { return *App->ActiveFile(); }
    // The window of the class through the application's lookup, shown.
    template <class W>
    W& Open(const std::string& cls) {
        IToolWindow* w = App->GetDialogForm(cls, true);
        auto* q = dynamic_cast<W*>(w);
        EXPECT_TRUE(q) << cls;
        q->show();
        return *q;
    }
    // What the drawing's store holds for id, read afresh.
    template <class T>
    std::unique_ptr<T> Stored(std::int32_t id) {
        std::unique_ptr<TPLElement> e = file().getElementFromFile(id);
        auto* t = dynamic_cast<T*>(e.get());
        if (!t) return nullptr;
        e.release();
        return std::unique_ptr<T>(t);
    }

    TGlyphSourceScope glyphs{std::make_shared<TSyntheticGlyphSource>()};
    TStyleConfirmationScope yes{[](const std::string&) { return true; }};
    TMemorySettingsStore Store;
    TRecordingUi Ui;
    TManualClock Clock;
    TFakeViewFactory Views;
    TToolWindowFactory Tools;
    TempFolder Dir;
    std::unique_ptr<TCADApplication> App;
    std::int32_t FileId = -1;
};

}  // namespace cvp::test
