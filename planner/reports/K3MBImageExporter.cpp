/*
 * Renders pictures of a room from a model store file and leaves each as a JPEG of the requested
 * size. The calls that take an information-system object first look up the model's cached file and
 * the object's ids in it, then pass both to the file-based exports. Those open the store, prepare
 * the view, render a larger snapshot to the output path, and post-process that same file in place.
 * A failed check raises EImageExportError, and the store is closed as the stack unwinds.
 */
#include "planner/reports/K3MBImageExporter.h"

#include "infosystem/k3mb_api.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsFileContent.h"
#include "infosystem/uQsModels.h"
#include "infosystem/uQsObject.h"
#include "platform/Format.h"
#include "planner/reports/docx/JpegImage.h"
#include "platform/Utf8.h"
#include "workspace/Uk3mb_drv.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>

namespace cvp {

// Shared by all exporters; a change applies to stores opened afterwards.
std::chrono::milliseconds TK3MBImageExporter::OpenTimeout = std::chrono::seconds(60);

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. nearbyint follows the thread's
// rounding mode, so the mode is set first, and it stays set after the call.
int32_t RoundEven(double v) {
    std::fesetround(FE_TONEAREST);
    return static_cast<int32_t>(std::nearbyint(v));
}

void Check(bool ok, const char* message) {
    if (!ok) throw EImageExportError(message);
}

// A string object of the store holding the text.
TIplPtr<Ipl_Obj> StoreString(Ipl_API* api, const std::string& text) {
    TIplPtr<Ipl_Obj> obj;
    Check(api->GetObject(Npl_IID_STR, obj.put()) > 0 && obj, "Ошибка получения интерфейса создания строки");
    std::u16string u = utf8::ToU16(text);
    // The length is counted in UTF-16 units, not in bytes of the UTF-8 text.
    static_cast<Ipl_StrObj*>(obj.get())->ApiObjectSetText(u.data(), static_cast<int32_t>(u.size()));
    return obj;
}

// The container with the one store file open; it goes when the export ends, also after an error.
struct TOpenStore {
    // The container is given the address of this list. Members are destroyed in reverse order, so
    // declaring the list first keeps it alive until the container is gone.
    std::vector<std::string> Files;
    std::unique_ptr<Tk3mb_Container> Container;
    TOpenStore(const std::string& file, TK3mbHostPanel* panel) : Files{file} {
        Container = std::make_unique<Tk3mb_Container>(&Files, panel, nullptr);
        // Both pointers are checked before Sys() is used below. A throw here still destroys the
        // container, as it is already a complete member.
        Check(Container->Api() != nullptr && Container->Sys() != nullptr, "Ошибка подключения к хранилищу моделей");
        Container->Sys()->SetValue(K3mbSysCmd::Category, K3mbSysCmd::Mode, 0);
        Container->WaitUntilOpened(TK3MBImageExporter::OpenTimeout);
    }
};

void Snapshot(Ipl_API* api, Ipl_Sys* sys, const std::filesystem::path& output, int32_t w, int32_t h) {
    TIplPtr<Ipl_Obj> name = StoreString(api, output.string());
    Check(sys->Render(name.get(), w, h) > 0, "Ошибка создания снимка модели");
}

}  // namespace

// Example: 4000 × 2000 into 800 × 600 compares 800·2000 = 1,600,000 with 4000·600 = 2,400,000, so
// the width decides. The scale is 0.2, the result 800 × 400, Left 0 and Top 100. Both w and h must
// be above zero, as either may be the divisor.
TFitRect FitSnapshot(int32_t w, int32_t h, int32_t W, int32_t H) {
    // The products are taken in 64 bits, since two large sides can exceed 32.
    float scale = int64_t{W} * h < int64_t{w} * H ? static_cast<float>(W) / static_cast<float>(w)
                                                  : static_cast<float>(H) / static_cast<float>(h);
    TFitRect r;
    r.Width = RoundEven(static_cast<double>(scale) * w);
    r.Height = RoundEven(static_cast<double>(scale) * h);
    r.Left = (W - r.Width) / 2;
    r.Top = (H - r.Height) / 2;
    return r;
}

