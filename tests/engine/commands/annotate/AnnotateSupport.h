#pragma once
// The annotation commands on the command harness with real Qt tool windows (the text editor, the
// style windows) on the offscreen platform, every annotation command registered.
#include "engine/annotation/PLText.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/cells/PLTable.h"
#include "engine/commands/annotate/AnnotationCommands.h"
#include "engine/commands/annotate/AnnotationPanelViews.h"
#include "engine/commands/annotate/FormTextEditor.h"
#include "tests/engine/commands/annotate/AnnotateCommandSupport.h"
#include "engine/commands/support/QtApplication.h"
#include "engine/forms/styles/StyleWindows.h"
#include "engine/views/AppChildForm.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace cvp::test {

class AnnotateTest : public AnnotateCommandTest {
protected:
    static void SetUpTestSuite() { EnsureQApplication("test_engine_commands_annotate"); }
    void SetUp() override {
        AnnotateCommandTest::SetUp();
        RegisterStyleToolWindows();
        Tools.Delegate = &QtTools;
        RegisterAnnotationWindows();
        RegisterAnnotationCommands(app().CommandManager());
    }
    void TearDown() override {
        for (const auto& w : app().ToolWindows())
            if (auto* q = dynamic_cast<QWidget*>(w.get())) q->hide();
        AnnotateCommandTest::TearDown();
    }
    TFormTextDialog& Dialog() {
        TFormTextDialog* d = TFormTextDialog::Of(app());
        EXPECT_NE(d, nullptr);
        return *d;
    }
    // Typing into the editor, as the user does.
    void Type(const std::string& text) { Dialog().reTextEditor->setPlainText(QString::fromStdString(text)); }
    TToolWindowFactory QtTools;
};

}  // namespace cvp::test
