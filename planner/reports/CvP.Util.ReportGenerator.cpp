#include "planner/reports/CvP.Util.ReportGenerator.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsObject.h"
#include "infrastructure/CvLogs.h"
#include "planner/kit/CvP.App.Constant.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.Dialog.Process.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/model/Utils.Files.h"
#include "planner/reports/CvP.GUI.ReportJournal.h"
#include "planner/reports/K3MBImageExporter.h"
#include "platform/Dispatcher.h"
#include "platform/ThreadPool.h"
#include "workspace/Uk3mb_drv.h"
#include "planner/reports/CvP.Util.WordReport.h"
#include "platform/Format.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace cvp {

namespace {

constexpr const char* kContext = "TCvPMainform.GenerateReport";

void Info(const std::string& text) { Log::Info(kContext, text); }

std::string Marker(const char* kind, const std::string& tag) { return std::string("##") + kind + "##" + tag + "##"; }

// A private folder for the report's temporary pictures (mode 0700, a name nobody can guess).
std::filesystem::path MakeTempDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string templ = (base / "cvp-report-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw Exception("Невозможно создать временную папку отчета");
    return templ;
}

void RemoveFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace

std::string ReportTempPictureName(const std::string& prefix, const std::string& sourceFile) {
    std::string name = sourceFile;
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    bool ok = !name.empty() && name.size() <= 64;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '{' || c == '}')) ok = false;
    return ok ? prefix + "-" + name + ".jpg" : prefix + ".jpg";
}

TReportExport::TReportExport(std::filesystem::path outputFile, std::filesystem::path templateFile,
                             std::vector<std::shared_ptr<IReportTable>> tables, TReportRoomInfo room,
                             IReportImages* images, IReportProgress& progress)
    : FOutput(std::move(outputFile)),
      FTemplate(std::move(templateFile)),
      FTables(std::move(tables)),
      FRoom(std::move(room)),
      FImages(images),
      FProgress(progress) {}

void TReportExport::CheckCancel() {
    if (FProgress.IsCanceled()) throw TCanceled{};
}

TReportOutcome TReportExport::Run() {
    FErrorText.clear();
    FTempFiles.clear();
    FProgress.Start("Выгрузка отчета", "Подготовка", "");
    bool remove = true;  // the output file goes unless it was saved
    TReportOutcome outcome = TReportOutcome::roFailed;
    try {
        FTempDir = MakeTempDir();
        Export();
        remove = false;
        outcome = TReportOutcome::roSaved;
    } catch (const TCanceled&) {
        outcome = TReportOutcome::roCanceled;
    } catch (const std::exception& e) {
        FErrorText = e.what();
        Info("Ошибка: " + FErrorText);
    }
    FProgress.Stop();
    std::error_code ec;
    if (!FTempDir.empty()) std::filesystem::remove_all(FTempDir, ec);
    if (remove) RemoveFile(FOutput);
    return outcome;
}

