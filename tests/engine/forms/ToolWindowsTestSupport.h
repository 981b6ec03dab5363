#pragma once
// A headless application object on the offscreen platform whose tool windows are the real windows
// of the registered classes, with fake views and every question answered from a queue: the base of
// the manager and style window tests.
#include "engine/views/AppChildForm.h"
#include "tests/engine/app/ApplicationSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cvp::test {

// The one Qt application object of a test program.
inline QApplication& FormsTestApp() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "cvp-forms-test";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// The texts of a shown window that do not fit their control: every visible button, check box,
// one-line label and number field narrower than its text (with a check box's indicator, a field's
// margins) needs.
inline std::vector<std::string> ClippedTexts(QWidget& window) {
    std::vector<std::string> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        QString text;
        int extra = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text().remove('&');
            extra = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ? 18 : 4;
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->textFormat() != Qt::RichText) {
            text = l->text();
        } else if (auto* e = qobject_cast<QLineEdit*>(w); e && qobject_cast<QAbstractSpinBox*>(e->parentWidget())) {
            text = e->text();
            extra = 4;
        }
        if (text.isEmpty()) continue;
        if (w->width() < w->fontMetrics().horizontalAdvance(text) + extra) out.push_back(text.toStdString());
    }
    return out;
}

class ToolWindowsTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }
    // A new application object on the same settings store (a restart), its settings read.
    void StartApp() {
        Stop();
        FormsTestApp();
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ViewFactory = &Views;
        s.ToolWindows = &Tools;
        s.ExePath = Dir.Root / "bin" / "cvp";
        App = std::make_unique<TCADApplication>(s, "qvdr", AppKey);
        App->ReadAppSettings();
    }
    // The tool windows hidden and the application object gone.
    void Stop() {
        if (!App) return;
        for (const auto& w : App->ToolWindows())
            if (auto* q = dynamic_cast<QWidget*>(w.get())) q->hide();
        App.reset();
    }
    // The window of the class through the application's lookup, shown.
    template <class W>
    W& Open(const std::string& cls) {
        IToolWindow* w = App->GetDialogForm(cls, true);
        auto* q = dynamic_cast<W*>(w);
        EXPECT_TRUE(q) << cls;
        q->show();
        return *q;
    }

    TMemorySettingsStore Store;
    TRecordingUi Ui;
    TManualClock Clock;
    TFakeViewFactory Views;
    TToolWindowFactory Tools;
    TempFolder Dir;
    std::unique_ptr<TCADApplication> App;
};

}  // namespace cvp::test
