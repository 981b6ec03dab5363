#pragma once
// The model-store library's binary interface: the entry point `k3mb_get`, the host callback,
// and the reference-counted interfaces the library hands out, as abstract classes whose
// virtual functions sit in declaration order (slots 0-2 the base interface, 3-6 `Ipl_Obj`,
// then each interface's own). Texts are UTF-16 (`char16_t`); results are 32-bit, success > 0.
// Slots the system never calls are declared only to keep the later ones in place.
// No interface has a virtual destructor: objects go with their last `Release`.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace cvp {

struct TGUID {
    std::uint32_t D1;
    std::uint16_t D2, D3;
    std::uint8_t D4[8];
    friend bool operator==(const TGUID&, const TGUID&) = default;
};

// {5421C4xx-E73D-429D-BC61-C95A79C6F480}
constexpr TGUID K3mbIid(std::uint32_t low) {
    return TGUID{0x5421C400u | low, 0xE73D, 0x429D, {0xBC, 0x61, 0xC9, 0x5A, 0x79, 0xC6, 0xF4, 0x80}};
}
inline constexpr TGUID IID_IInterface{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TGUID IID_Ipl_Obj = K3mbIid(0x01);
inline constexpr TGUID IID_Ipl_API = K3mbIid(0x10);
inline constexpr TGUID IID_Ipl_Sys = K3mbIid(0x1B);
inline constexpr TGUID IID_Ipl_App = K3mbIid(0x1A);
inline constexpr TGUID IID_Ipl_Stream = K3mbIid(0x0F);
inline constexpr TGUID IID_Ipl_Stream2 = K3mbIid(0x0E);

// Results of QueryInterface.
inline constexpr std::int32_t K3MB_S_OK = 0;
inline constexpr std::int32_t K3MB_E_NOINTERFACE = static_cast<std::int32_t>(0x80004002u);

// `k3mb_get(command, subcommand, parameter)`.
using TK3mbGet = std::intptr_t (*)(std::int32_t cmd, std::int32_t sub, std::intptr_t param);
// The host callback: (host object, command, first parameter, second parameter).
using TK3mbHostCallback = std::intptr_t (*)(std::intptr_t host, std::int32_t cmd, std::intptr_t p1, std::intptr_t p2);

// Commands of `k3mb_get`.
namespace K3mbCmd {
inline constexpr std::int32_t Version = 0;      // 0, 0
inline constexpr std::int32_t Lock = -2;        // -2, 0, 1 enter / 0 leave
inline constexpr std::int32_t GetApi = 1;       // 1, 1, &api
inline constexpr std::int32_t Register = 2;     // 2, 0 host object; 2, 1 callback
inline constexpr std::int32_t Configure = 3;    // 3, sub below
inline constexpr std::int32_t SysKind = 1;      // 3, 1
inline constexpr std::int32_t AppKey = 9;       // 3, 9
inline constexpr std::int32_t AppId = 10;       // 3, 10
inline constexpr std::int32_t Window = 11;      // 3, 11
inline constexpr std::int32_t Dsn = 12;         // 3, 12
inline constexpr std::int32_t ConfigWord = 31;  // 3, 31
inline constexpr std::int32_t Shutdown = 32;    // 3, 32
}  // namespace K3mbCmd

// Commands of the host callback.
namespace K3mbHostCmd {
inline constexpr std::int32_t Event = 4;
inline constexpr std::int32_t Run = 5;
inline constexpr std::int32_t Exit = 6;
inline constexpr std::int32_t Imp = 9;
inline constexpr std::int32_t Obj = 10;
inline constexpr std::int32_t Buf = 11;
inline constexpr std::int32_t Stream = 12;
}  // namespace K3mbHostCmd

// Event messages (host command 4).
inline constexpr std::intptr_t K3mbEvtApiReleased = 1;
inline constexpr std::intptr_t K3mbEvtFile = 8;
inline constexpr std::intptr_t K3mbEvtFileLoaded = 2;  // second parameter of message 8

// Element sets by number.
namespace K3mbSet {
inline constexpr std::int32_t Export = -3;
inline constexpr std::int32_t Root = 0;
inline constexpr std::int32_t Work = 1001;
inline constexpr std::int32_t Picture = 2511;
}  // namespace K3mbSet

// Kinds of `Ipl_API::GetObject`.
inline constexpr std::int32_t Npl_IID_INTARR = 7;
inline constexpr std::int32_t Npl_IID_STR = 8;
inline constexpr std::int32_t Npl_IID_FT3 = 121;

class IInterface {
public:
    virtual std::int32_t QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    ~IInterface() = default;
};

class Ipl_Obj : public IInterface {
public:
    virtual std::int32_t Status() = 0;  // negative: not ready
    virtual std::int32_t Version() = 0;
    virtual std::int32_t ObjReserved3() = 0;
    virtual std::int32_t ObjReserved4() = 0;

protected:
    ~Ipl_Obj() = default;
};

class Ipl_App : public Ipl_Obj {
public:
    virtual std::int32_t Start(std::int32_t value) = 0;
    virtual std::int32_t App2() = 0;
    virtual std::int32_t App3() = 0;
    virtual std::int32_t App4() = 0;
    virtual std::int32_t App5() = 0;
    virtual std::int32_t App6() = 0;
    virtual std::int32_t App7() = 0;
    virtual std::int32_t App8() = 0;
    virtual std::int32_t App9() = 0;
    virtual std::int32_t App10() = 0;

protected:
    ~Ipl_App() = default;
};

class Ipl_Sys : public Ipl_Obj {
public:
    virtual std::int32_t Sys1() = 0;
    virtual std::int32_t Sys2() = 0;
    virtual std::int32_t SetValue(std::int32_t group, std::int32_t key, std::intptr_t value) = 0;
    // Renders the current view into the image file named by a string object.
    virtual std::int32_t Render(Ipl_Obj* fileName, std::int32_t width, std::int32_t height) = 0;
    virtual std::int32_t Sys5() = 0;
    virtual std::int32_t Sys6() = 0;
    virtual std::int32_t Sys7() = 0;
    virtual std::int32_t Sys8() = 0;
    virtual std::int32_t Sys9() = 0;
    virtual std::int32_t Sys10() = 0;
    virtual std::int32_t Sys11() = 0;
    virtual std::int32_t Sys12() = 0;
    virtual std::int32_t Sys13() = 0;
    virtual std::int32_t Sys14() = 0;
    virtual std::int32_t Sys15() = 0;
    virtual std::int32_t Sys16() = 0;

protected:
    ~Ipl_Sys() = default;
};

class Ipl_API : public Ipl_Obj {
public:
    virtual std::int32_t CloseAll() = 0;
    // mode 0 the first file of a set, 1 or 4 each further one.
    virtual std::int32_t Open(Ipl_Obj* fileName, std::int32_t mode) = 0;
    virtual std::int32_t GetView(Ipl_Obj** view) = 0;
    virtual std::int32_t GetFinder(Ipl_Obj** finder) = 0;
    virtual std::int32_t GetSet(std::int32_t number, Ipl_Obj** set) = 0;
    virtual std::int32_t Api6() = 0;
    virtual std::int32_t ChkVersion(std::int32_t version) = 0;
    virtual std::int32_t GetApp(Ipl_App** app) = 0;
    virtual std::int32_t GetSys(Ipl_Sys** sys) = 0;
    virtual std::int32_t Api10() = 0;
    virtual std::int32_t Api11() = 0;
    virtual std::int32_t Api12() = 0;
    virtual std::int32_t GetObject(std::int32_t kind, Ipl_Obj** obj) = 0;
    virtual std::int32_t GetFactory(Ipl_Obj** factory) = 0;
    virtual std::int32_t Api15() = 0;
    virtual std::int32_t Api16() = 0;
    virtual std::int32_t Api17() = 0;

protected:
    ~Ipl_API() = default;
};

// A string object (`GetObject` kind 8).
class Ipl_StrObj : public Ipl_Obj {
public:
    virtual std::int32_t Str1() = 0;
    virtual std::int32_t Str2() = 0;
    virtual std::int32_t Str3() = 0;
    virtual std::int32_t Str4() = 0;
    virtual std::int32_t Str5() = 0;
    virtual std::int32_t Str6() = 0;
    // Takes a text of `length` UTF-16 units; returns the object itself.
    virtual Ipl_Obj* ApiObjectSetText(const char16_t* text, std::int32_t length) = 0;

protected:
    ~Ipl_StrObj() = default;
};

// An integer array (`GetObject` kind 7).
class Ipl_IntArr : public Ipl_Obj {
public:
    virtual std::int32_t Arr1() = 0;
    virtual std::int32_t* Data() = 0;
    virtual std::int32_t Arr3() = 0;
    virtual std::int32_t Arr4() = 0;
    virtual std::int32_t Resize(std::int32_t reserved, std::int32_t count) = 0;

protected:
    ~Ipl_IntArr() = default;
};

// The element finder.
class Ipl_Finder : public Ipl_Obj {
public:
    virtual std::int32_t Fnd1() = 0;
    virtual std::int32_t Fnd2() = 0;
    virtual std::int32_t Fnd3() = 0;
    virtual std::int32_t Fnd4() = 0;
    // Puts the elements whose identifiers the integer array holds into the target set.
    virtual std::int32_t SelectIds(Ipl_Obj* ids) = 0;
    virtual std::int32_t SetTarget(std::int32_t setNumber) = 0;

protected:
    ~Ipl_Finder() = default;
};

// An element set (the root enumerator is set 0).
class Ipl_Set : public Ipl_Obj {
public:
    virtual std::int32_t Set1() = 0;
    virtual std::int32_t Set2() = 0;
    virtual std::int32_t Set3() = 0;
    virtual std::int32_t Count() = 0;
    virtual std::int32_t Item(std::int32_t index, Ipl_Obj** node) = 0;
    virtual std::int32_t Clear() = 0;
    virtual std::int32_t Set7() = 0;
    virtual std::int32_t Set8() = 0;
    virtual std::int32_t CopyTo(std::int32_t setNumber) = 0;
    virtual std::int32_t Extents(double* minX, double* minY, double* minZ, double* maxX, double* maxY,
                                 double* maxZ) = 0;
    virtual std::int32_t Set11() = 0;
    virtual std::int32_t SetMode(std::int32_t mode, std::int32_t value) = 0;
    virtual std::int32_t Set13() = 0;
    virtual std::int32_t Prepare() = 0;

protected:
    ~Ipl_Set() = default;
};

// The attributes of an element.
class Ipl_NodeAttrs : public Ipl_Obj {
public:
    virtual std::int32_t ModelId() = 0;

protected:
    ~Ipl_NodeAttrs() = default;
};

// An element of the model.
class Ipl_Node : public Ipl_Obj {
public:
    virtual std::int32_t Attributes(Ipl_Obj** attrs) = 0;
    virtual std::int32_t Node2() = 0;
    virtual std::int32_t Node3() = 0;
    virtual std::int32_t Node4() = 0;
    virtual std::int32_t Node5() = 0;
    virtual std::int32_t Node6() = 0;
    virtual std::int32_t Node7() = 0;
    virtual std::int32_t Node8() = 0;
    virtual std::int32_t ChildCount() = 0;
    virtual std::int32_t Child(std::int32_t index, Ipl_Obj** node) = 0;
    virtual std::int32_t Node11() = 0;
    virtual std::int32_t Node12() = 0;
    virtual std::int32_t Node13() = 0;
    virtual std::int32_t Node14() = 0;
    virtual std::int32_t Node15() = 0;
    virtual std::int32_t Node16() = 0;
    virtual std::int32_t Node17() = 0;
    virtual std::int32_t Node18() = 0;
    virtual std::int32_t Node19() = 0;
    virtual std::int32_t Node20() = 0;
    // mode 1: the colour (0x00BBGGRR) of the element and what it holds.
    virtual std::int32_t SetColor(std::int32_t mode, std::uint32_t color) = 0;

protected:
    ~Ipl_Node() = default;
};

// The view.
class Ipl_View : public Ipl_Obj {
public:
    virtual std::int32_t Fit() = 0;
    virtual std::int32_t Iso() = 0;
    virtual std::int32_t View3() = 0;
    virtual std::int32_t View4() = 0;
    // 1: projection kind (0 parallel); 30: plan background; 31: 3D background (0x00BBGGRR).
    virtual std::int32_t SetValue(std::int32_t key, std::int32_t value) = 0;
    virtual std::int32_t View6() = 0;
    virtual std::int32_t View7() = 0;
    virtual std::int32_t View8() = 0;
    virtual std::int32_t Camera(double x, double y, double z, double azimuth, double elevation, double distance,
                                double angle) = 0;

protected:
    ~Ipl_View() = default;
};

// The export factory (`GetObject` kind 121).
class Ipl_Exporter : public Ipl_Obj {
public:
    // Writes the export set (-3) as a drawing file; above 0 on success.
    virtual std::int32_t Export(Ipl_Obj* fileName, std::int32_t reserved) = 0;

protected:
    ~Ipl_Exporter() = default;
};

// A stream the host hands to the library.
class Ipl_Stream : public IInterface {
public:
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    virtual std::int32_t Seek(std::int32_t offset, std::int32_t origin) = 0;

protected:
    ~Ipl_Stream() = default;
};

class Ipl_Stream2 : public Ipl_Stream {
public:
    virtual std::int64_t Seek64(std::int64_t offset, std::int32_t origin) = 0;

protected:
    ~Ipl_Stream2() = default;
};

// Holds one reference of an interface and releases it at the end.
template <class T>
class TIplPtr {
public:
    TIplPtr() = default;
    // Takes over a reference the caller owns (an out parameter just filled).
    explicit TIplPtr(T* p) : fP(p) {}
    TIplPtr(const TIplPtr& o) : fP(o.fP) {
        if (fP) fP->AddRef();
    }
    TIplPtr(TIplPtr&& o) noexcept : fP(std::exchange(o.fP, nullptr)) {}
    TIplPtr& operator=(TIplPtr o) noexcept {
        std::swap(fP, o.fP);
        return *this;
    }
    ~TIplPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(fP, nullptr)) p->Release();
    }
    T* get() const { return fP; }
    T* operator->() const { return fP; }
    explicit operator bool() const { return fP != nullptr; }
    // For an out parameter: drops what is held and hands the slot out.
    T** put() {
        reset();
        return &fP;
    }
    T* detach() { return std::exchange(fP, nullptr); }

private:
    T* fP = nullptr;
};

// An object handed out as a plain `Ipl_Obj`, used as the interface T that it implements.
template <class T>
TIplPtr<T> IplAs(Ipl_Obj* handedOut) {
    return TIplPtr<T>(static_cast<T*>(handedOut));
}

}  // namespace cvp
