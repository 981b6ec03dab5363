/*
 * Carries a report from the template to the finished file. Run prepares the picture folder, calls
 * Export, turns its normal return, a TCanceled or another exception into an outcome, and then
 * cleans up in one place. Export works on a copy beside the output: CopyTemplate makes it,
 * Chapter1 and Chapter3 fill it through TWordReport, and the final step renames it over the
 * output. A missing chapter, picture or table block is collected in FErrors and written into the
 * document's warning block, while an exception ends the export.
 */
#include "planner/reports/CvP.Util.ReportGenerator.h"

#include "infrastructure/CvLogs.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/reports/CvP.Util.WordReport.h"
#include "platform/Format.h"
#include "platform/FileError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace cvp {

namespace {

void Info(const std::string& text) { Log::Info(ReportLogContext, text); }

// Marker("CHAPTER_BEGIN", "T1") gives "##CHAPTER_BEGIN##T1##", which must match the template's
// text for RangeExist to find the chapter.
std::string Marker(const char* kind, const std::string& tag) { return std::string("##") + kind + "##" + tag + "##"; }

// A private folder for the report's temporary pictures (mode 0700, locked while it is filled), one
// of this user's in the temporary folder; those that killed exports left go first.
std::unique_ptr<TLockedFolder> MakeTempDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // The effective user id in the name keeps users of one temporary folder apart: id 1000 gets
    // "cvp-report-1000".
    const std::filesystem::path pictures = base / ("cvp-report-" + std::to_string(::geteuid()));
    RemoveStaleTemporaries(pictures);
    try {
        return std::make_unique<TLockedFolder>(pictures);
    } catch (const EAtomicFileError& e) {
        // Rethrown with a readable text, since Run passes e.what() on as the error text.
        throw Exception("Невозможно создать временную папку отчета: " + FileErrorText(e.Error()));
    }
}

// The error_code overload does not throw, so a picture that cannot be removed does not end the
// export; Run drops the whole folder later.
void RemoveFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace

// Cuts the folder and the extension off, then tests what is left. With the prefix "plan",
// "C:\store\{A1-2}.dwg" gives "plan-{A1-2}.jpg", while "my plan.png" holds a space and gives
// "plan.jpg". Either slash counts as a separator, and the limit of 64 is in bytes.
std::string ReportTempPictureName(const std::string& prefix, const std::string& sourceFile) {
    std::string name = sourceFile;
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    bool ok = !name.empty() && name.size() <= 64;
    // The cast matters: isalnum is undefined for negative values, which the bytes of non-ASCII
    // text are where char is signed.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '{' || c == '}')) ok = false;
    return ok ? prefix + "-" + name + ".jpg" : prefix + ".jpg";
}

// Neither images nor progress is owned, so both must outlive Run. A null images is allowed and
// makes Picture take its "no picture" branch.
TReportExport::TReportExport(std::filesystem::path outputFile, std::filesystem::path templateFile,
                             std::vector<std::shared_ptr<IReportTable>> tables, TReportRoomInfo room,
                             IReportImages* images, IReportProgress& progress)
    : FOutput(std::move(outputFile)),
      FTemplate(std::move(templateFile)),
      FTables(std::move(tables)),
      FRoom(std::move(room)),
      FImages(images),
      FProgress(progress) {}

// Works only at the points where it is called, so a running step is finished before a cancel takes
// effect. TCanceled does not derive from std::exception, so the error handler in Run cannot take
// it for a failure.
void TReportExport::CheckCancel() {
    if (FProgress.IsCanceled()) throw TCanceled{};
}

TReportOutcome TReportExport::Run() {
    FErrorText.clear();
    FTempFiles.clear();
    FProgress.Start("Выгрузка отчета", "Подготовка", "");
    // Stays roFailed unless Export returns, which it does only after the rename, or the user
    // cancels.
    TReportOutcome outcome = TReportOutcome::roFailed;
    try {
        FTempDir = MakeTempDir();
        Export();
        outcome = TReportOutcome::roSaved;
    } catch (const TCanceled&) {
        outcome = TReportOutcome::roCanceled;
    } catch (const std::exception& e) {
        FErrorText = e.what();
        Info("Ошибка: " + FErrorText);
    }
    // All three outcomes meet here, so the progress display is stopped before the caller can show
    // its own message.
    FProgress.Stop();
    FTempDir.reset();
    // The copy being filled goes on every path but the last step's rename.
    FWorkFile.Remove();
    // Closing the descriptor also gives up the flock taken in CopyTemplate. It comes after Remove
    // so that the copy is not left standing unlocked, where another export's clean-up could take
    // it for a leftover.
    if (FWorkLock >= 0) ::close(FWorkLock);
    FWorkLock = -1;
    return outcome;
}

