// A model-store library whose every answer comes from a script of bytes (`k3mb_script`): versions,
// refusals, interfaces handed out or not, open results and the events it sends back (none, one,
// two, a release, a wrong one, or one held back until the next call on the API object). The
// container's fuzz target loads it in place of the stand-in.
#include "infosystem/k3mb_api.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#define K3MB_EXPORT extern "C" __attribute__((visibility("default")))

namespace cvp::k3mbfuzz {
namespace {

// Every object and both exports draw on this one state, so the order of calls decides which byte
// each answer takes. An added or dropped Next() shifts all later answers of a stored input.
struct TScript {
    std::vector<std::uint8_t> Bytes;
    std::size_t At = 0;
    std::intptr_t Host = 0;
    TK3mbHostCallback Callback = nullptr;
    int HeldEvents = 0;

    // 0 once the script is used up: then nothing more is handed out and no event is sent
    std::uint8_t Next() { return At < Bytes.size() ? Bytes[At++] : 0; }
    // Sends nothing and returns 0 until a callback is registered. The callback runs inside the
    // current library call and may call back into the library, taking bytes of its own.
    std::intptr_t Event(std::intptr_t p1, std::intptr_t p2) const { return Callback ? Callback(Host, 4, p1, p2) : 0; }
};

TScript& S() {
    static TScript s;
    return s;
}

// Counts references for whichever interface it wraps. An object starts at one reference, which
// belongs to the caller that received it from HandOut, and Release by the last holder deletes it.
template <class I>
class TObj : public I {
public:
    virtual ~TObj() = default;
    std::int32_t QueryInterface(const TGUID&, void** obj) override {
        // The out pointer is cleared before refusing, so a caller that ignores the result finds
        // null and not a stale address.
        if (obj) *obj = nullptr;
        return K3MB_E_NOINTERFACE;
    }
    std::int32_t AddRef() override { return ++FRefs; }
    std::int32_t Release() override {
        // The count is kept in a local because no member may be read once `delete this` has run.
        const int left = --FRefs;
        if (left == 0) delete this;
        return left;
    }
    std::int32_t Status() override {
        // Held events go out before the answer byte is read, so calls the callback makes take
        // their bytes first.
        DeliverHeld();
        static const std::int32_t answers[] = {1, 0, -1};
        return answers[S().Next() % 3];
    }
    std::int32_t Version() override {
        static const std::int32_t answers[] = {811, 835, 567, 700, 0};
        const std::uint8_t b = S().Next();
        // Bytes below 200 pick from the table (7 % 5 = 2 gives 567); 200 to 255 are returned as
        // they are, so 230 answers 230.
        return b < 200 ? answers[b % 5] : b;
    }
    std::int32_t ObjReserved3() override { return 0; }
    std::int32_t ObjReserved4() override { return 0; }

protected:
    static void DeliverHeld() {
        while (S().HeldEvents > 0) {
            // Counted down before sending: a callback that asks for Status again must not find the
            // same event still waiting, or the calls would nest without end.
            --S().HeldEvents;
            S().Event(K3mbEvtFile, K3mbEvtFileLoaded);
        }
    }

private:
    std::atomic<int> FRefs{1};
};

// An answer and, maybe, an object for an out parameter.
template <class T, class P>
std::int32_t HandOut(P** out) {
    // Takes a byte even when `out` is null, so the script advances alike. A used-up script reads 0
    // here and answers 0 with no object.
    const std::uint8_t b = S().Next();
    if (out) *out = nullptr;
    switch (b % 4) {
        case 0: return 0;
        case 1: return 1;  // success without an object
        case 2: return -1;
        default:
            // The new object's first reference passes to the caller. With a null `out` nothing is
            // created, yet the answer is still 1.
            if (out) *out = new T();
            return 1;
    }
}

// A used-up script picks the first entry and so answers 1, unlike HandOut, which then answers 0.
std::int32_t Answer() {
    static const std::int32_t answers[] = {1, 0, -1, 2};
    return answers[S().Next() % 4];
}

class TStr final : public TObj<Ipl_StrObj> {
public:
    std::int32_t Str1() override { return 0; }
    std::int32_t Str2() override { return 0; }
    std::int32_t Str3() override { return 0; }
    std::int32_t Str4() override { return 0; }
    std::int32_t Str5() override { return 0; }
    std::int32_t Str6() override { return 0; }
    Ipl_Obj* ApiObjectSetText(const char16_t* text, std::int32_t length) override {
        // read what was given, as a library would
        std::uint32_t sum = 0;
        // Touches each of the `length` units, so a length larger than the caller's buffer shows as
        // a bad read under a memory checker. Null text or a length of zero or less reads nothing.
        for (std::int32_t i = 0; text && i < length; ++i) sum += text[i];
        Sum = sum;
        // Returns the object itself without adding a reference, so the caller has nothing extra to
        // release.
        return this;
    }
    std::uint32_t Sum = 0;
};

class TExporter final : public TObj<Ipl_Exporter> {
public:
    std::int32_t Export(Ipl_Obj*, std::int32_t) override { return Answer(); }
};

class TApp final : public TObj<Ipl_App> {
public:
    std::int32_t Start(std::int32_t) override { return Answer(); }
    std::int32_t App2() override { return 0; }
    std::int32_t App3() override { return 0; }
    std::int32_t App4() override { return 0; }
    std::int32_t App5() override { return 0; }
    std::int32_t App6() override { return 0; }
    std::int32_t App7() override { return 0; }
    std::int32_t App8() override { return 0; }
    std::int32_t App9() override { return 0; }
    std::int32_t App10() override { return 0; }
};

// Methods here that return a plain 0 take no byte, so calling them leaves the rest of the script
// in step.
class TSys final : public TObj<Ipl_Sys> {
public:
    std::int32_t Sys1() override { return 0; }
    std::int32_t Sys2() override { return 0; }
    std::int32_t SetValue(std::int32_t, std::int32_t, std::intptr_t) override { return Answer(); }
    std::int32_t Render(Ipl_Obj*, std::int32_t, std::int32_t) override { return Answer(); }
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
};

class TPlain final : public TObj<Ipl_Obj> {};

class TApi final : public TObj<Ipl_API> {
public:
    std::int32_t CloseAll() override { return Answer(); }
    std::int32_t Open(Ipl_Obj*, std::int32_t) override {
        // Read before the event byte and before any callback, and independent of both: bytes 1, 2
        // give answer 0 and still two file-loaded events.
        const std::int32_t answer = Answer();
        switch (S().Next() % 6) {
            case 1: S().Event(K3mbEvtFile, K3mbEvtFileLoaded); break;
            case 2:
                S().Event(K3mbEvtFile, K3mbEvtFileLoaded);
                S().Event(K3mbEvtFile, K3mbEvtFileLoaded);
                break;
            case 3: S().Event(K3mbEvtApiReleased, 0); break;
            case 4: S().Event(K3mbEvtFile, 1); break;
            // Only counted here; the event leaves with the next Status call on any object of this
            // library, after Open has returned.
            case 5: ++S().HeldEvents; break;
            default: break;
        }
        return answer;
    }
    std::int32_t GetView(Ipl_Obj** view) override { return HandOut<TPlain>(view); }
    std::int32_t GetFinder(Ipl_Obj** finder) override { return HandOut<TPlain>(finder); }
    std::int32_t GetSet(std::int32_t, Ipl_Obj** set) override { return HandOut<TPlain>(set); }
    std::int32_t Api6() override { return 0; }
    std::int32_t ChkVersion(std::int32_t) override { return Answer(); }
    std::int32_t GetApp(Ipl_App** app) override { return HandOut<TApp>(app); }
    std::int32_t GetSys(Ipl_Sys** sys) override { return HandOut<TSys>(sys); }
    std::int32_t Api10() override { return 0; }
    std::int32_t Api11() override { return 0; }
    std::int32_t Api12() override { return 0; }
    // The object goes out as a plain Ipl_Obj, so the concrete type made here must fit `kind` for a
    // caller that casts it to the matching interface.
    std::int32_t GetObject(std::int32_t kind, Ipl_Obj** obj) override {
        if (kind == Npl_IID_STR) return HandOut<TStr>(obj);
        if (kind == Npl_IID_FT3) return HandOut<TExporter>(obj);
        return HandOut<TPlain>(obj);
    }
    std::int32_t GetFactory(Ipl_Obj** factory) override { return HandOut<TPlain>(factory); }
    std::int32_t Api15() override { return 0; }
    std::int32_t Api16() override { return 0; }
    std::int32_t Api17() override { return 0; }
};

}  // namespace
}  // namespace cvp::k3mbfuzz

