#pragma once
// The room workspace on a real display: the stand-ins' room workspace (WorkspaceFixture.h) with
// views of GL windows and the engine's element and auxiliary content layers, as the programs set
// them up.
#include "tests/engine/views/ViewTestSupport.h"
#include "tests/workspace/WorkspaceFixture.h"

#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"

#include <memory>
#include <string>

namespace cvp::test {

class RoomWorkspaceGLFixture : public RoomWorkspaceTest {
protected:
    void SetUp() override {
        ViewTestApp();
        bool ms = false;
        std::string err;
        ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
        factory = std::make_unique<TViewPortFactory>(ms);
        RoomWorkspaceTest::SetUp();
        TCADApplication& app = *Cad->App;
        app.StartHeadless();
        elements = std::make_unique<TElementsContentManager>(app);
        aux = std::make_unique<TAuxContentManager>(app);
        elements->AuxLayer = aux.get();
        aux->ElementsLayer = elements.get();
        app.SetContentLayers({elements.get(), nullptr, aux.get()});
    }
    void TearDown() override {
        if (Cad) Cad->App->SetContentLayers({});
        RoomWorkspaceTest::TearDown();
        aux.reset();
        elements.reset();
    }
    IViewFactory* Views() override { return factory.get(); }

    std::unique_ptr<TViewPortFactory> factory;
    std::unique_ptr<TElementsContentManager> elements;
    std::unique_ptr<TAuxContentManager> aux;
};

}  // namespace cvp::test
