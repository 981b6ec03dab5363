/*
 * Connects the report export to the running program. GenerateReport first reads the model through
 * ReportRoomInfo and takes the list of tables, then posts a task that builds an off-screen viewer,
 * runs TReportExport and passes the outcome back to the UI thread. Two adapters stand between the
 * export and the program: one forwards progress to the wait dialog, the other forwards picture
 * requests to the image exporter for one fixed object. Errors before the task starts are shown at
 * once, while exceptions that escape inside the task are logged.
 */
#include "planner/reports/CvP.Util.ReportGenerator.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsObject.h"
#include "infrastructure/CvLogs.h"
#include "planner/kit/CvP.App.Constant.h"
#include "planner/kit/LongWork.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.Dialog.Process.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/reports/CvP.GUI.ReportJournal.h"
#include "planner/reports/K3MBImageExporter.h"
#include "platform/Dispatcher.h"
#include "platform/Process.h"
#include "platform/ThreadPool.h"
#include "workspace/Uk3mb_drv.h"

namespace cvp {

namespace {

// Holds no state: each call goes to a static function of TWaitProcessDialog, so its instances all
// drive the same dialog.
class TDialogProgress : public IReportProgress {
public:
    void Start(const std::string& c, const std::string& t, const std::string& i) override {
        TWaitProcessDialog::Start(c, t, i);
    }
    void SetProgressMax(int32_t max) override { TWaitProcessDialog::SetProgressMax(max); }
    void IncProgressPos() override { TWaitProcessDialog::IncProgressPos(); }
    void SetLabelTitleCaption(const std::string& t) override { TWaitProcessDialog::SetLabelTitleCaption(t); }
    void SetLabelInfoCaption(const std::string& t) override { TWaitProcessDialog::SetLabelInfoCaption(t); }
    bool IsCanceled() override { return TWaitProcessDialog::IsCanceled(); }
    void Stop() override { TWaitProcessDialog::Stop(); }
};

// The exporter bound to the building room's object.
class TObjectImages : public IReportImages {
public:
    // Keeps a reference and a plain pointer, so the exporter and the object must outlive the
    // adapter.
    TObjectImages(TK3MBImageExporter& exporter, TQsObject* obj) : FExp(exporter), FObj(obj) {}
    int32_t Get2DPlanCount() override { return FExp.Get2DPlanCount(FObj); }
    std::string Get2DPlanFileName(int32_t i) override { return FExp.Get2DPlanFileName(FObj, i); }
    std::string Get2DPlanNames(const std::string& sep) override { return FExp.Get2DPlanNames(FObj, sep); }
    void ExportMark2DPlan(int32_t i, const std::filesystem::path& f, int32_t w, int32_t h, uint32_t c) override {
        FExp.ExportMark2DPlan(FObj, i, f, w, h, c);
    }
    int32_t Get3DImageCount() override { return FExp.Get3DImageCount(FObj); }
    std::string Get3DImageFileName(int32_t i) override { return FExp.Get3DImageFileName(FObj, i); }
    std::string Get3DImageNames(const std::string& sep) override { return FExp.Get3DImageNames(FObj, sep); }
    void ExportRoom3DImage(int32_t i, const std::filesystem::path& f, int32_t w, int32_t h) override {
        FExp.ExportRoom3DImage(FObj, i, f, w, h);
    }

private:
    TK3MBImageExporter& FExp;
    TQsObject* FObj;
};

// A null attribute becomes nullopt, which the export later writes as "-"; this keeps it apart from
// an empty text.
std::optional<std::string> ValueText(TQsObject* obj, const char* att) {
    TQsVariant v = obj->GetValue(ModelAttGuid(att));
    if (QsIsNull(v)) return std::nullopt;
    return QsVariantToText(v);
}

}  // namespace

// Collects names, tags and property values into plain strings, so the export can use them without
// touching the model. A missing room, floor or building leaves its name empty and does not stop
// the rest from being read.
TReportRoomInfo ReportRoomInfo(TCvPTKFlow& flow) {
    TReportRoomInfo info;
    TOstrandGuard guard;
    TCvPRoom* room = flow.Room();
    if (room != nullptr) {
        info.RoomName = room->Name();
        if (TCvPFloor* floor = room->Floor()) {
            info.FloorName = floor->Name();
            if (floor->Building() != nullptr) info.BuildingName = floor->Building()->Name();
        }
    }
    info.Chapter3Name = flow.Chapter().Name();
    info.Chapter3Tag = flow.Chapter().ReportTAG();
    info.VariantName = flow.Name();
    info.ChapterApproved = flow.ChapterReady() == fcrYes;
    if (TQsObject* chapter1 = ModelObject("vocTKPRoomCharacteristics")) {
        info.Chapter1Name = chapter1->name();
        // A chapter without a tag gets an empty one, so the field can be used without a test.
        info.Chapter1Tag = ValueText(chapter1, "attReportTAG").value_or("");
    }
    TCvPBuildingRoom* buildingRoom = room != nullptr ? room->BuildingRoom() : nullptr;
    // HasBuildingRoom needs the object as well as the building room. GenerateReport derives source
    // by the same test, so the flag and the picture source agree.
    if (TQsObject* obj = buildingRoom != nullptr ? buildingRoom->Obj() : nullptr) {
        info.HasBuildingRoom = true;
        info.RoomNo = ValueText(obj, "RoomNo");
        info.Denomination = ValueText(obj, "Denomination");
        // The elevation is a link to another object, so that object's name is the value; without a
        // link the field stays nullopt.
        if (TQsObject* elevation = obj->GetQsObjectLink(ModelAttGuid("Elevation"))) info.Elevation = elevation->name();
        info.RoomArea = ValueText(obj, "RoomArea");
        info.BuildingVolume = ValueText(obj, "BuildingVolume");
    }
    return info;
}

void GenerateReport(const std::string& fileName, std::shared_ptr<IReportTables> tables, bool visible) {
    auto trace = Log::TraceMethod(ReportLogContext);
    (void)visible;
    // What the task needs of the tables and the model is taken here, on the UI thread.
    TReportRoomInfo room;
    TQsObject* source = nullptr;
    std::vector<std::shared_ptr<IReportTable>> list;
    try {
        // Null tables and tables without a variant end in the same message.
        TCvPTKFlow* flow = tables ? tables->TKFlow() : nullptr;
        if (flow == nullptr) throw Exception("Не выбран вариант технологического паспорта");
        room = ReportRoomInfo(*flow);
        TCvPBuildingRoom* buildingRoom = flow->Room() != nullptr ? flow->Room()->BuildingRoom() : nullptr;
        source = buildingRoom != nullptr ? buildingRoom->Obj() : nullptr;
        list = tables->Get();
    } catch (const std::exception& e) {
        ShowErrorMessage(std::string("Ошибка создания отчета\r\n") + e.what());
        return;
    }
    std::filesystem::path templ = std::filesystem::path(GetTemplatesFolder()) / "Template1.docx";
    // Captured by value, because this function returns while the task may still be waiting or
    // running. The shared pointers keep the tables alive until the task is done.
    ThreadPool().Post([fileName, tables, room, source, list, templ] {
        // Until its last message has been answered.
        const TLongWork work("создание отчёта", &TWaitProcessDialog::Cancel);
        try {
            TDialogProgress progress;
            // The viewer draws off-screen at the 3D snapshot's size; no widget on this thread.
            TOffscreenK3mbPanel panel(TReportExport::PictureWidth * 3, TReportExport::ModelHeight * 3);
            TK3MBImageExporter exporter(&panel);
            TObjectImages images(exporter, source);
            // Without a source object the adapter would hold a null pointer, so the export gets no
            // image source instead and records the pictures as missing.
            TReportExport exp(fileName, templ, list, room, source != nullptr ? &images : nullptr, progress);
            TReportOutcome outcome = exp.Run();
            // The user ended the export, so no message follows.
            if (outcome == TReportOutcome::roCanceled) return;
            // The lambda refers to exp and outcome on this task's stack, so they must live until
            // it has run; the call has to wait for it.
            Dispatcher().Synchronize([&] {
                if (outcome == TReportOutcome::roFailed) {
                    ShowErrorMessage("Ошибка создания отчета\r\n" + exp.ErrorText());
                    return;
                }
                // A saved report can still have recorded problems. Then the journal takes the
                // place of the success message, and the file is shown in both cases.
                if (exp.Errors().IsOK())
                    StyledMessageOk("Выгрузка завершена", "Отчет успешно создан", sditOK, sdatTalvir);
                else
                    ShowReportJournal(exp.Errors());
                ShowInFileManager(fileName);
            });
        } catch (const std::exception& e) {
            Log::Exception(ReportLogContext, &e);
        }
    });
}

}  // namespace cvp
