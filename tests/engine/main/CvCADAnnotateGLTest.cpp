// The annotation commands as a user starts them in CvCAD: typed into the key-in line, the
// command runs with its panel and the text editor; a screenshot is kept as an artefact.
#include "engine/main/CvCADProgram.h"

#include "engine/annotation/PLText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/annotate/FormTextEditor.h"
#include "engine/forms/FormMain.h"
#include "engine/forms/KeyInPanel.h"
#include "engine/main/DemoDrawing.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

QApplication& AnnotateQtApp() {
    static int argc = 1;
    static char name[] = "CvCAD";
    static char* argv[] = {name, nullptr};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

TEST(CvCADAnnotate, PlaceTextRunsFromTheKeyInLineWithTheTextEditor) {
    AnnotateQtApp();
    TempDir dir;
    const std::string drawing = (dir.Path() / "demo.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(drawing, 20));
    TCvCADProgram program(std::vector<std::string>{drawing}, dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(program.Start(error)) << error;
    TMainform& form = program.Form();
    form.resize(1400, 900);
    Settle();
    TCADApplication& app = *form.App();

    form.KeyIn().SetText("Place Text");
    form.KeyIn().Execute();
    Settle();
    TPLCommand* cmd = app.Listener().ActiveCommand();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Name(), "Place Text");
    TFormTextDialog* editor = TFormTextDialog::Of(app);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    editor->reTextEditor->setPlainText("Помещение 101");
    EXPECT_EQ(editor->LiveText()->GetText(), "Помещение 101");
    Settle();
    const QRect g = form.frameGeometry();
    const QImage shot = form.screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactPath("cvcad/place-text.png").string())));
    form.close();
}

}  // namespace
}  // namespace cvp::test
