#pragma once
// What the room workspace tests share: a headless CAD application (in-memory settings, no views),
// a facility-element class that records how the workspace binds it, and, against the Ostrand and
// model-store stand-ins, a demo room exported to its drawing.
#include "tests/infosystem/OstrandFixture.h"
#include "support/K3mbStandin.h"
#include "support/TempDir.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/cells/KM3TCell.h"
#include "infosystem/uQsK3mb.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvWorkspace.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uSearchStrings.h"
#include "workspace/uCvConstants.h"
#include "workspace/uWorkspaceObject.h"
#include "platform/Dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

// Questions are answered No, dialogs cancelled, messages and progress dropped.
class TSilentUi final : public IAppUi {
public:
    void ShowMessage(TMessageKind, const std::string&, const std::string& text) override { Messages.push_back(text); }
    TMessageAnswer Ask(const std::string&, const std::string&, bool) override { return TMessageAnswer::No; }
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileDialog(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override {
        return std::nullopt;
    }
    void ShowProgress(const std::string&, double, double, bool) override {}
    void SetProgress(double) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}
    std::vector<std::string> Messages;
};

// A facility element as the workspace sees it: bound to its cells, which it records in the maps,
// and reporting its selection to the workspace selection.
class TTestFacilityElement : public TWorkspaceObject, public IFacilityElementLink {
public:
    explicit TTestFacilityElement(const TQsObjectArgs& args) : TWorkspaceObject(args) {}
    TWorkspaceObjectKind Kind() const override { return TWorkspaceObjectKind::FacilityElement; }
    void LoadCells(TPLFile* aOwner, TPLFile*, const std::vector<TKM3TCell*>& aCells) override {
        Model = aOwner;
        Cells = aCells;
        ++Loads;
        for (TKM3TCell* c : Cells) {
            SetElementObject(c, this);
            SetElementSubType(c, cstElement);
        }
        FLoaded = true;
    }
    void SetAlpha(float a) override { Alpha = a; }
    bool HasActiveFragment() const override { return ActiveFragment; }
    void RefreshFragments() override { ++FragmentRefreshes; }
    void Select(bool aSelect) override {
        for (TKM3TCell* c : Cells)
            if (TCvWorkspaceSelection* s = WorkspaceSelection()) s->SelectElement(c, aSelect);
    }
    void SetSelected(bool Value) override {
        Select(Value);
        if (TCvWorkspaceSelection* s = WorkspaceSelection()) s->SelectObject(this, Value);
        TWorkspaceObject::SetSelected(Value);
    }
    void Draw(IView*, const TVector4F& c) override { Drawn.push_back(c); }

    TPLFile* Model = nullptr;
    std::vector<TKM3TCell*> Cells;
    int Loads = 0;
    int FragmentRefreshes = 0;
    float Alpha = 1;
    bool ActiveFragment = false;
    std::vector<TVector4F> Drawn;
};

// A headless application object of the process's CAD engine.
class TTestCad {
public:
    explicit TTestCad(IViewFactory* views = nullptr) {
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ViewFactory = views;
        s.ExePath = Dir.Path() / "cvp";
        App = std::make_unique<TCADApplication>(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
        TVexaCad::GetInstance().Restart();
    }
    ~TTestCad() { App.reset(); }
    // A workspace command running in the listener (the listener owns it).
    TCvWorkspace& StartWorkspace() {
        auto ws = std::make_unique<TCvWorkspace>();
        TCvWorkspace* raw = ws.get();
        App->Listener().AddCommand(std::move(ws), nullptr);
        return *raw;
    }
    TCvWorkspaceSelection& StartSelection() {
        RegisterWorkspaceSelectionCmd();
        App->CommandManager().Execute(WorkspaceSelectionCommandName);
        EXPECT_NE(WorkspaceSelection(), nullptr);
        return *WorkspaceSelection();
    }

    TempDir Dir;
    TMemorySettingsStore Store;
    TSilentUi Ui;
    TSystemClock Clock;
    std::unique_ptr<TCADApplication> App;
};

// The exported drawings the binding announced.
class TDrawingRecorder {
public:
    TDrawingRecorder() { MessageBus().Subscribe<TQsK3mbExportToQuorvelNotify>(this, &TDrawingRecorder::OnReady); }
    ~TDrawingRecorder() { MessageBus().Unsubscribe(this); }
    std::vector<std::string> Ready;

private:
    void OnReady(TMessageBus2&, const TQsK3mbExportToQuorvelNotify& m) { Ready.push_back(m.Value); }
};

class RoomWorkspaceTest : public OstrandTest {
protected:
    void SetUp() override {
        OstrandTest::SetUp();
        TSingleton::FreeInstance<TQsK3mb>();
        Library.Control(k3mb::StandinCtl::Reset, 0);
        RegisterClasses();
        Cad = std::make_unique<TTestCad>(Views());
    }
    // The workspace's room and element classes (registered anew after each connection).
    void RegisterClasses() {
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        for (const std::string& key : ElementClassKeys())
            if (Ostrand().GetCls(key))
                Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TTestFacilityElement>(), key, {}, {});
    }
    virtual IViewFactory* Views() { return nullptr; }
    void TearDown() override {
        Cad.reset();
        TSingleton::FreeInstance<TQsK3mb>();
        OstrandTest::TearDown();
    }
    // A room of the demo with a 3D model, as the workspace's room class.
    TCustomRoom* DemoRoom(const std::string& building = "bld102") {
        rooms = Search(building, "Room");
        for (TQsObject* o : *rooms)
            if (auto* room = dynamic_cast<TCustomRoom*>(o); room && !room->modelId3d().empty()) return room;
        ADD_FAILURE() << "no room of " << building << " has a model";
        return nullptr;
    }
    // The demo room whose elements have models of their own. The fixture's connection made it a
    // plain object (a constant of the data scheme); it is read anew as the workspace's room class.
    TCustomRoom* RoomWithElements() {
        TQsObject* plain = Obj("room101_001");
        if (!plain) return nullptr;
        const std::string guid = plain->guidText();
        if (auto* room = dynamic_cast<TCustomRoom*>(plain)) return room;
        Ostrand().RemoveEntity(plain);
        auto* room = dynamic_cast<TCustomRoom*>(Ostrand().QsGetQsObject(guid));
        EXPECT_NE(room, nullptr);
        return room;
    }
    // Sets the room (which exports its model) and answers the drawing file.
    std::string Export(TCvWorkspace& ws, TCustomRoom* room) {
        const std::size_t before = Drawings.Ready.size();
        ws.SetRoom(room);
        EXPECT_EQ(Drawings.Ready.size(), before + 1);
        return Drawings.Ready.size() > before ? Drawings.Ready.back() : std::string();
    }

    K3mbStandin Library;
    TDrawingRecorder Drawings;
    std::unique_ptr<TTestCad> Cad;
    std::unique_ptr<TQsObjSearchList> rooms;
};

}  // namespace cvp::test