void TReportExport::Export() {
    Info(Format("Копирование файла %s в %s", FTemplate.string(), FOutput.string()));
    std::error_code ec;
    std::filesystem::remove(FOutput, ec);  // a read-only file goes too: its folder decides
    if (!std::filesystem::copy_file(FTemplate, FOutput, std::filesystem::copy_options::overwrite_existing, ec))
        throw Exception(Format("Невозможно создать файл отчета\r\n%s", FOutput.string()));
    std::filesystem::permissions(FOutput, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
    FProgress.SetProgressMax(static_cast<int32_t>(FTables.size()) + 6);

    TWordReport report;
    Info("Открытие шаблона");
    FProgress.SetLabelInfoCaption("Загрузка шаблона");
    FProgress.IncProgressPos();
    report.Document().Open(FOutput);
    report.Document().SetShowGrammaticalErrors(false);
    report.Document().SetShowSpellingErrors(false);

    Info("Проверка метка ошибки");
    report.CheckErrorLabel();

    Info("Проверить статус раздела");
    if (!FRoom.ChapterApproved)
        FErrors.AddNotApproved(FRoom.BuildingName, FRoom.FloorName, FRoom.RoomName, FRoom.VariantName,
                               FRoom.Chapter3Name, FRoom.VariantName);

    FProgress.SetLabelTitleCaption("Выгрузка");
    Chapter1(report);
    Chapter3(report);

    CheckCancel();
    Info("Изменение параметров документа");
    FProgress.SetLabelTitleCaption("Изменение свойств документа");
    FProgress.IncProgressPos();
    TWordReportCustomProperties& props = report.Document().CustomProperties();
    auto value = [&](const std::optional<std::string>& v) {
        return FRoom.HasBuildingRoom && v ? *v : std::string("-");
    };
    props.SetNamedValue("#Номер_Помещения", value(FRoom.RoomNo));
    props.SetNamedValue("#Наименование_Помещения", value(FRoom.Denomination));
    props.SetNamedValue("#Отметка_Помещения", value(FRoom.Elevation));
    props.SetNamedValue("#Площадь_Помещения", value(FRoom.RoomArea));
    props.SetNamedValue("#Объем_Помещения", value(FRoom.BuildingVolume));
    Info("Обновление полей документа");
    report.UpdateFields();

    CheckCancel();
    Info("Очистка лишних таблиц");
    FProgress.SetLabelTitleCaption("Очистка");
    FProgress.IncProgressPos();
    report.ClearTables();

    Info("Обработка блока предупреждения");
    if (FErrors.IsOK())
        report.DeleteLabel("##ERROR_TEXT##", false);
    else
        report.FillLabel("##ERROR_TEXT##", FErrors.GetErrorListAsText());

    CheckCancel();
    Info("Сохранение документа");
    report.Document().SetShowGrammaticalErrors(true);
    report.Document().SetShowSpellingErrors(true);
    report.Document().Save(FOutput);
    report.Document().Close();
    FProgress.IncProgressPos();
}

void TReportExport::Picture(TWordReport& report, bool plan, const std::string& b, const std::string& e) {
    const std::string label = plan ? "##IMAGE_1.1##" : "##IMAGE_1.2##";
    const std::string title = plan ? "Рисунок 1.1" : "Рисунок 1.2";
    Info(plan ? "Выгрузка 2D плана" : "Выгрузка 3D модели");
    FProgress.SetLabelInfoCaption(plan ? "План этажа" : "3D модель");
    FProgress.IncProgressPos();
    int32_t count = 0;
    if (FImages != nullptr && FRoom.HasBuildingRoom)
        count = plan ? FImages->Get2DPlanCount() : FImages->Get3DImageCount();
    auto problem = [&] {
        FErrors.AddTable(FRoom.Chapter1Name, FRoom.BuildingName, FRoom.FloorName, FRoom.RoomName, title,
                         TReportErrorDataType::redtImage);
    };
    if (count == 0) {
        Info(plan ? "Нет 2D плана" : "Нет 3D модели");
        report.FillLabel(label, plan ? "Не удалось загрузить план отметки здания, либо отсутствует 2d модель плана "
                                       "отметки."
                                     : "Не удалось загрузить 3D модель помещения, либо отсутствует 3d модель.");
        problem();
    } else if (count == 1) {
        std::string source = plan ? FImages->Get2DPlanFileName(0) : FImages->Get3DImageFileName(0);
        std::filesystem::path temp = FTempDir / ReportTempPictureName(plan ? "plan" : "model", source);
        Info(Format(plan ? "Выгрузка 2D плана Исходный файл=%s, Временный файл=%s"
                         : "Выгрузка 3D модели Исходный файл=%s, Временный файл=%s",
                    source, temp.string()));
        FTempFiles.push_back(temp);
        if (plan)
            FImages->ExportMark2DPlan(0, temp, PictureWidth, PlanHeight, MarkColor);
        else
            FImages->ExportRoom3DImage(0, temp, PictureWidth, ModelHeight);
        report.InsertImageInRange(temp, b, e, label, false);
        RemoveFile(temp);
    } else {
        std::string names = plan ? FImages->Get2DPlanNames(", ") : FImages->Get3DImageNames(", ");
        Info(Format(plan ? "Несколько 2D планов %s" : "Несколько 3D моделей %s", names));
        report.FillLabel(label, Format(plan ? "С помещением связано более одного плана отметки здания: %s."
                                            : "С помещением связано более одной 3D модели здания: %s.",
                                       names));
        problem();
    }
}

void TReportExport::Chapter1(TWordReport& report) {
    Info("Проверить раздел \"1. Характеристики помещения\"");
    const std::string b = Marker("CHAPTER_BEGIN", FRoom.Chapter1Tag), e = Marker("CHAPTER_END", FRoom.Chapter1Tag);
    if (!report.RangeExist(b, e)) {
        FErrors.AddChapter(FRoom.Chapter1Name);
        return;
    }
    Picture(report, true, b, e);
    CheckCancel();
    Picture(report, false, b, e);
    report.DeleteLabel(b, false);
    report.DeleteLabel(e, false);
}

void TReportExport::Chapter3(TWordReport& report) {
    Info("Проверить раздел \"3.Состав демонтируемых элементов в помещении и потоки отходов\"");
    const std::string b = Marker("CHAPTER_BEGIN", FRoom.Chapter3Tag), e = Marker("CHAPTER_END", FRoom.Chapter3Tag);
    if (!report.RangeExist(b, e)) {
        FErrors.AddChapter(FRoom.Chapter3Name);
        return;
    }
    for (const std::shared_ptr<IReportTable>& table : FTables) {
        CheckCancel();
        std::string name = table->TableName();
        FProgress.SetLabelInfoCaption(Format("Таблица - %s", name));
        FProgress.IncProgressPos();
        if (report.TableExist(b, e, name)) {
            Info(Format("Заполнение таблицы %s", name));
            report.FillTable(b, e, *table);
        } else if (table->GetType() != rttOptional) {
            FErrors.AddTable(FRoom.Chapter3Name, FRoom.BuildingName, FRoom.FloorName, FRoom.RoomName, name,
                             TReportErrorDataType::redtTable);
        }
    }
    report.DeleteLabel(b, false);
    report.DeleteLabel(e, false);
    FProgress.SetLabelInfoCaption("");
}

// ---------------------------------------------------------------- the program's glue

namespace {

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

std::optional<std::string> ValueText(TQsObject* obj, const char* att) {
    TQsVariant v = obj->GetValue(ModelAttGuid(att));
    if (QsIsNull(v)) return std::nullopt;
    return QsVariantToText(v);
}

}  // namespace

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
        info.Chapter1Tag = ValueText(chapter1, "attReportTAG").value_or("");
    }
    TCvPBuildingRoom* buildingRoom = room != nullptr ? room->BuildingRoom() : nullptr;
    if (TQsObject* obj = buildingRoom != nullptr ? buildingRoom->Obj() : nullptr) {
        info.HasBuildingRoom = true;
        info.RoomNo = ValueText(obj, "RoomNo");
        info.Denomination = ValueText(obj, "Denomination");
        if (TQsObject* elevation = obj->GetQsObjectLink(ModelAttGuid("Elevation"))) info.Elevation = elevation->name();
        info.RoomArea = ValueText(obj, "RoomArea");
        info.BuildingVolume = ValueText(obj, "BuildingVolume");
    }
    return info;
}

