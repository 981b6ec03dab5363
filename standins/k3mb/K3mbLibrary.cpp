// The stand-in model-store library: the entry points `k3mb_get` and `k3mb_standin`, and the
// interfaces of the model-store API over the models of our store files.
#include "infosystem/k3mb_api.h"
#include "platform/Utf8.h"
#include "standins/k3mb/K3mbControl.h"
#include "standins/k3mb/K3mbExport.h"
#include "standins/k3mb/K3mbModel.h"
#include "standins/k3mb/K3mbSnapshot.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define K3MB_EXPORT extern "C" __attribute__((visibility("default")))

namespace cvp::k3mb {
namespace {

constexpr std::int64_t MaxStoreBytes = std::int64_t{1} << 30;
constexpr std::int32_t MaxIntArray = 1 << 24;

std::int32_t StartVersion() {
    const char* v = std::getenv(StandinVersionVariable);
    if (!v) return StandinDefaultVersion;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (end && *end == 0 && n > 0 && n < 100000) ? static_cast<std::int32_t>(n) : StandinDefaultVersion;
}

// What one configured driver works with: its host, its callback and its model.
struct TSession {
    std::intptr_t Host = 0;
    TK3mbHostCallback Callback = nullptr;
    std::intptr_t Window = 0;
    std::int32_t SysKind = 0;
    bool Accepted = false;
    TModel Model;
    std::map<std::int32_t, std::vector<std::int32_t>> Sets;  // node ids by set number
    std::int32_t FinderTarget = 0;
    TSnapshotSettings Snapshot;
    std::map<std::int32_t, std::intptr_t> SysValues;
    struct TEvent {
        std::thread::id Thread;
        std::intptr_t P1, P2;
    };
    std::deque<TEvent> Pending;

    std::intptr_t Call(std::int32_t cmd, std::intptr_t p1, std::intptr_t p2) const {
        return Callback ? Callback(Host, cmd, p1, p2) : 0;
    }
    std::vector<const TNode*> Nodes(std::int32_t set) const {
        if (set == K3mbSet::Root) return Model.Roots();
        std::vector<const TNode*> out;
        if (auto it = Sets.find(set); it != Sets.end())
            for (std::int32_t id : it->second)
                if (const TNode* n = Model.Find(id)) out.push_back(n);
        return out;
    }
};

struct TLibrary {
    std::mutex Lock;
    std::int32_t Version = StartVersion();
    bool Refuse = false;
    TEventMode EventMode = emImmediate;
    std::string Log;
    std::string LogCopy;
    std::shared_ptr<TSession> Pending;  // the driver being configured
    int LiveSessions = 0;
    std::intptr_t Opens = 0;
    int LockDepth = 0;
    std::map<std::int32_t, std::intptr_t> SysValues;  // the last viewer settings of any driver

    void Record(const std::string& line) {
        Log += line;
        Log += '\n';
    }
    std::shared_ptr<TSession> Current() {
        if (!Pending) Pending = std::make_shared<TSession>();
        return Pending;
    }
};

// Never destroyed: the drivers a program still holds at its exit end their sessions after the
// library's own statics are gone (made after the program's, they go first).
TLibrary& Lib() {
    static TLibrary* const lib = new TLibrary;
    return *lib;
}

// ---- objects -----------------------------------------------------------------------------

template <class I>
class TObj : public I {
public:
    explicit TObj(std::shared_ptr<TSession> s) : S(std::move(s)) {}
    virtual ~TObj() = default;

