#pragma once
// The fixture of the 2D placement tests: the command harness with the placement commands, the
// snap command and the drawing aid registered, and the elements of the drawing by kind.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/commands/place2d/Place2DCommands.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/elements/PLElement.h"
#include "engine/elements/PLinearElement.h"
#include "engine/foundation/VectorArithmetic.h"

#include <gtest/gtest.h>

#include <vector>

namespace cvp::test {

class Place2DTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        TCommandManager& cm = app().CommandManager();
        RegisterSnapCommands(cm);
        RegisterDrawAssistantCommand(cm);
        RegisterPlace2DCommands(cm);
    }
    // A click of the tentative button: the snapper looks for a snap point there.
    void Tentative(const TVector3D& p) {
        const auto px = TCommandView::PixelOf(p);
        app().Listener().MouseDownEvent(FView, mbMiddle, {}, px.x, px.y, p.x, p.y, p.z);
        app().Listener().MouseUpEvent(FView, mbMiddle, {}, px.x, px.y, p.x, p.y, p.z);
    }
    // The top-level elements of the drawing, in id order.
    std::vector<TPLElement*> Elements() {
        std::vector<TPLElement*> out;
        std::int32_t id = 0;
        for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false))
            if (TPLElement* e = Drawing().GetElement(id)) out.push_back(e);
        return out;
    }
    template <class T>
    T* Only() {
        auto els = Elements();
        EXPECT_EQ(els.size(), 1u);
        return els.size() == 1 ? dynamic_cast<T*>(els[0]) : nullptr;
    }
    static std::vector<TVector3D> VerticesOf(const TPLElement* e) {
        std::vector<TVector3D> v;
        if (const auto* l = dynamic_cast<const TPLinearElement*>(e))
            for (int i = 0; i < l->VertexCount(); ++i) v.push_back(l->GetVertex(i));
        return v;
    }
    // The drawing aid, running and active, with a frame turned about Z by the angle.
    TDrawAssistant& StartDrawAid(double degreesAboutZ = 0) {
        KeyIn("DrawAssistant");
        auto* da = dynamic_cast<TDrawAssistant*>(app().DrawAssistant());
        EXPECT_NE(da, nullptr);
        da->AnimateRotation = false;
        da->StickToAxes = false;
        da->Activate();
        da->Start();
        if (degreesAboutZ != 0) da->RotateAroundZ(degreesAboutZ);
        return *da;
    }
    void ExpectPoints(const std::vector<TVector3D>& got, const std::vector<TVector3D>& want, double tol = 1e-6) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, tol) << "vertex " << i;
            EXPECT_NEAR(got[i].y, want[i].y, tol) << "vertex " << i;
            EXPECT_NEAR(got[i].z, want[i].z, tol) << "vertex " << i;
        }
    }
};

}  // namespace cvp::test