// With target 800, an extent of 90000 gives 8 × 300 = 2400; 3000 gives 80, raised to 800; 600000
// gives 16000, cut to 3200. An infinite or NaN extent counts as 0 and so yields the target. The
// cap of 1e6 keeps a huge extent within the integer range of RoundEven. The target must not be
// negative, or the bounds of clamp would cross.
int32_t PlanSnapshotSide(double extent, int32_t target) {
    double side = 8.0 * RoundEven(std::isfinite(extent) ? std::min(extent / 300.0, 1e6) : 0.0);
    return static_cast<int32_t>(std::clamp<double>(side, target, 4.0 * target));
}

void PostProcessSnapshot(const std::filesystem::path& file, int32_t W, int32_t H, int32_t quality) {
    QImage source;
    if (!source.load(QString::fromStdString(file.string())) || source.width() <= 0 || source.height() <= 0)
        throw EImageExportError("Ошибка чтения снимка модели \"" + file.string() + "\"");
    // QPainter cannot draw on a palette image, so any loaded format is first made a paintable one.
    source = source.convertToFormat(QImage::Format_ARGB32);
    {
        // The corners are whitened in snapshot pixels, before scaling: at a scale of 0.2 the 60
        // pixel square covers 12 pixels of the result. The block ends the painter before the image
        // is read again.
        QPainter p(&source);
        p.fillRect(0, 0, 60, 60, Qt::white);
        p.fillRect(source.width() - 50, 0, 50, 50, Qt::white);
    }
    TFitRect fit = FitSnapshot(source.width(), source.height(), W, H);
    QImage target(W, H, QImage::Format_RGB888);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(QRect(fit.Left, fit.Top, fit.Width, fit.Height), source);
    }
    TRgbImage rgb{W, H, {}};
    rgb.Pixels.resize(static_cast<std::size_t>(W) * H * 3);
    // Copied row by row because QImage pads each scan line to a multiple of 4 bytes, while Pixels
    // is packed. At W = 801 a row holds 2403 bytes but takes 2404 in the image.
    for (int y = 0; y < H; ++y)
        std::memcpy(&rgb.Pixels[static_cast<std::size_t>(y) * W * 3], target.constScanLine(y),
                    static_cast<std::size_t>(W) * 3);
    WriteJpeg(file, rgb, quality);
}

TK3MBImageExporter::TK3MBImageExporter(TK3mbHostPanel* panel) : FPanel(panel) {}

namespace {

[[noreturn]] void OutOfRange(int32_t index) { throw EImageExportError(Format("Индекс вне диапазона %d", index)); }

// A picture is made per model the object is linked to; the object may stand in a model by several
// ids (a room by the nodes of its elements), which all belong to that one picture.
TQsModel* ModelAt(TQsObject* obj, int kind, int32_t index) {
    // Takes no guard itself; ContentAt and LinksAt hold a TOstrandGuard around the call.
    std::vector<TQsModel*> models = obj->ModelsOf(kind);
    if (index < 0 || index >= static_cast<int32_t>(models.size())) OutOfRange(index);
    return models[static_cast<std::size_t>(index)];
}

// A model without any file raises the same range error as a bad index. Where a model has several
// files, the first one is used.
TFileContent* ContentAt(TQsObject* obj, int kind, int32_t index) {
    TOstrandGuard g;
    auto contents = ModelAt(obj, kind, index)->k3mbFileContents();
    if (!contents || contents->count() == 0) OutOfRange(index);
    return contents->list().front();
}

int32_t LinkCount(TQsObject* obj, int kind) {
    TOstrandGuard g;
    return static_cast<int32_t>(obj->ModelsOf(kind).size());
}

std::vector<int32_t> LinksAt(TQsObject* obj, int kind, int32_t index) {
    TOstrandGuard g;
    std::vector<int32_t> ids;
    // The ids are narrowed to 32 bits, the width the exports take.
    for (int64_t id : obj->ModelLinksOf(ModelAt(obj, kind, index))) ids.push_back(static_cast<int32_t>(id));
    return ids;
}

std::string Names(TQsObject* obj, int kind, const std::string& separator) {
    TOstrandGuard g;
    auto contents = obj->GetModelFileContents(kind);
    std::string out;
    // No contents gives an empty text rather than an error.
    if (!contents) return out;
    for (std::size_t i = 0; i < contents->list().size(); ++i)
        out += (i ? separator : std::string()) + contents->list()[i]->fileName();
    return out;
}

std::string CachedFile(TQsObject* obj, int kind, int32_t index) {
    TFileContent* content = ContentAt(obj, kind, index);
    TOstrandGuard g;
    return content->fileFullName().string();
}

}  // namespace