    std::int32_t QueryInterface(const TGUID& iid, void** obj) override {
        if (!obj) return K3MB_E_NOINTERFACE;
        if (iid == IID_IInterface || iid == IID_Ipl_Obj || iid == OwnIid()) {
            *obj = static_cast<I*>(this);
            AddRef();
            return K3MB_S_OK;
        }
        *obj = nullptr;
        return K3MB_E_NOINTERFACE;
    }
    std::int32_t AddRef() override { return ++FRefs; }
    std::int32_t Release() override {
        const int left = --FRefs;
        if (left == 0) delete this;
        return left;
    }
    std::int32_t Status() override { return 1; }
    std::int32_t Version() override {
        std::lock_guard g(Lib().Lock);
        return Lib().Version;
    }
    std::int32_t ObjReserved3() override { return 0; }
    std::int32_t ObjReserved4() override { return 0; }

protected:
    virtual TGUID OwnIid() const { return IID_Ipl_Obj; }
    std::shared_ptr<TSession> S;

private:
    std::atomic<int> FRefs{1};
};

template <class T, class... A>
std::int32_t HandOut(Ipl_Obj** out, A&&... args) {
    if (!out) return 0;
    *out = new T(std::forward<A>(args)...);
    return 1;
}

std::string TextOf(Ipl_Obj* o);

class TStr final : public TObj<Ipl_StrObj> {
public:
    using TObj::TObj;
    std::int32_t Str1() override { return 0; }
    std::int32_t Str2() override { return 0; }
    std::int32_t Str3() override { return 0; }
    std::int32_t Str4() override { return 0; }
    std::int32_t Str5() override { return 0; }
    std::int32_t Str6() override { return 0; }
    Ipl_Obj* ApiObjectSetText(const char16_t* text, std::int32_t length) override {
        Text = (text && length > 0) ? utf8::FromU16(std::u16string_view(text, static_cast<std::size_t>(length))) : "";
        return this;
    }
    std::string Text;
};

std::string TextOf(Ipl_Obj* o) {
    auto* s = dynamic_cast<TStr*>(o);
    return s ? s->Text : std::string();
}

class TIntArr final : public TObj<Ipl_IntArr> {
public:
    using TObj::TObj;
    std::int32_t Arr1() override { return 0; }
    std::int32_t* Data() override { return Values.data(); }
    std::int32_t Arr3() override { return 0; }
    std::int32_t Arr4() override { return 0; }
    std::int32_t Resize(std::int32_t, std::int32_t count) override {
        if (count < 0 || count > MaxIntArray) return 0;
        Values.resize(static_cast<std::size_t>(count));
        return 1;
    }
    std::vector<std::int32_t> Values;
};

class TNodeAttrs final : public TObj<Ipl_NodeAttrs> {
public:
    TNodeAttrs(std::shared_ptr<TSession> s, std::int32_t id) : TObj(std::move(s)), Id(id) {}
    std::int32_t ModelId() override { return Id; }
    std::int32_t Id;
};

class TNodeObj final : public TObj<Ipl_Node> {
public:
    TNodeObj(std::shared_ptr<TSession> s, std::int32_t id) : TObj(std::move(s)), Id(id) {}
    std::int32_t Attributes(Ipl_Obj** attrs) override { return HandOut<TNodeAttrs>(attrs, S, Id); }
    std::int32_t Node2() override { return 0; }
    std::int32_t Node3() override { return 0; }
    std::int32_t Node4() override { return 0; }
    std::int32_t Node5() override { return 0; }
    std::int32_t Node6() override { return 0; }
    std::int32_t Node7() override { return 0; }
    std::int32_t Node8() override { return 0; }
    std::int32_t ChildCount() override { return static_cast<std::int32_t>(S->Model.Children(Id).size()); }
    std::int32_t Child(std::int32_t index, Ipl_Obj** node) override {
        const auto& kids = S->Model.Children(Id);
        if (index < 0 || static_cast<std::size_t>(index) >= kids.size()) return 0;
        return HandOut<TNodeObj>(node, S, kids[static_cast<std::size_t>(index)]->Id);
    }
    std::int32_t Node11() override { return 0; }
    std::int32_t Node12() override { return 0; }
    std::int32_t Node13() override { return 0; }
    std::int32_t Node14() override { return 0; }
    std::int32_t Node15() override { return 0; }
    std::int32_t Node16() override { return 0; }
    std::int32_t Node17() override { return 0; }
    std::int32_t Node18() override { return 0; }
    std::int32_t Node19() override { return 0; }
    std::int32_t Node20() override { return 0; }
    std::int32_t SetColor(std::int32_t mode, std::uint32_t color) override {
        if (mode != 1 || !S->Model.Find(Id)) return 0;
        S->Snapshot.Colors[Id] = color & 0x00FFFFFFu;
        return 1;
    }
    std::int32_t Id;
};

class TSet final : public TObj<Ipl_Set> {
public:
    TSet(std::shared_ptr<TSession> s, std::int32_t n) : TObj(std::move(s)), N(n) {}
    std::int32_t Set1() override { return 0; }
    std::int32_t Set2() override { return 0; }
    std::int32_t Set3() override { return 0; }
    std::int32_t Count() override { return static_cast<std::int32_t>(S->Nodes(N).size()); }
    std::int32_t Item(std::int32_t index, Ipl_Obj** node) override {
        const auto nodes = S->Nodes(N);
        if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) return 0;
        return HandOut<TNodeObj>(node, S, nodes[static_cast<std::size_t>(index)]->Id);
    }
    std::int32_t Clear() override {
        if (N == K3mbSet::Root) return 0;  // the whole model is not a set to empty
        S->Sets[N].clear();
        return 1;
    }
    std::int32_t Set7() override { return 0; }
    std::int32_t Set8() override { return 0; }
    std::int32_t CopyTo(std::int32_t target) override {
        if (target == K3mbSet::Root) return 0;
        std::vector<std::int32_t> ids;
        for (const TNode* n : S->Nodes(N)) ids.push_back(n->Id);
        S->Sets[target] = std::move(ids);
        return 1;
    }
    std::int32_t Extents(double* minX, double* minY, double* minZ, double* maxX, double* maxY, double* maxZ) override {
        const TExtents e = ExtentsOf(S->Model, S->Nodes(N));
        if (e.Empty || !minX || !minY || !minZ || !maxX || !maxY || !maxZ) return 0;
        *minX = e.Min[0], *minY = e.Min[1], *minZ = e.Min[2];
        *maxX = e.Max[0], *maxY = e.Max[1], *maxZ = e.Max[2];
        return 1;
    }
    std::int32_t Set11() override { return 0; }
    std::int32_t SetMode(std::int32_t, std::int32_t) override { return 1; }
    std::int32_t Set13() override { return 0; }
    std::int32_t Prepare() override { return 1; }
    std::int32_t N;
};

class TFinder final : public TObj<Ipl_Finder> {
public:
    using TObj::TObj;
    std::int32_t Fnd1() override { return 0; }
    std::int32_t Fnd2() override { return 0; }
    std::int32_t Fnd3() override { return 0; }
    std::int32_t Fnd4() override { return 0; }
    std::int32_t SelectIds(Ipl_Obj* ids) override {
        auto* arr = dynamic_cast<TIntArr*>(ids);
        if (!arr) return 0;
        auto& target = S->Sets[S->FinderTarget];
        std::int32_t found = 0;
        for (std::int32_t id : arr->Values)
            if (S->Model.Find(id) && std::find(target.begin(), target.end(), id) == target.end()) {
                target.push_back(id);
                ++found;
            }
        return found;
    }
    std::int32_t SetTarget(std::int32_t setNumber) override {
        if (setNumber == K3mbSet::Root) return 0;
        S->FinderTarget = setNumber;
        return 1;
    }
};

class TView final : public TObj<Ipl_View> {
public:
    using TObj::TObj;
    // Fitted to what the picture shows: the camera's place is dropped.
    std::int32_t Fit() override {
        S->Snapshot.Camera.reset();
        return 1;
    }
    std::int32_t Iso() override {
        S->Snapshot.Projection = TProjection::Isometric;
        S->Snapshot.Camera.reset();
        return 1;
    }
    std::int32_t View3() override { return 0; }
    std::int32_t View4() override { return 0; }
    std::int32_t SetValue(std::int32_t key, std::int32_t value) override {
        if (key == 30) {
            S->Snapshot.Projection = TProjection::Plan;
            S->Snapshot.Background = static_cast<std::uint32_t>(value) & 0x00FFFFFFu;
        } else if (key == 31) {
            S->Snapshot.Projection = TProjection::Isometric;
            S->Snapshot.Background = static_cast<std::uint32_t>(value) & 0x00FFFFFFu;
        }
        return 1;
    }
    std::int32_t View6() override { return 0; }
    std::int32_t View7() override { return 0; }
    std::int32_t View8() override { return 0; }
    // The eye, the azimuth and elevation of the view (degrees), the distance to the target and the
    // field of view (degrees); values that place no camera are refused and change nothing.
    std::int32_t Camera(double x, double y, double z, double azimuth, double elevation, double distance,
                        double fov) override {
        const TCamera c{{x, y, z}, azimuth, elevation, distance, fov};
        if (!CameraIsUsable(c)) return 0;
        S->Snapshot.Camera = c;
        return 1;
    }
};

class TExporter final : public TObj<Ipl_Exporter> {
public:
    using TObj::TObj;
    std::int32_t Export(Ipl_Obj* fileName, std::int32_t) override {
        const std::string path = TextOf(fileName);
        if (path.empty()) return 0;
        std::string error;
        return ExportDrawing(S->Model, S->Nodes(K3mbSet::Export), path, error) ? 1 : 0;
    }
};

class TFactory final : public TObj<Ipl_Obj> {
public:
    using TObj::TObj;
};

class TApp final : public TObj<Ipl_App> {
public:
    using TObj::TObj;
    std::int32_t Start(std::int32_t) override { return 1; }
    std::int32_t App2() override { return 0; }
    std::int32_t App3() override { return 0; }
    std::int32_t App4() override { return 0; }
    std::int32_t App5() override { return 0; }
    std::int32_t App6() override { return 0; }
    std::int32_t App7() override { return 0; }
    std::int32_t App8() override { return 0; }
    std::int32_t App9() override { return 0; }
    std::int32_t App10() override { return 0; }

protected:
    TGUID OwnIid() const override { return IID_Ipl_App; }
};

class TSys final : public TObj<Ipl_Sys> {
public:
    using TObj::TObj;
    std::int32_t Sys1() override { return 0; }
    std::int32_t Sys2() override { return 0; }
    std::int32_t SetValue(std::int32_t group, std::int32_t key, std::intptr_t value) override {
        if (group != 2) return 0;
        S->SysValues[key] = value;
        std::lock_guard g(Lib().Lock);
        Lib().SysValues[key] = value;
        return 1;
    }
    std::int32_t Render(Ipl_Obj* fileName, std::int32_t width, std::int32_t height) override {
        const std::string path = TextOf(fileName);
        if (path.empty() || width < 1 || height < 1 || width > MaxSnapshotSide || height > MaxSnapshotSide) return 0;
        // the working picture set when one was filled, else the whole model
        std::vector<const TNode*> nodes = S->Nodes(K3mbSet::Picture);
        if (nodes.empty() || S->Snapshot.Projection == TProjection::Plan) nodes = S->Model.Roots();
        try {
            return WritePng(RenderSnapshot(S->Model, nodes, S->Snapshot, width, height), path) ? 1 : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }
    std::int32_t Sys5() override { return 0; }
    std::int32_t Sys6() override { return 0; }
    std::int32_t Sys7() override { return 0; }
    std::int32_t Sys8() override { return 0; }
    std::int32_t Sys9() override { return 0; }
    std::int32_t Sys10() override { return 0; }
    std::int32_t Sys11() override { return 0; }
    std::int32_t Sys12() override { return 0; }
    std::int32_t Sys13() override { return 0; }
    std::int32_t Sys14() override { return 0; }
    std::int32_t Sys15() override { return 0; }
    std::int32_t Sys16() override { return 0; }

protected:
    TGUID OwnIid() const override { return IID_Ipl_Sys; }
};

// The bytes of a model file: through the host's stream, else from the name as a path.
bool ReadModelFile(const TSession& s, const std::string& name, std::vector<std::uint8_t>& bytes) {
    Ipl_Stream2* raw = nullptr;
    const std::intptr_t answer = s.Call(K3mbHostCmd::Stream, reinterpret_cast<std::intptr_t>(name.c_str()),
                                        reinterpret_cast<std::intptr_t>(&raw));
    if (answer > 0 && raw) {
        TIplPtr<Ipl_Stream2> stream(raw);
        const std::int64_t size = stream->Seek64(0, 2);
        if (size < 0 || size > MaxStoreBytes || stream->Seek64(0, 0) != 0) return false;
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const auto want = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - got, 1 << 20));
            const std::int32_t n = stream->Read(bytes.data() + got, want);
            if (n <= 0 || n > want) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return false;
    const auto size = std::filesystem::file_size(name, ec);
    if (ec || size > static_cast<std::uintmax_t>(MaxStoreBytes)) return false;
    std::ifstream in(name, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)));
}

