#pragma once
// CvCAD started on a demo drawing; CvCADOnDemoDrawing: of 20 rooms in a 1200 x 800 window, closed
// after the test.
#include "tests/engine/main/CvCADTestSupport.h"
#include "engine/forms/main/FormMain.h"
#include "engine/main/CvCADProgram.h"
#include "engine/main/DemoDrawing.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

// CvCAD started on a demo drawing of the given number of rooms, its settings in a folder of the
// test's own.
class CvCADProgramTest : public ::testing::Test {
protected:
    void StartProgram(int rooms) {
        CvCADQtApp();
        const std::string drawing = (Dir.Path() / "demo.qvdr").string();
        ASSERT_TRUE(WriteDemoDrawing(drawing, rooms));
        Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
        std::string error;
        ASSERT_TRUE(Program->Start(error)) << error;
    }
    TempDir Dir;
    std::unique_ptr<TCvCADProgram> Program;
};

class CvCADOnDemoDrawing : public CvCADProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram(20));
        Program->Form().resize(1200, 800);
        SettleEvents();
    }
    void TearDown() override {
        if (Program) Program->Form().close();
    }
};

}  // namespace cvp::test