void TReportExport::CopyTemplate() {
    Info(Format("Копирование файла %s в %s", FTemplate.string(), FOutput.string()));
    // A failed copy names the output file, and then what failed: its folder, the template (missing,
    // not a file, unreadable) or the writing of the copy, with the system's reason.
    const std::string cannot = Format("Невозможно создать файл отчета\r\n%s", FOutput.string());
    std::error_code ec;
    // A bare name such as "report.docx" has an empty parent path, and status needs a real one, so
    // the current folder stands in.
    const std::filesystem::path folder = FOutput.parent_path().empty() ? "." : FOutput.parent_path();
    const std::filesystem::file_status place = std::filesystem::status(folder, ec);
    // The test for a missing folder comes before the test of ec, because status can report a
    // missing path through both. In the other order a missing folder could get the vaguer
    // "unavailable" message. The template's tests below keep the same order.
    if (place.type() == std::filesystem::file_type::not_found)
        throw Exception(Format("%s\r\nПапка отчета не найдена: %s", cannot, folder.string()));
    if (ec)
        throw Exception(
            Format("%s\r\nПапка отчета недоступна: %s: %s", cannot, folder.string(), FileErrorText(ec.value())));
    if (!std::filesystem::is_directory(place))
        throw Exception(Format("%s\r\nПуть к отчету не является папкой: %s", cannot, folder.string()));
    // The template is checked before the old output is deleted, so a missing folder or template
    // leaves an earlier report where it was.
    const std::filesystem::file_status status = std::filesystem::status(FTemplate, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        throw Exception(Format("%s\r\nШаблон отчета не найден: %s", cannot, FTemplate.string()));
    if (ec)
        throw Exception(
            Format("%s\r\nШаблон отчета недоступен: %s: %s", cannot, FTemplate.string(), FileErrorText(ec.value())));
    if (!std::filesystem::is_regular_file(status))
        throw Exception(Format("%s\r\nШаблон отчета не является файлом: %s", cannot, FTemplate.string()));
    // Nothing stands at the output's place until the report is whole: the copy is filled beside it
    // (a marked temporary of the output) and renamed over it at the end.
    ForceDeleteFile(FOutput.string());
    RemoveStaleTemporaries(FOutput);
    std::string work;
    const int fd = CreateMarkedTemporary(FOutput, work);
    if (fd < 0)
        throw Exception(Format("%s\r\nЗапись в папку отчета %s: %s", cannot, folder.string(), FileErrorText(errno)));
    // From here on the copy has an owner, and an exception below still gets it removed by Run.
    FWorkFile = TOwnedTemporary(work);
    FWorkLock = fd;
    // held to the end of the export: a later export's clean-up passes over it
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    (void)::fchmod(fd, 0644);
    // CreateMarkedTemporary has already created the file, so without overwrite_existing the copy
    // would fail on it.
    if (!std::filesystem::copy_file(FTemplate, FWorkFile.Path(), std::filesystem::copy_options::overwrite_existing, ec))
        throw Exception(
            Format("%s\r\nКопирование шаблона отчета %s: %s", cannot, FTemplate.string(), FileErrorText(ec.value())));
}

void TReportExport::Export() {
    CopyTemplate();
    // The six steps besides the tables are the opening, the two pictures, the properties, the
    // clean-up and the save. With 4 tables the maximum is 10; a new IncProgressPos call needs this
    // number raised too.
    FProgress.SetProgressMax(static_cast<int32_t>(FTables.size()) + 6);

    TWordReport report;
    Info("Открытие шаблона");
    FProgress.SetLabelInfoCaption("Загрузка шаблона");
    FProgress.IncProgressPos();
    // The second path serves the error messages: they name the template the user knows, not the
    // temporary copy.
    report.Document().Open(FWorkFile.Path(), FTemplate);
    report.Document().SetShowGrammaticalErrors(false);
    report.Document().SetShowSpellingErrors(false);

    Info("Проверка метка ошибки");
    // The label is needed only near the end, but looking for it now makes an unsuitable template
    // fail before the slow work on pictures and tables.
    report.CheckErrorLabel();

    Info("Проверить статус раздела");
    // An unapproved chapter is recorded as a problem and does not stop the export.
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
    // Gives "-" for a missing value, and for all five when the room has no building room. A value
    // that is present but empty is written as empty text.
    auto value = [&](const std::optional<std::string>& v) {
        return FRoom.HasBuildingRoom && v ? *v : std::string("-");
    };
    // SetNamedValue throws for a property the template does not declare, so the template must hold
    // all five. They are set before UpdateFields, which copies property values into the fields of
    // the text.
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
    // Runs after Chapter3, whose FillTable takes the labels off the tables it fills; a block that
    // still has its labels is therefore an unfilled one.
    report.ClearTables();

    Info("Обработка блока предупреждения");
    // Comes after the last step that can add to FErrors, otherwise the warning block would lack
    // the later problems.
    if (FErrors.IsOK())
        report.DeleteLabel("##ERROR_TEXT##", false);
    else
        report.FillLabel("##ERROR_TEXT##", FErrors.GetErrorListAsText());

    // The last point at which a cancel is noticed; after it the export runs through to the rename.
    CheckCancel();
    Info("Сохранение документа");
    // Switched back on before Save, because a change made after it would not reach the file.
    report.Document().SetShowGrammaticalErrors(true);
    report.Document().SetShowSpellingErrors(true);
    report.Document().Save(FWorkFile.Path(), FOutput);
    report.Document().Close();
    // RenameTo returns 0 on success and otherwise the system's error number, which goes into the
    // message.
    if (const int err = FWorkFile.RenameTo(FOutput))
        throw EReportEception("Ошибка сохранения документа", FOutput.string(), FileErrorText(err));
    FProgress.IncProgressPos();
}

// Fills one picture label between the chapter markers b and e. No picture or several lead to an
// explaining text in place of the label and an entry in FErrors; exactly one is exported to a
// temporary file and inserted. With several, none is chosen and their names are listed.
void TReportExport::Picture(TWordReport& report, bool plan, const std::string& b, const std::string& e) {
    const std::string label = plan ? "##IMAGE_1.1##" : "##IMAGE_1.2##";
    const std::string title = plan ? "Рисунок 1.1" : "Рисунок 1.2";
    Info(plan ? "Выгрузка 2D плана" : "Выгрузка 3D модели");
    FProgress.SetLabelInfoCaption(plan ? "План этажа" : "3D модель");
    FProgress.IncProgressPos();
    int32_t count = 0;
    // Without an image source or a building room the count stays 0, so FImages is not used further
    // down.
    if (FImages != nullptr && FRoom.HasBuildingRoom)
        count = plan ? FImages->Get2DPlanCount() : FImages->Get3DImageCount();
    auto problem = [&](const std::string& reason) {
        Info(Format("%s не выгружен: %s", title, reason));
        FErrors.AddTable(FRoom.Chapter1Name, FRoom.BuildingName, FRoom.FloorName, FRoom.RoomName, title,
                         TReportErrorDataType::redtImage, reason);
    };
    if (count == 0) {
        Info(plan ? "Нет 2D плана" : "Нет 3D модели");
        const std::string text = plan ? "Не удалось загрузить план отметки здания, либо отсутствует 2d модель плана "
                                        "отметки."
                                      : "Не удалось загрузить 3D модель помещения, либо отсутствует 3d модель.";
        report.FillLabel(label, text);
        problem(text);
    } else if (count == 1) {
        std::string source = plan ? FImages->Get2DPlanFileName(0) : FImages->Get3DImageFileName(0);
        std::filesystem::path temp = FTempDir->Path() / ReportTempPictureName(plan ? "plan" : "model", source);
        Info(Format(plan ? "Выгрузка 2D плана Исходный файл=%s, Временный файл=%s"
                         : "Выгрузка 3D модели Исходный файл=%s, Временный файл=%s",
                    source, temp.string()));
        // Noted before the export call, so TempFiles also lists a picture whose export threw.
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
        const std::string text = Format(plan ? "С помещением связано более одного плана отметки здания: %s."
                                             : "С помещением связано более одной 3D модели здания: %s.",
                                        names);
        report.FillLabel(label, text);
        problem(text);
    }
}

void TReportExport::Chapter1(TWordReport& report) {
    Info("Проверить раздел \"1. Характеристики помещения\"");
    const std::string b = Marker("CHAPTER_BEGIN", FRoom.Chapter1Tag), e = Marker("CHAPTER_END", FRoom.Chapter1Tag);
    // A missing marker costs only this chapter: it is recorded and the export goes on with the
    // next step.
    if (!report.RangeExist(b, e)) {
        FErrors.AddChapter(FRoom.Chapter1Name);
        return;
    }
    Picture(report, true, b, e);
    CheckCancel();
    Picture(report, false, b, e);
    // The markers go last, since both Picture calls search between them.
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
        // A table without a block in the template is skipped. An optional one leaves no trace, any
        // other goes into FErrors with the two labels that were looked for.
        if (report.TableExist(b, e, name)) {
            Info(Format("Заполнение таблицы %s", name));
            report.FillTable(b, e, *table);
        } else if (table->GetType() != rttOptional) {
            const std::string reason = Format("в шаблоне нет блока таблицы (метки %s и %s)",
                                              TWordReport::TableBeginLabel(name), TWordReport::TableEndLabel(name));
            Info(Format("Таблица %s не выгружена: %s", name, reason));
            FErrors.AddTable(FRoom.Chapter3Name, FRoom.BuildingName, FRoom.FloorName, FRoom.RoomName, name,
                             TReportErrorDataType::redtTable, reason);
        }
    }
    // Removed only after the loop, because TableExist and FillTable look up the chapter by these
    // markers for each table.
    report.DeleteLabel(b, false);
    report.DeleteLabel(e, false);
    FProgress.SetLabelInfoCaption("");
}

}  // namespace cvp
