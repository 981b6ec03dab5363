// The model-store container over a library that answers as the input says: versions, refusals,
// interfaces given or withheld, open results and events (none, several, a release, held back).
// The owner hears at most once per loading, the load index stays within the list, and waiting
// ends in the container's error or returns, never a crash or a hang.
#include "platform/Paths.h"
#include "workspace/Uk3mb_drv.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TScriptFn = void (*)(const std::uint8_t*, std::size_t);

TScriptFn Script() {
    static TScriptFn fn = [] {
        const std::filesystem::path folder = cvp::ProgramFolder() / "k3mb-scripted";
        void* h = dlopen((folder / cvp::K3mbManagerLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) std::abort();
        auto f = reinterpret_cast<TScriptFn>(dlsym(h, "k3mb_script"));
        if (!f) std::abort();
        cvp::Tk3mb_drv::SetLibraryFolder(folder);
        cvp::Tk3mb_Container::SetMessageBox([](const std::string&) {});
        return f;
    }();
    return fn;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cvp;
    TScriptFn script = Script();
    if (size < 3) return 0;
    const std::size_t count = data[0] % 5;
    TOffscreenK3mbPanel panel(data[1] * 4, data[2] * 3);
    script(data + 3, size - 3);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < count; ++i) files.push_back("/nowhere/file" + std::to_string(i) + ".k3mb");
    int told = 0;
    {
        Tk3mb_Container c(&files, &panel, [&] { ++told; });
        for (int round = 0; round < 2; ++round) {
            try {
                c.WaitUntilOpened(std::chrono::milliseconds(0));
            } catch (const EK3mbContainerError&) {}
            Check(told <= 1);
            Check(c.CurrentLoadIndex <= static_cast<std::int32_t>(files.size()));
            Check(!told || c.AllOpened());
            panel.Resize(data[2], data[1]);
            c.WorkPanel()->RecreateWnd();
            c.SaveToQuorvel("/nowhere/drawing.qvdr");
            told = 0;
            c.LoadFirstFile();
        }
    }
    Check(!panel.OnResize);
    return 0;
}