// Kind 2 selects the plans and kind 1 the 3D models, here and in the exports below.
int32_t TK3MBImageExporter::Get2DPlanCount(TQsObject* obj) { return LinkCount(obj, 2); }
std::string TK3MBImageExporter::Get2DPlanFileName(TQsObject* obj, int32_t index) { return CachedFile(obj, 2, index); }
std::string TK3MBImageExporter::Get2DPlanNames(TQsObject* obj, const std::string& sep) { return Names(obj, 2, sep); }
int32_t TK3MBImageExporter::Get3DImageCount(TQsObject* obj) { return LinkCount(obj, 1); }
std::string TK3MBImageExporter::Get3DImageFileName(TQsObject* obj, int32_t index) { return CachedFile(obj, 1, index); }
std::string TK3MBImageExporter::Get3DImageNames(TQsObject* obj, const std::string& sep) { return Names(obj, 1, sep); }

void TK3MBImageExporter::ExportMark2DPlan(TQsObject* obj, int32_t index, const std::filesystem::path& output,
                                          int32_t width, int32_t height, uint32_t markColor) {
    // Ids and file path are copied out under short guards that end before the store opens, so the
    // slow rendering runs without them. A bad index raises here, before any output is written.
    std::vector<int32_t> ids = LinksAt(obj, 2, index);
    ExportMark2DPlanFile(CachedFile(obj, 2, index), ids, output, width, height, markColor);
}

void TK3MBImageExporter::ExportRoom3DImage(TQsObject* obj, int32_t index, const std::filesystem::path& output,
                                           int32_t width, int32_t height) {
    std::vector<int32_t> ids = LinksAt(obj, 1, index);
    ExportRoom3DImageFile(CachedFile(obj, 1, index), ids, output, width, height);
}

void TK3MBImageExporter::ExportMark2DPlanFile(const std::string& storeFile, const std::vector<int32_t>& roomIds,
                                              const std::filesystem::path& output, int32_t width, int32_t height,
                                              uint32_t markColor) {
    TOpenStore store(storeFile, FPanel);
    Ipl_API* api = store.Container->Api();
    TIplPtr<Ipl_Obj> rootObj;
    Check(api->GetSet(K3mbSet::Root, rootObj.put()) > 0 && rootObj, "Ошибка получения корневого перечислителя");
    auto* root = static_cast<Ipl_Set*>(rootObj.get());
    // Zeros give the camera arithmetic defined values even if the call sets none.
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    root->Extents(&x0, &y0, &z0, &x1, &y1, &z1);
    TIplPtr<Ipl_Obj> viewObj;
    Check(api->GetView(viewObj.put()) > 0 && viewObj, "Ошибка получения интерфейса просмотра");
    auto* view = static_cast<Ipl_View*>(viewObj.get());
    view->SetValue(1, 0);
    // The room's nodes, wherever they lie, take the mark colour.
    std::function<void(Ipl_Node*)> mark = [&](Ipl_Node* node) {
        TIplPtr<Ipl_Obj> attrs;
        if (node->Attributes(attrs.put()) > 0 && attrs &&
            std::find(roomIds.begin(), roomIds.end(), static_cast<Ipl_NodeAttrs*>(attrs.get())->ModelId()) !=
                roomIds.end())
            node->SetColor(1, markColor);
        // The descent goes on below a marked node and below one without attributes, so matches at
        // any depth are coloured.
        for (int32_t i = 0, n = node->ChildCount(); i < n; ++i) {
            TIplPtr<Ipl_Obj> child;
            if (node->Child(i, child.put()) > 0 && child) mark(static_cast<Ipl_Node*>(child.get()));
        }
    };
    for (int32_t i = 0, n = root->Count(); i < n; ++i) {
        TIplPtr<Ipl_Obj> node;
        if (root->Item(i, node.put()) > 0 && node) mark(static_cast<Ipl_Node*>(node.get()));
    }
    view->SetValue(30, 0xFFFFFF);
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
    // The distance at which half the shorter side fills half of the 45 degree angle passed to
    // Camera: a side of 10000 gives 5000 / tan(22.5°), about 12071. The camera stands that far
    // above the middle of the box.
    double size = std::min(x1 - x0, y1 - y0);
    double d = (size / 2) / std::tan(M_PI / 8);
    view->Camera(cx, cy, cz + d, 90, -90, d, 45);
    // Each side follows its own extent, so the snapshot keeps the plan's proportions unless a side
    // is clamped. For 90000 × 60000 and a target of 800 × 600 it is 2400 × 1600.
    Snapshot(api, store.Container->Sys(), output, PlanSnapshotSide(x1 - x0, width), PlanSnapshotSide(y1 - y0, height));
    PostProcessSnapshot(output, width, height, 90);
}

