#pragma once
// The model-store container: a driver of its own (`Tk3mb_drv`) that finds the store library in
// "k3mb" beside the program, a container (`Tk3mb_Container`) that opens a list of store files one
// after another as the library reports each one open, checks the API version, hands the viewer
// its panel, tells its owner when the last file is open and exports the open model to a drawing
// file, and the hosting panel (`TPanelForK3mb`), which is a plain handle, not a widget, so that a
// container also works on a pool thread (the viewer then draws off-screen).
#include "infosystem/k3mb_com.h"
#include "platform/Exception.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

// An answer of the store's API is success when it is above 0.
bool ApiResultOk(std::int32_t result);

inline constexpr std::int32_t K3mbContainerApiVersion = 811;
inline constexpr std::int32_t K3mbExportApiVersion = 567;
inline constexpr std::int32_t K3mbContainerSysKind = 6;
inline constexpr std::uint32_t K3mbContainerConfig = 3;
// Category of the viewer's system commands and the codes the container sends.
namespace K3mbSysCmd {
inline constexpr std::int32_t Category = 2;
inline constexpr std::int32_t Show = 1;
inline constexpr std::int32_t Window = 3;
inline constexpr std::int32_t Active = 4;
inline constexpr std::int32_t Size = 7;
inline constexpr std::int32_t Mode = 8;
inline constexpr std::int32_t Frame = 11;
}  // namespace K3mbSysCmd

// Raised when the store does not report the files open in time.
CVP_DECLARE_EXCEPTION(EK3mbContainerError, Exception);

// The caller's panel in which the viewer is shown: its native window (0 when the viewer draws
// off-screen) and its client size. The work panel installs `OnResize`; the panel calls it when
// its client size changes.
class TK3mbHostPanel {
public:
    virtual ~TK3mbHostPanel() = default;
    virtual std::intptr_t WindowHandle() const { return 0; }
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // What the viewer shows has changed.
    virtual void Invalidate() {}

    std::function<void()> OnResize;
};

// A host panel without a window, of a given size (pool threads, tests).
class TOffscreenK3mbPanel final : public TK3mbHostPanel {
public:
    TOffscreenK3mbPanel(int width, int height) : FWidth(width), FHeight(height) {}
    int ClientWidth() const override { return FWidth; }
    int ClientHeight() const override { return FHeight; }
    void Resize(int width, int height);

private:
    int FWidth, FHeight;
};

// The child panel that hosts the viewer, filling its parent. `Tag` holds the container's system
// interface while the API is connected (0 otherwise); it does not own it.
class TPanelForK3mb {
public:
    explicit TPanelForK3mb(TK3mbHostPanel* parent);
    ~TPanelForK3mb();
    TPanelForK3mb(const TPanelForK3mb&) = delete;
    TPanelForK3mb& operator=(const TPanelForK3mb&) = delete;

    TK3mbHostPanel* Parent() const { return FParent; }
    // Takes the panel out of its parent (destroying its window first).
    void RemoveFromParent();
    // The window, created when first asked for; 0 without a parent or off-screen.
    std::intptr_t Handle();
    bool HandleAllocated() const { return FHandleAllocated; }
    // The parent's window was made anew: the viewer is told of the old one's end and the new one.
    void RecreateWnd();
    int ClientWidth() const { return FParent ? FParent->ClientWidth() : 0; }
    int ClientHeight() const { return FParent ? FParent->ClientHeight() : 0; }
    void Update() const;

    std::intptr_t Tag = 0;
    std::function<void()> OnResize;

protected:
    void CreateWnd();
    void DestroyHandle();

private:
    void SendSys(std::int32_t code, std::intptr_t value) const;

    TK3mbHostPanel* FParent;
    bool FHandleAllocated = false;
};

class Tk3mb_Container;

// The container's driver: the library of "k3mb" beside the program, loaded by its full path, and
// the library's "file open" event turned into the loading of the next file.
class Tk3mb_drv : public k3mb_drv {
public:
    Tk3mb_drv(std::intptr_t appWnd, std::int32_t appSys, std::uint32_t appCfg, std::int32_t appKey);
    ~Tk3mb_drv() override = default;