class TApi final : public TObj<Ipl_API> {
public:
    explicit TApi(std::shared_ptr<TSession> s) : TObj(std::move(s)) {}

    std::int32_t Status() override {
        Pump();
        return S->Accepted ? 1 : -1;
    }
    std::int32_t CloseAll() override {
        Pump();
        S->Model.Clear();
        S->Sets.clear();
        S->Snapshot.Colors.clear();
        return 1;
    }
    std::int32_t Open(Ipl_Obj* fileName, std::int32_t mode) override {
        Pump();
        const std::string name = TextOf(fileName);
        if (name.empty() || (mode != 0 && mode != 1 && mode != 4)) return 0;
        if (mode == 0) CloseAll();
        std::vector<std::uint8_t> bytes;
        if (!ReadModelFile(*S, name, bytes)) return 0;
        try {
            S->Model.Add(ReadStore(bytes.data(), bytes.size()));
        } catch (const std::exception&) {
            return 0;
        }
        TEventMode mode2;
        {
            std::lock_guard g(Lib().Lock);
            mode2 = Lib().EventMode;
            ++Lib().Opens;
        }
        if (mode2 == emImmediate)
            S->Call(K3mbHostCmd::Event, K3mbEvtFile, K3mbEvtFileLoaded);
        else if (mode2 == emDeferred)
            S->Pending.push_back({std::this_thread::get_id(), K3mbEvtFile, K3mbEvtFileLoaded});
        return 1;
    }
    std::int32_t GetView(Ipl_Obj** view) override { return Pump(), HandOut<TView>(view, S); }
    std::int32_t GetFinder(Ipl_Obj** finder) override { return Pump(), HandOut<TFinder>(finder, S); }
    std::int32_t GetSet(std::int32_t number, Ipl_Obj** set) override { return Pump(), HandOut<TSet>(set, S, number); }
    std::int32_t Api6() override { return 0; }
    std::int32_t ChkVersion(std::int32_t version) override {
        Pump();
        std::lock_guard g(Lib().Lock);
        return version <= Lib().Version ? 1 : 0;
    }
    std::int32_t GetApp(Ipl_App** app) override {
        Pump();
        if (!app) return 0;
        *app = new TApp(S);
        return 1;
    }
    std::int32_t GetSys(Ipl_Sys** sys) override {
        Pump();
        if (!sys) return 0;
        *sys = new TSys(S);
        return 1;
    }
    std::int32_t Api10() override { return 0; }
    std::int32_t Api11() override { return 0; }
    std::int32_t Api12() override { return 0; }
    std::int32_t GetObject(std::int32_t kind, Ipl_Obj** obj) override {
        Pump();
        switch (kind) {
            case Npl_IID_INTARR: return HandOut<TIntArr>(obj, S);
            case Npl_IID_STR: return HandOut<TStr>(obj, S);
            case Npl_IID_FT3: return HandOut<TExporter>(obj, S);
            default:
                if (obj) *obj = nullptr;
                return 0;
        }
    }
    std::int32_t GetFactory(Ipl_Obj** factory) override { return Pump(), HandOut<TFactory>(factory, S); }
    std::int32_t Api15() override { return 0; }
    std::int32_t Api16() override { return 0; }
    std::int32_t Api17() override { return 0; }

protected:
    TGUID OwnIid() const override { return IID_Ipl_API; }

private:
    // Delivers the events held back for this thread (a handler may call the API again).
    void Pump() {
        const auto self = std::this_thread::get_id();
        for (std::size_t i = 0; i < S->Pending.size();) {
            if (S->Pending[i].Thread != self) {
                ++i;
                continue;
            }
            const TSession::TEvent e = S->Pending[i];
            S->Pending.erase(S->Pending.begin() + static_cast<std::ptrdiff_t>(i));
            S->Call(K3mbHostCmd::Event, e.P1, e.P2);
            i = 0;
        }
    }
};