void TK3MBImageExporter::ExportRoom3DImageFile(const std::string& storeFile, const std::vector<int32_t>& roomIds,
                                               const std::filesystem::path& output, int32_t width, int32_t height) {
    TOpenStore store(storeFile, FPanel);
    Ipl_API* api = store.Container->Api();
    TIplPtr<Ipl_Obj> finderObj, pictureObj, keyObj, rootObj, viewObj;
    Check(api->GetFinder(finderObj.put()) > 0 && finderObj, "Ошибка получения интерфейса поиска");
    auto* finder = static_cast<Ipl_Finder*>(finderObj.get());
    Check(api->GetSet(K3mbSet::Picture, pictureObj.put()) > 0 && pictureObj,
          "Ошибка получения корневого перечислителя");
    auto* picture = static_cast<Ipl_Set*>(pictureObj.get());
    // Emptied before the finder is aimed at it, so the selection starts from nothing.
    picture->Clear();
    finder->SetTarget(K3mbSet::Picture);
    Check(api->GetObject(Npl_IID_INTARR, keyObj.put()) > 0 && keyObj, "Ошибка получения объекта");
    auto* key = static_cast<Ipl_IntArr*>(keyObj.get());
    // An empty list is an error here, whereas the plan export then draws the plan with nothing
    // marked.
    Check(!roomIds.empty(), "Ошибка получения объекта");
    key->Resize(0, static_cast<int32_t>(roomIds.size()));
    // The copy below writes one integer per id through this pointer, so it is checked after the
    // resize.
    Check(key->Data() != nullptr, "Ошибка получения объекта");
    std::copy(roomIds.begin(), roomIds.end(), key->Data());
    finder->SelectIds(keyObj.get());
    Check(api->GetSet(K3mbSet::Root, rootObj.put()) > 0 && rootObj, "Ошибка получения корневого перечислителя");
    static_cast<Ipl_Set*>(rootObj.get())->SetMode(4, 0);
    picture->Prepare();
    Check(api->GetView(viewObj.put()) > 0 && viewObj, "Ошибка получения интерфейса просмотра");
    auto* view = static_cast<Ipl_View*>(viewObj.get());
    view->SetValue(31, 0xFFFFFF);
    view->Iso();
    // Fitting follows the choice of direction, since the outline to be framed depends on it.
    view->Fit();
    // Same proportions as the target, so the fit leaves no margins: 2400 × 1800 comes down to
    // exactly 800 × 600.
    Snapshot(api, store.Container->Sys(), output, width * 3, height * 3);
    PostProcessSnapshot(output, width, height, 90);
}

}  // namespace cvp
