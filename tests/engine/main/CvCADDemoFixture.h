#pragma once
// CvCAD started on a demo drawing of 20 rooms in a 1200 x 800 window, its settings in a folder of
// the test's own; closed after the test.
#include "tests/engine/main/CvCADTestSupport.h"
#include "engine/forms/FormMain.h"
#include "engine/main/CvCADProgram.h"
#include "engine/main/DemoDrawing.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

class CvCADOnDemoDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        CvCADQtApp();
        const std::string drawing = (Dir.Path() / "demo.qvdr").string();
        ASSERT_TRUE(WriteDemoDrawing(drawing, 20));
        Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
        std::string error;
        ASSERT_TRUE(Program->Start(error)) << error;
        Program->Form().resize(1200, 800);
        SettleEvents();
    }
    void TearDown() override {
        if (Program) Program->Form().close();
    }
    TempDir Dir;
    std::unique_ptr<TCvCADProgram> Program;
};

}  // namespace cvp::test
