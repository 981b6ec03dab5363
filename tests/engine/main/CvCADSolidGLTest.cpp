// The solid commands as a user runs them in CvCAD: typed into the key-in line, with their
// parameter panel docked, points keyed in; a screenshot is kept as an artefact.
#include "tests/engine/main/CvCADDemoFixture.h"
#include "engine/main/CvCADProgram.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/elements/PLElement.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/main/DemoDrawing.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

#include <numbers>

namespace cvp::test {
namespace {

TEST(CvCADSolids, SlabAndSphereRunFromTheKeyInLineWithTheirPanels) {
    CvCADQtApp();
    TempDir dir;
    const std::string drawing = (dir.Path() / "demo.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(drawing, 20));
    TCvCADProgram program(std::vector<std::string>{drawing}, dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(program.Start(error)) << error;
    TMainform& form = program.Form();
    ASSERT_TRUE(ResizeAndWait(form, {1400, 900}));
    TCADApplication& app = *form.App();
    TPLFile* file = app.ActiveFile();
    ASSERT_NE(file, nullptr);
    const std::int32_t before = file->Count();
    // Keyed-in points go to the view the pointer was in last.
    if (!app.Listener().LastView) app.Listener().LastView = app.GetViewByIndex(0);

    EXPECT_TRUE(KeyInCommand(form, "Place Slab"));
    TPLCommand* cmd = app.Listener().ActiveCommand();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Name(), "Place Slab");
    auto* panel = dynamic_cast<TParams3DElementForm*>(cmd->UserForm());
    ASSERT_NE(panel, nullptr);
    const double sizes[3] = {3, 2, 1.5};
    for (int i = 0; i < 3; ++i) {
        panel->FixParamClick(i, true);
        panel->ApplyParamValue(i, sizes[i]);
    }
    // All sizes fixed: the insertion point and a reset place the slab.
    KeyInLine(form, "14,1,0");
    app.Listener().ResetEvent();
    ASSERT_TRUE(WaitForState("the slab in the drawing", [&] { return file->Count() != before; }));
    ASSERT_EQ(file->Count(), before + 1);

    EXPECT_TRUE(KeyInCommand(form, "Place Sphere"));
    cmd = app.Listener().ActiveCommand();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Name(), "Place Sphere");
    bool docked = false;
    for (QWidget* w : form.findChildren<QWidget*>("Params3DElement")) docked = docked || w->isVisible();
    EXPECT_TRUE(docked) << "the sphere's panel is docked";
    KeyInLine(form, "10,6,1");
    KeyInLine(form, "12,6,1");
    app.Listener().ResetEvent();
    ASSERT_TRUE(WaitForState("the sphere in the drawing", [&] { return file->Count() != before + 1; }));
    ASSERT_EQ(file->Count(), before + 2);

    // The two new elements, checked by their measures.
    std::vector<double> volumes;
    std::int32_t id = 0;
    for (bool more = file->FirstElement(id, false); more; more = file->NextElement(id, false))
        if (TPLElement* e = file->GetElement(id)) volumes.push_back(e->CalcVolume(e->Aspect(), 0, false, false, false));
    ASSERT_GE(volumes.size(), 2u);
    EXPECT_NEAR(volumes[volumes.size() - 2], 9, 1e-6);
    EXPECT_NEAR(volumes.back(), 32 * std::numbers::pi / 3, 0.1);

    // The slab edited on the panel: picked at its corner, confirmed, its rows shown with the buttons.
    EXPECT_TRUE(KeyInCommand(form, "Edit 3DElement"));
    KeyInLine(form, "15.5,2,1.5");
    KeyInLine(form, "15.5,2,1.5");
    cmd = app.Listener().ActiveCommand();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Name(), "Edit 3DElement");
    panel = dynamic_cast<TParams3DElementForm*>(cmd->UserForm());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Count(), 5) << "the slab's five rows";
    EXPECT_TRUE(panel->ButtonsShown());
    bool titled = false;
    for (auto* dock : form.findChildren<QDockWidget*>())
        titled = titled || (dock->isVisible() && dock->windowTitle() == "Редактирование параллелепипеда");
    EXPECT_TRUE(titled) << "the dock takes the panel's caption";

    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) v->Repaint();
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/place-solids.png"));

    // "Применить" on the panel writes the new height as one undo step and picking starts again.
    panel->ApplyParamValue(2, 3);
    QPushButton* apply = nullptr;
    for (auto* b : form.findChildren<QPushButton*>("Apply"))
        if (b->isVisible()) apply = b;
    ASSERT_NE(apply, nullptr);
    const std::int32_t undos = file->History().OperationsCount();
    apply->click();
    EXPECT_TRUE(
        WaitForState("the edit in the drawing's history", [&] { return file->History().OperationsCount() != undos; }));
    EXPECT_EQ(file->History().OperationsCount(), undos + 1);
    EXPECT_EQ(panel->Count(), 0);
    app.CloseFile(file->FileId(), false, true, true);
    form.close();
}

}  // namespace
}  // namespace cvp::test