std::string Hex(std::uintptr_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lX", static_cast<unsigned long>(v));
    return buf;
}

}  // namespace
}  // namespace cvp::k3mb

using namespace cvp;
using namespace cvp::k3mb;

K3MB_EXPORT std::intptr_t k3mb_get(std::int32_t cmd, std::int32_t sub, std::intptr_t param) {
    TLibrary& lib = Lib();
    std::unique_lock g(lib.Lock);
    switch (cmd) {
        case K3mbCmd::Version: lib.Record("0,0"); return lib.Version;
        case K3mbCmd::Lock:
            lib.Record("-2,0," + std::to_string(param));
            lib.LockDepth = std::max(0, lib.LockDepth + (param ? 1 : -1));
            return 1;
        case K3mbCmd::GetApi: {
            lib.Record("1," + std::to_string(sub));
            auto** out = reinterpret_cast<Ipl_API**>(param);
            if (sub != 1 || !out) return 0;
            std::shared_ptr<TSession> s = lib.Current();
            if (!s->Accepted) return 0;
            *out = new TApi(s);
            return 1;
        }
        case K3mbCmd::Register: {
            lib.Record("2," + std::to_string(sub));
            std::shared_ptr<TSession> s = lib.Current();
            if (sub == 0)
                s->Host = param;
            else if (sub == 1)
                s->Callback = reinterpret_cast<TK3mbHostCallback>(param);
            else
                return 0;
            return 1;
        }
        case K3mbCmd::Configure:
            switch (sub) {
                case K3mbCmd::SysKind:
                    lib.Record("3,1," + std::to_string(param));
                    lib.Pending = std::make_shared<TSession>();  // a driver starts its configuration
                    lib.Pending->SysKind = static_cast<std::int32_t>(param);
                    return 1;
                case K3mbCmd::AppKey:
                case K3mbCmd::AppId: lib.Record("3," + std::to_string(sub) + "," + std::to_string(param)); return 1;
                case K3mbCmd::Window:
                    lib.Record("3,11");
                    lib.Current()->Window = param;
                    return 1;
                case K3mbCmd::Dsn: lib.Record("3,12"); return 1;
                case K3mbCmd::ConfigWord: {
                    lib.Record("3,31," + Hex(static_cast<std::uintptr_t>(param)));
                    if (lib.Refuse) return 0;
                    std::shared_ptr<TSession> s = lib.Current();
                    if (!s->Accepted) ++lib.LiveSessions;
                    s->Accepted = true;
                    return 1;
                }
                case K3mbCmd::Shutdown:
                    // one driver leaves; the sessions of the others stay as they are
                    lib.Record("3,32");
                    if (lib.LiveSessions > 0) --lib.LiveSessions;
                    lib.Pending.reset();
                    return 1;
                default: lib.Record("3," + std::to_string(sub)); return 0;
            }
        default: lib.Record(std::to_string(cmd) + "," + std::to_string(sub)); return 0;
    }
}

