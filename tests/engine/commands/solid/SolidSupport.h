#pragma once
// The fixture of the solid command tests: the placement fixture with the solid commands
// registered, and the measures of an element as the solids give them.
#include "engine/commands/place2d/Place2DSupport.h"
#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/commands/solid/Solid3DCommands.h"
#include "engine/elements/P3DElement.h"

#include <gtest/gtest.h>

namespace cvp::test {

// The measures of an element as the solids give them.
inline double Volume(const TPLElement& e) { return e.CalcVolume(e.Aspect(), 0, false, false, false); }
inline double Area(const TPLElement& e) { return e.CalcArea(e.Aspect(), false, false, false); }
// The element's range against the box of the two corners, within tol.
inline void ExpectRange(const TPLElement& e, const TVector3D& lo, const TVector3D& hi, double tol = 1e-3) {
    const TRange3D& r = e.Range();
    EXPECT_NEAR(r.Xmin, lo.x, tol);
    EXPECT_NEAR(r.Ymin, lo.y, tol);
    EXPECT_NEAR(r.Zmin, lo.z, tol);
    EXPECT_NEAR(r.Xmax, hi.x, tol);
    EXPECT_NEAR(r.Ymax, hi.y, tol);
    EXPECT_NEAR(r.Zmax, hi.z, tol);
}
inline bool IsSolid(const TPLElement& e) {
    if (const auto* s = dynamic_cast<const TP3DElement*>(&e)) return s->Solid();
    if (const auto* c = dynamic_cast<const TP3DComplexElement*>(&e)) return c->Solid();
    return false;
}

class SolidTest : public Place2DTest {
protected:
    void SetUp() override {
        Place2DTest::SetUp();
        RegisterSolid3DCommands(app().CommandManager());
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& t) { Info = t; };
    }
    std::string Info;  // the last text of the info line
    // The active command's parameter panel.
    TParams3DElementForm& Panel() {
        auto* p = Active() ? dynamic_cast<TParams3DElementForm*>(Active()->UserForm()) : nullptr;
        EXPECT_NE(p, nullptr);
        return *p;
    }
    void Clicks(const std::vector<TVector3D>& pts) {
        for (const TVector3D& p : pts) {
            MoveTo(p);
            DataPoint(p);
        }
    }
    void SetVar(const std::string& name, const TVariant& v) {
        TPLVarList& vars = app().CommandManager().CommandsSettings;
        if (TPLVariable* var = vars.VarByName(name))
            var->SetValue(v);
        else
            vars.AddVariable(name, v);
    }
    TVariant Var(const std::string& name) {
        const TPLVariable* v = app().CommandManager().CommandsSettings.VarByName(name);
        return v ? v->Value() : TVariant();
    }
};

}  // namespace cvp::test
