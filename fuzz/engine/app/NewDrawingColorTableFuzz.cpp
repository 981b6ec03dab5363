// The colour table a new drawing takes from "Default_ColorTable": the input is the table file.
// A file of 768 bytes or more gives the drawing its colours; a shorter one is refused with one
// error message and the drawing keeps its default colours. Nothing may escape the creation.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/foundation/ColorTableFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the user: questions get No and both file dialogs come back empty, so a creation
// cannot wait for input. Only messages of kind Error are counted; other kinds pass unnoticed.
class TCountingUi final : public cvp::IAppUi {
public:
    void ShowMessage(cvp::TMessageKind kind, const std::string&, const std::string&) override {
        if (kind == cvp::TMessageKind::Error) ++Errors;
    }
    cvp::TMessageAnswer Ask(const std::string&, const std::string&, bool) override { return cvp::TMessageAnswer::No; }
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
    int Errors = 0;
};

// The application gets plain pointers to Store, Ui and Clock. App is declared after them and so
// destroyed first, while they still exist; keep that order.
struct TFixture {
    TFixture() {
        // The process id in the name keeps fuzz processes running side by side from overwriting
        // each other's table.
        Folder = std::filesystem::temp_directory_path() / ("cvp_fuzz_colortable_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder / "bin");
        cvp::TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ExePath = Folder / "bin" / "cvp";
        App = std::make_unique<cvp::TCADApplication>(s, "qvdr", "\\Software\\Fuzz\\CvCAD");
        // The variable holds a path, not colours, so it is set once although the file behind it
        // changes with every input.
        App->AddVar("Default_ColorTable", "", Table());
    }
    std::string Table() const { return (Folder / "default.tbl").string(); }
    std::string Drawing() const { return (Folder / "new.qvdr").string(); }
    std::filesystem::path Folder;
    cvp::TMemorySettingsStore Store;
    TCountingUi Ui;
    cvp::TSystemClock Clock;
    std::unique_ptr<cvp::TCADApplication> App;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFixture f;
    {
        // The block closes the stream, which flushes the bytes to disk before CreateFile looks for
        // the table.
        std::ofstream out(f.Table(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The expected colours start as the defaults and are replaced only from 768 bytes on: 767
    // bytes leave them as they are.
    cvp::TColorTable expected = cvp::DefaultColorTable();
    if (size >= static_cast<std::size_t>(cvp::ColorTableDataSize)) {
        cvp::TMemoryStream s(std::vector<std::uint8_t>(data, data + size));
        cvp::ReadColorTable(s, expected);
    }
    // The fixture outlives the call, so errors counted for the previous input must be cleared.
    f.Ui.Errors = 0;
    const std::int32_t id = f.App->CreateFile(f.Drawing(), cvp::ft3D, "", nullptr);
    cvp::TPLFile* d = f.App->FileByID(id);
    Check(d != nullptr);
    // The count must match exactly: a short table reported twice fails just as one not reported at
    // all.
    Check(f.Ui.Errors == (size >= static_cast<std::size_t>(cvp::ColorTableDataSize) ? 0 : 1));
    const cvp::TColorTable& ct = d->StylesManager().ColorTable;
    for (int i = 0; i < 256; ++i)
        Check(ct[i].x == expected[i].x && ct[i].y == expected[i].y && ct[i].z == expected[i].z);
    // The application serves the next input too, so a drawing left open would remain in it.
    f.App->CloseFile(id, false, true, true);
    return 0;
}