using namespace cvp;
using namespace cvp::k3mbfuzz;

// Starts a new input. The bytes are copied, so the caller's buffer may go away, and the earlier
// host and callback are dropped, so no event reaches a driver of a previous input.
K3MB_EXPORT void k3mb_script(const std::uint8_t* data, std::size_t size) {
    S().Bytes.assign(data, data + size);
    S().At = 0;
    S().Host = 0;
    S().Callback = nullptr;
    S().HeldEvents = 0;
}

// `param` changes meaning with the command: a host value or callback address for Register, the
// address of an out pointer for GetApi.
K3MB_EXPORT std::intptr_t k3mb_get(std::int32_t cmd, std::int32_t sub, std::intptr_t param) {
    switch (cmd) {
        case K3mbCmd::Version: {
            static const std::intptr_t answers[] = {811, 835, 814, 700};
            return answers[S().Next() % 4];
        }
        case K3mbCmd::Register:
            // Host and callback arrive in separate calls, in either order; neither takes a byte.
            // Events start to flow once the callback is set.
            if (sub == 0) S().Host = param;
            if (sub == 1) S().Callback = reinterpret_cast<TK3mbHostCallback>(param);
            return 1;
        case K3mbCmd::GetApi: return HandOut<TApi>(reinterpret_cast<Ipl_API**>(param));
        case K3mbCmd::Configure:
            // Shutdown succeeds without taking a byte; other Configure calls take one for their
            // answer.
            if (sub == K3mbCmd::Shutdown) {
                S().Callback = nullptr;  // nothing is sent to a driver that left
                return 1;
            }
            return Answer();
        default: return 1;
    }
}