    Tk3mb_Container* k3mb_Container() const { return Fk3mb_Container; }
    void Setk3mb_Container(Tk3mb_Container* value) { Fk3mb_Container = value; }

    // The folder searched for the library: "k3mb" beside the program unless set (tests).
    static std::filesystem::path LibraryFolder();
    static void SetLibraryFolder(std::filesystem::path folder);

protected:
    std::intptr_t drvEvt(std::intptr_t msg, std::intptr_t param2) override;

private:
    Tk3mb_Container* Fk3mb_Container = nullptr;  // not owned
};

using TonK3mbFileOpened = std::function<void()>;

class Tk3mb_Container {
public:
    // Connects the store and opens the files of the list in order; the list is the caller's and
    // must outlive the container. The notification comes once, after the last file is open.
    Tk3mb_Container(const std::vector<std::string>* aFileList, TK3mbHostPanel* aContainer,
                    TonK3mbFileOpened onK3mbFileOpened);
    // Connects the store without a file list and opens nothing.
    Tk3mb_Container(TK3mbHostPanel* aContainer, TonK3mbFileOpened onK3mbFileOpened);
    ~Tk3mb_Container();
    Tk3mb_Container(const Tk3mb_Container&) = delete;
    Tk3mb_Container& operator=(const Tk3mb_Container&) = delete;

    void LoadFirstFile();
    void LoadFromFile(const std::string& fileName, std::int32_t Npl_File_X);
    // On the library's event that a file is open: the next file, or the notification.
    void LoadNextFile();
    // Exports the open model to the drawing file fn; false (with a message) on the first failure.
    bool SaveToQuorvel(const std::string& fn);

    // Lets the library deliver what it holds for this thread until the last file of the list is
    // open, for at most `timeout`; raises `EK3mbContainerError` when the store is not connected or
    // does not answer in time, or refused a file. Returns at once for an empty list or when all files are open.
    void WaitUntilOpened(std::chrono::milliseconds timeout);
    bool AllOpened() const { return FAllOpened; }

    Tk3mb_drv* k3mb() const { return Fk3mb.get(); }
    Ipl_API* Api() const { return k3mb_api.get(); }
    Ipl_Sys* Sys() const { return k3mb_sys.get(); }
    Ipl_App* App() const { return k3mb_App.get(); }
    TPanelForK3mb* WorkPanel() const { return FWorkPanel.get(); }
    TK3mbHostPanel* K3mb_Panel() const { return FK3mb_Panel; }
    const std::vector<std::string>* FileList() const { return FFileList; }
    const TonK3mbFileOpened& onK3mbFileOpened() const { return FonK3mbFileOpened; }
    void SetonK3mbFileOpened(TonK3mbFileOpened value) { FonK3mbFileOpened = std::move(value); }
    std::int32_t CurrentLoadIndex = -1;

    // Where the container's messages go (a message box in the program; the log by default).
    static void SetMessageBox(std::function<void(const std::string& text)> show);
    // The text shown for a driver state (its low 16 bits, as the system's error number).
    static std::string StateText(std::uint32_t state);

private:
    void ConnectStore();
    void ConnectApi();
    void AttachPanel();
    void WorkPanelResize();
    void ReleaseStore();
    void SendSys(std::int32_t code, std::intptr_t value) const;
    std::int32_t PanelSize() const;
    bool ApiUsable() const;

    const std::vector<std::string>* FFileList = nullptr;  // not owned
    TK3mbHostPanel* FK3mb_Panel = nullptr;                // not owned
    std::unique_ptr<Tk3mb_drv> Fk3mb;
    TIplPtr<Ipl_Sys> k3mb_sys;
    TIplPtr<Ipl_API> k3mb_api;
    TIplPtr<Ipl_App> k3mb_App;
    std::unique_ptr<TPanelForK3mb> FWorkPanel;
    TonK3mbFileOpened FonK3mbFileOpened;
    bool FAllOpened = false;
    std::string FRefusedFile;  // the file whose open the library refused
};

}  // namespace cvp