void GenerateReport(const std::string& fileName, std::shared_ptr<IReportTables> tables, bool visible) {
    auto trace = Log::TraceMethod(kContext);
    (void)visible;
    // What the task needs of the tables and the model is taken here, on the UI thread.
    TReportRoomInfo room;
    TQsObject* source = nullptr;
    std::vector<std::shared_ptr<IReportTable>> list;
    try {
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
    ThreadPool().Post([fileName, tables, room, source, list, templ] {
        try {
            TDialogProgress progress;
            // The viewer draws off-screen at the 3D snapshot's size; no widget on this thread.
            TOffscreenK3mbPanel panel(TReportExport::PictureWidth * 3, TReportExport::ModelHeight * 3);
            TK3MBImageExporter exporter(&panel);
            TObjectImages images(exporter, source);
            TReportExport exp(fileName, templ, list, room, source != nullptr ? &images : nullptr, progress);
            TReportOutcome outcome = exp.Run();
            if (outcome == TReportOutcome::roCanceled) return;
            Dispatcher().Synchronize([&] {
                if (outcome == TReportOutcome::roFailed) {
                    ShowErrorMessage("Ошибка создания отчета\r\n" + exp.ErrorText());
                    return;
                }
                if (exp.Errors().IsOK())
                    StyledMessageOk("Выгрузка завершена", "Отчет успешно создан", sditOK, sdatTalvir);
                else
                    ShowReportJournal(exp.Errors());
                SelectFileInExplorer(fileName);
            });
        } catch (const std::exception& e) {
            Log::Exception(kContext, &e);
        }
    });
}

}  // namespace cvp
