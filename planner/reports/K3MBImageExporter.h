#pragma once
// Pictures of a room for its report: the floor plan with the room marked and the 3D view of the
// room, each rendered by the model store from a store file and post-processed to a JPEG of the
// requested size (white behind, the picture fitted and centred, quality 90).
#include "platform/Exception.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cvp {

class TK3mbHostPanel;
class TQsObject;

CVP_DECLARE_EXCEPTION(EImageExportError, Exception);

// Where the snapshot lands in the target picture.
struct TFitRect {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TFitRect&) const = default;
};

// A snapshot of w × h fitted into W × H: scaled by W / w when W·h < w·H, else by H / h (single
// precision), rounded half to even, centred with the offsets truncated towards zero.
TFitRect FitSnapshot(int32_t w, int32_t h, int32_t W, int32_t H);
// The plan snapshot's side for an extent in model units: 8 × round(extent / 300), kept within
// [target, 4 × target] so that a small plan is not 0 pixels and a large one not tens of thousands.
int32_t PlanSnapshotSide(double extent, int32_t target);
// Reads the snapshot (any format Qt reads), whitens its top corners (60 × 60 left, 50 × 50 right),
// draws it smoothly into a white W × H picture and writes that over the same file as JPEG.
void PostProcessSnapshot(const std::filesystem::path& file, int32_t W, int32_t H, int32_t quality);

class TK3MBImageExporter {
public:
    // The panel the store's viewer is given (off-screen on a pool thread).
    explicit TK3MBImageExporter(TK3mbHostPanel* panel);

    // The plans and 3D models linked to an information-system object: the number of linked models,
    // the cached store file of the model at an index and the file names of all (out of range:
    // "Индекс вне диапазона %d"), and the exports of the model at an index with the object's ids in it.
    int32_t Get2DPlanCount(TQsObject* obj);
    std::string Get2DPlanFileName(TQsObject* obj, int32_t index);
    std::string Get2DPlanNames(TQsObject* obj, const std::string& separator);
    void ExportMark2DPlan(TQsObject* obj, int32_t index, const std::filesystem::path& output, int32_t width,
                          int32_t height, uint32_t markColor);
    int32_t Get3DImageCount(TQsObject* obj);
    std::string Get3DImageFileName(TQsObject* obj, int32_t index);
    std::string Get3DImageNames(TQsObject* obj, const std::string& separator);
    void ExportRoom3DImage(TQsObject* obj, int32_t index, const std::filesystem::path& output, int32_t width,
                           int32_t height);

    // The plan of a store file with the nodes of `roomIds` (wherever they lie) in `markColor`.
    void ExportMark2DPlanFile(const std::string& storeFile, const std::vector<int32_t>& roomIds,
                              const std::filesystem::path& output, int32_t width, int32_t height, uint32_t markColor);
    // The nodes of `roomIds` seen in 3D, rendered at three times the size.
    void ExportRoom3DImageFile(const std::string& storeFile, const std::vector<int32_t>& roomIds,
                               const std::filesystem::path& output, int32_t width, int32_t height);

    // How long the store may take to open a file before the export fails.
    static std::chrono::milliseconds OpenTimeout;

private:
    TK3mbHostPanel* FPanel;
};

}  // namespace cvp