K3MB_EXPORT std::intptr_t k3mb_standin(std::int32_t what, std::intptr_t value) {
    TLibrary& lib = Lib();
    std::lock_guard g(lib.Lock);
    switch (what) {
        case StandinCtl::SetVersion: lib.Version = static_cast<std::int32_t>(value); return 1;
        case StandinCtl::SetRefuse: lib.Refuse = value != 0; return 1;
        case StandinCtl::SetEventMode:
            if (value < emImmediate || value > emNever) return 0;
            lib.EventMode = static_cast<TEventMode>(value);
            return 1;
        case StandinCtl::ClearLog: lib.Log.clear(); return 1;
        case StandinCtl::Log: lib.LogCopy = lib.Log; return reinterpret_cast<std::intptr_t>(lib.LogCopy.c_str());
        case StandinCtl::LiveSessions: return lib.LiveSessions;
        case StandinCtl::OpenCount: return lib.Opens;
        case StandinCtl::SysValue: {
            const auto it = lib.SysValues.find(static_cast<std::int32_t>(value));
            return it == lib.SysValues.end() ? -1 : it->second;
        }
        case StandinCtl::Reset:
            lib.Version = StartVersion();
            lib.Refuse = false;
            lib.EventMode = emImmediate;
            lib.Log.clear();
            lib.Opens = 0;
            lib.SysValues.clear();
            return 1;
        default: return 0;
    }
}
