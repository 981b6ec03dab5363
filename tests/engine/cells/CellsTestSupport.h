#pragma once
// Shared set-up of the cell tests: the kinds registered, the messages recorded, and small
// builders of ports and plant cells.
#include <gtest/gtest.h>

#include "engine/annotation/PLText.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KW3TCell.h"
#include "engine/cells/PLPort.h"
#include "tests/engine/elements/ElementTestSupport.h"

namespace cvp::test {

class CellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnnotationElementKinds();
        RegisterCellElementKinds();
    }
    static std::unique_ptr<TPLPort> VectorPort(const std::string& name, const TVector3D& o, const TVector3D& dir) {
        return TPLPort::Create3(name, true, o, dir, {}, ptVector);
    }
    RecordingMessages messages;
};

}  // namespace cvp::test
