#pragma once
// The report of one TK variant of a room: the template "Templates/Template1.docx" copied to the
// chosen file and filled — chapter 1 (the floor plan and the 3D image of the room), chapter 3 (one
// table per element table), the room's five custom properties, unfilled table blocks removed, the
// problems written into the warning block — then saved. `GenerateReport` runs it as a task of the
// shared pool behind the progress dialog; `TReportExport` is the export itself, with its sources
// handed in, so that it runs the same with the program's and with a test's (CvP.Util.ReportExport.cpp,
// which needs neither widgets nor the project model).
#include "planner/model/CvP.Util.ReportError.h"
#include "planner/model/CvP.Util.ReportInterface.h"
#include "platform/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

// The log context of the report's records.
inline constexpr const char* ReportLogContext = "TCvPMainform.GenerateReport";

// What the export reads of the TK variant, taken on the UI thread before the task starts.
struct TReportRoomInfo {
    std::string BuildingName, FloorName, RoomName;
    std::string Chapter1Name, Chapter1Tag;  // the room-characteristics chapter of the data scheme
    std::string Chapter3Name, Chapter3Tag;  // the TK variant's chapter
    std::string VariantName;
    bool ChapterApproved = false;
    bool HasBuildingRoom = false;
    // The five property values; nullopt writes "-".
    std::optional<std::string> RoomNo, Denomination, Elevation, RoomArea, BuildingVolume;
};

// The pictures of the room's building room (the model image exporter in the program).
class IReportImages {
public:
    virtual ~IReportImages() = default;
    virtual int32_t Get2DPlanCount() = 0;
    virtual std::string Get2DPlanFileName(int32_t index) = 0;
    virtual std::string Get2DPlanNames(const std::string& separator) = 0;
    virtual void ExportMark2DPlan(int32_t index, const std::filesystem::path& file, int32_t width, int32_t height,
                                  uint32_t markColor) = 0;
    virtual int32_t Get3DImageCount() = 0;
    virtual std::string Get3DImageFileName(int32_t index) = 0;
    virtual std::string Get3DImageNames(const std::string& separator) = 0;
    virtual void ExportRoom3DImage(int32_t index, const std::filesystem::path& file, int32_t width, int32_t height) = 0;
};

// The progress dialog as the export drives it (any thread).
class IReportProgress {
public:
    virtual ~IReportProgress() = default;
    virtual void Start(const std::string& caption, const std::string& title, const std::string& info) = 0;
    virtual void SetProgressMax(int32_t max) = 0;
    virtual void IncProgressPos() = 0;
    virtual void SetLabelTitleCaption(const std::string& text) = 0;
    virtual void SetLabelInfoCaption(const std::string& text) = 0;
    virtual bool IsCanceled() = 0;
    virtual void Stop() = 0;
};

enum class TReportOutcome { roSaved, roCanceled, roFailed };

class TReportExport {
public:
    static constexpr uint32_t MarkColor = 0x007F69FF;  // red 255, green 105, blue 127
    static constexpr int32_t PictureWidth = 982;
    static constexpr int32_t PlanHeight = 347;
    static constexpr int32_t ModelHeight = 519;

    TReportExport(std::filesystem::path outputFile, std::filesystem::path templateFile,
                  std::vector<std::shared_ptr<IReportTable>> tables, TReportRoomInfo room, IReportImages* images,
                  IReportProgress& progress);

    // The export and the clean-up. The template's copy is filled beside the output file and renamed
    // over it once saved: the output file exists afterwards only when saved, and nothing stands at
    // its place before. The copy and the pictures go on every way out, the end of the program
    // during the export included; the copies of exports killed before are removed at the next.
    TReportOutcome Run();
    const std::string& ErrorText() const { return FErrorText; }
    TReportError& Errors() { return FErrors; }
    // The temporary picture files of the last run (gone after it).
    const std::vector<std::filesystem::path>& TempFiles() const { return FTempFiles; }

private:
    struct TCanceled {};
    void Export();
    // The template copied beside the output file (`FWorkFile`); an existing output file goes first.
    void CopyTemplate();
    void CheckCancel();
    void Chapter1(class TWordReport& report);
    void Chapter3(class TWordReport& report);
    void Picture(TWordReport& report, bool plan, const std::string& b, const std::string& e);

    std::filesystem::path FOutput, FTemplate;
    // The report's own files, removed by every way out of the export (the end of the program
    // included): the folder of its pictures in the temporary folder (one a killed export left goes
    // at the next export), and the copy being filled until it is renamed to the output file,
    // locked while the export runs.
    std::unique_ptr<TLockedFolder> FTempDir;
    TOwnedTemporary FWorkFile;
    int FWorkLock = -1;
    std::vector<std::shared_ptr<IReportTable>> FTables;
    TReportRoomInfo FRoom;
    IReportImages* FImages;
    IReportProgress& FProgress;
    TReportError FErrors;
    std::string FErrorText;
    std::vector<std::filesystem::path> FTempFiles;
};

// A name for a temporary picture made from a store file's name: "<prefix>-<stem>.jpg" when the
// stem is letters, digits, "-", "_", "{" or "}" (at most 64), else "<prefix>.jpg".
std::string ReportTempPictureName(const std::string& prefix, const std::string& sourceFile);

class TCvPTKFlow;
// What the export reads of the variant and its room (UI thread).
TReportRoomInfo ReportRoomInfo(TCvPTKFlow& flow);

// The program's entry: takes the tables and the room on the UI thread, runs the export as a task of
// the shared pool behind the progress dialog, and shows the outcome on the UI thread: the success
// message or the report journal (then the file in the file manager), the error message, or
// nothing when cancelled. `visible` has no effect: no word processor is shown.
void GenerateReport(const std::string& fileName, std::shared_ptr<IReportTables> tables, bool visible);

}  // namespace cvp
