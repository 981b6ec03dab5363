// The report export with a fake image exporter and progress: the shipped template filled for a
// room (checked by its XML and by LibreOffice), the chapter-1 picture cases, damaged templates,
// cancelling, and the names of the temporary pictures.
#include "DocxFixture.h"
#include "OfficeCheck.h"
#include "planner/reports/CvP.Util.ReportGenerator.h"
#include "planner/reports/docx/DocxDocument.h"
#include "planner/reports/docx/JpegImage.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace cvp {
namespace {

// A report table of `rows` rows; the names are given or made of the table's name and the row.
class TTable : public IReportTable {
public:
    TTable(std::string name, int rows, TReportTableType type = rttMandatory)
        : FName(std::move(name)), FRows(rows), FType(type) {}
    TTable(std::string name, std::vector<std::string> names)
        : FName(std::move(name)),
          FRows(static_cast<int>(names.size())),
          FType(rttMandatory),
          FNames(std::move(names)) {}
    std::string TableName() override { return FName; }
    int32_t RowCount() override { return FRows; }
    TQsVariant Col(const std::string& col, int32_t row) override {
        if (row < 0 || row >= FRows) return {};
        if (col == "№ п/п") return std::to_string(row + 1);
        if (col == "Наименование")
            return FNames.empty() ? FName + " " + std::to_string(row + 1) : FNames[static_cast<std::size_t>(row)];
        if (col == "Кол-во, шт") return int64_t{1};
        return {};
    }
    TReportTableType GetType() override { return FType; }

private:
    std::string FName;
    int FRows;
    TReportTableType FType;
    std::vector<std::string> FNames;
};

class TImages : public IReportImages {
public:
    int Plans = 1, Models = 1;
    std::vector<std::string> Calls;
    int32_t Get2DPlanCount() override { return Plans; }
    std::string Get2DPlanFileName(int32_t i) override { return "/cache/{AA11}." + std::to_string(i) + "qvmb"; }
    std::string Get2DPlanNames(const std::string& sep) override { return "план1.qvmb" + sep + "план2.qvmb"; }
    void ExportMark2DPlan(int32_t i, const std::filesystem::path& f, int32_t w, int32_t h, uint32_t colour) override {
        Calls.push_back("plan " + std::to_string(i) + " " + std::to_string(w) + "x" + std::to_string(h) + " " +
                        std::to_string(colour));
        Write(f, w, h, 255, 105, 127);
    }
    int32_t Get3DImageCount() override { return Models; }
    std::string Get3DImageFileName(int32_t) override { return "/cache/../../etc/passwd"; }
    std::string Get3DImageNames(const std::string& sep) override { return "a.qvmb" + sep + "b.qvmb"; }
    void ExportRoom3DImage(int32_t i, const std::filesystem::path& f, int32_t w, int32_t h) override {
        Calls.push_back("model " + std::to_string(i) + " " + std::to_string(w) + "x" + std::to_string(h));
        Write(f, w, h, 60, 90, 200);
        Files.push_back(f);
    }
    std::vector<std::filesystem::path> Files;

private:
    static void Write(const std::filesystem::path& f, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        TRgbImage img{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3, 255)};
        for (int y = 0; y < h; ++y)
            for (int x = w / 4; x < 3 * w / 4; ++x) {
                uint8_t* p = &img.Pixels[(static_cast<std::size_t>(y) * w + x) * 3];
                p[0] = r, p[1] = g, p[2] = b;
            }
        WriteJpeg(f, img, 90);
    }
};

class TProgress : public IReportProgress {
public:
    int CancelAfter = -1;  // cancelled once the progress reached this position
    int Max = 0, Pos = 0;
    bool Started = false, Stopped = false;
    void Start(const std::string&, const std::string&, const std::string&) override { Started = true; }
    void SetProgressMax(int32_t max) override { Max = max; }
    void IncProgressPos() override { ++Pos; }
    void SetLabelTitleCaption(const std::string&) override {}
    void SetLabelInfoCaption(const std::string&) override {}
    bool IsCanceled() override { return CancelAfter >= 0 && Pos >= CancelAfter; }
    void Stop() override { Stopped = true; }
};

TReportRoomInfo Room() {
    TReportRoomInfo r;
    r.BuildingName = "Здание 1";
    r.FloorName = "+6.000";
    r.RoomName = "Помещение 101";
    r.Chapter1Name = "1. Характеристики помещения";
    r.Chapter1Tag = "ROOM";
    r.Chapter3Name = "3. Состав демонтируемых элементов";
    r.Chapter3Tag = "ELEMENTS";
    r.VariantName = "Вариант ТК 1";
    r.ChapterApproved = true;
    r.HasBuildingRoom = true;
    r.RoomNo = "А-101";
    r.Denomination = "Насосная";
    r.Elevation = "+6.000";
    r.RoomArea = "12,5";
    r.BuildingVolume = "40,1";
    return r;
}

const std::filesystem::path kTemplate = std::filesystem::path(CVP_BIN_DIR) / "Templates" / "Template1.docx";

// Each process of these tests takes a temporary folder of its own: reports of tests running at the
// same time would take their pictures' folders from the same numbered places of the system's one.
struct TOwnTempFolder {
    TOwnTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cvp-report-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            Folder = pattern;
            ::setenv("TMPDIR", Folder.c_str(), 1);
        }
    }
    ~TOwnTempFolder() {
        std::error_code ec;
        // a child the tests fork ends here too: the folder is its parent's
        if (!Folder.empty() && ::getpid() == Owner) std::filesystem::remove_all(Folder, ec);
    }
    std::filesystem::path Folder;
    pid_t Owner = ::getpid();
} const kOwnTempFolder;

std::string StoryText(const std::filesystem::path& file) {
    TDocxDocument doc;
    doc.LoadFile(file);
    return doc.Text(TDocxRange{0, doc.Length()});
}

TEST(ReportGeneratorTest, WritesTheReportOfARoomThatLibreOfficeOpens) {
    test::TempDir dir;
    TImages images;
    TProgress progress;
    TReportRoomInfo room = Room();
    room.ChapterApproved = false;
    std::vector<std::shared_ptr<IReportTable>> tables = {
        std::make_shared<TTable>("Трубопроводы", 12), std::make_shared<TTable>("Кабели", 3),
        std::make_shared<TTable>("Без блока", 2), std::make_shared<TTable>("Недемонтируемые элементы", 1, rttOptional),
        std::make_shared<TTable>("Тоже без блока", 1, rttOptional)};
    std::filesystem::path out = test::ArtefactPath("reports/generator/report.docx");
    TReportExport exp(out, kTemplate, tables, room, &images, progress);
    ASSERT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();
    EXPECT_TRUE(progress.Started && progress.Stopped);
    EXPECT_EQ(progress.Max, 5 + 6);
    EXPECT_EQ(progress.Pos, 1 + 2 + 5 + 3);
    EXPECT_EQ(images.Calls, (std::vector<std::string>{"plan 0 982x347 8350207", "model 0 982x519"}));
    for (const auto& f : exp.TempFiles()) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    ASSERT_EQ(images.Files.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(images.Files[0].parent_path()));  // the private folder is gone
    // The journal: the mandatory table without a block and the chapter that is not approved.
    EXPECT_EQ(exp.Errors().TableList().size(), 1u);
    EXPECT_EQ(exp.Errors().NotApprovedList().size(), 1u);
    EXPECT_EQ(exp.Errors().NotApprovedList()[0]->TKVariant, "Вариант ТК 1");

    // The XML: no marker left, the three filled tables, two pictures.
    TDocxDocument doc;
    doc.LoadFile(out);
    std::string text = doc.Text(TDocxRange{0, doc.Length()});
    EXPECT_EQ(text.find("##"), std::string::npos) << text;
    EXPECT_EQ(doc.Xml().select_nodes("//w:tbl").size(), 3u);
    EXPECT_EQ(doc.Xml().select_nodes("//w:drawing").size(), 2u);
    // The warning block names the chapter whose table had no block.
    EXPECT_NE(text.find("выгружены не полностью:\r\t3. Состав демонтируемых элементов"), std::string::npos) << text;

    // LibreOffice: the room's properties, the rows, the warning block; the first pages rendered.
    std::filesystem::path pdf = test::ConvertToPdf(out, out.parent_path());
    std::string pdfText = test::PdfText(pdf);
    for (const char* expected :
         {"Номер помещения: А-101", "Насосная", "Площадь, м²: 12,5", "Трубопроводы 12", "Кабели 3",
          "Недемонтируемые элементы 1", "Рисунок 1.1", "Рисунок 1.2", "Вариант ТК 1"})
        EXPECT_NE(pdfText.find(expected), std::string::npos) << expected << "\n" << pdfText;
    for (const char* gone : {"Воздуховоды", "Металл", "##"}) EXPECT_EQ(pdfText.find(gone), std::string::npos) << gone;
    EXPECT_EQ(test::PdfImageCount(pdf), 2);
    EXPECT_GE(test::RenderPages(pdf, out.parent_path() / "page", 1, 3).size(), 2u);
}

TEST(ReportGeneratorTest, PlansAndModelsThatCannotBeShownAreNamedInTheirPlace) {
    struct Case {
        int Plans, Models;
        bool HasBuildingRoom;
        std::vector<std::string> Texts;
        int Problems;
    };
    const std::vector<Case> cases = {
        {0,
         0,
         true,
         {"Не удалось загрузить план отметки здания, либо отсутствует 2d модель плана отметки.",
          "Не удалось загрузить 3D модель помещения, либо отсутствует 3d модель."},
         2},
        {2,
         2,
         true,
         {"С помещением связано более одного плана отметки здания: план1.qvmb, план2.qvmb.",
          "С помещением связано более одной 3D модели здания: a.qvmb, b.qvmb."},
         2},
        {1, 1, false, {"Не удалось загрузить план отметки здания", "Номер помещения: -", "Объём, м³: -"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Plans) + " " + std::to_string(c.HasBuildingRoom));
        test::TempDir dir;
        TImages images;
        images.Plans = c.Plans;
        images.Models = c.Models;
        TProgress progress;
        TReportRoomInfo room = Room();
        room.HasBuildingRoom = c.HasBuildingRoom;
        TReportExport exp(dir / "r.docx", kTemplate, {}, room, &images, progress);
        ASSERT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();
        test::ConvertToPdf(dir / "r.docx", dir / "office");
        EXPECT_TRUE(images.Calls.empty());
        std::string text = StoryText(dir / "r.docx");
        for (const std::string& t : c.Texts) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
        const auto& list = exp.Errors().TableList();
        ASSERT_EQ(list.count(room.Chapter1Name), 1u);
        EXPECT_EQ(static_cast<int>(list.at(room.Chapter1Name).size()), c.Problems);
        EXPECT_EQ(list.at(room.Chapter1Name)[0]->Title, "Рисунок 1.1");
        EXPECT_EQ(list.at(room.Chapter1Name)[1]->Title, "Рисунок 1.2");
    }
}

TEST(ReportGeneratorTest, DamagedTemplatesFailOrRecordTheMissingChapter) {
    using test::Para;
    const std::string ch1 =
        Para("##CHAPTER_BEGIN##ROOM##") + Para("##IMAGE_1.1##") + Para("##IMAGE_1.2##") + Para("##CHAPTER_END##ROOM##");
    const std::string ch3 = Para("##CHAPTER_BEGIN##ELEMENTS##") + Para("##CHAPTER_END##ELEMENTS##");
    const std::vector<std::pair<std::string, std::string>> props = {{"#Номер_Помещения", {}},
                                                                    {"#Наименование_Помещения", {}},
                                                                    {"#Отметка_Помещения", {}},
                                                                    {"#Площадь_Помещения", {}},
                                                                    {"#Объем_Помещения", {}}};
    struct Case {
        std::string Name, Body;
        int DropProperty;   // index of a property the template lacks, -1: none
        std::string Error;  // empty: saved
        std::string MissingChapter;
    };
    const std::vector<Case> cases = {
        {"no warning block", ch1 + ch3, -1, "Отсутствует метка с сообщением об ошибках", ""},
        {"a property missing", Para("##ERROR_TEXT##") + ch1 + ch3, 4, "Параметр не найден \"#Объем_Помещения\"", ""},
        {"no chapter 1", Para("##ERROR_TEXT##") + ch3, -1, "", "1. Характеристики помещения"},
        {"no chapter 3", Para("##ERROR_TEXT##") + ch1, -1, "", "3. Состав демонтируемых элементов"},
        {"two tables in a block",
         Para("##ERROR_TEXT##") + ch1 + Para("##CHAPTER_BEGIN##ELEMENTS##") + Para("##TABLE_BEGIN##Кабели##") +
             test::Table({{"Наименование"}}) + Para("") + test::Table({{"x"}}) + Para("##TABLE_END##Кабели##") +
             Para("##CHAPTER_END##ELEMENTS##"),
         -1, "Найдено более одного макета таблицы \"Кабели\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TempDir dir;
        test::TDocxFixture f;
        f.Body = c.Body;
        f.Properties.clear();
        for (std::size_t i = 0; i < props.size(); ++i)
            if (static_cast<int>(i) != c.DropProperty) f.Properties.push_back({props[i].first, {"lpwstr", "-"}});
        test::WriteFileText(dir / "t.docx", f.Bytes());
        TImages images;
        images.Plans = images.Models = 0;
        TProgress progress;
        TReportExport exp(dir / "r.docx", dir / "t.docx", {std::make_shared<TTable>("Кабели", 2)}, Room(), &images,
                          progress);
        TReportOutcome outcome = exp.Run();
        if (c.Error.empty()) {
            ASSERT_EQ(outcome, TReportOutcome::roSaved) << exp.ErrorText();
            ASSERT_EQ(exp.Errors().ChapterList().size(), 1u);
            EXPECT_EQ(exp.Errors().ChapterList()[0], c.MissingChapter);
            EXPECT_TRUE(std::filesystem::exists(dir / "r.docx"));
            test::ConvertToPdf(dir / "r.docx", dir / "office");
        } else {
            EXPECT_EQ(outcome, TReportOutcome::roFailed);
            EXPECT_EQ(exp.ErrorText(), c.Error);
            EXPECT_FALSE(std::filesystem::exists(dir / "r.docx"));
        }
        EXPECT_TRUE(progress.Stopped);
    }
}

// A template that is missing, no file or no package: the message names the template and why.
TEST(ReportGeneratorTest, ATemplateThatCannotBeUsedIsNamedWithTheReason) {
    test::TempDir dir;
    const std::filesystem::path out = dir / "r.docx";
    const std::string cannot = "Невозможно создать файл отчета\r\n" + out.string() + "\r\n";
    std::filesystem::create_directories(dir / "folder.docx");
    test::WriteFileText(dir / "text.docx", "no package");
    test::WriteFileText(dir / "damaged.docx", "PK\x03\x04 no archive");
    struct Case {
        std::filesystem::path Template;
        std::string Error;  // the whole message, or its start when `Reason` is given
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {dir / "none.docx", cannot + "Шаблон отчета не найден: " + (dir / "none.docx").string(), ""},
        {dir / "folder.docx", cannot + "Шаблон отчета не является файлом: " + (dir / "folder.docx").string(), ""},
        {dir / "text.docx",
         "Ошибка открытия документа \"" + (dir / "text.docx").string() + "\": файл не является архивом ZIP (",
         "not a zip package"},
        {dir / "damaged.docx",
         "Ошибка открытия документа \"" + (dir / "damaged.docx").string() + "\": файл не является архивом ZIP (",
         "not a zip package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Template.string());
        TProgress progress;
        TReportExport exp(out, c.Template, {}, Room(), nullptr, progress);
        EXPECT_EQ(exp.Run(), TReportOutcome::roFailed);
        if (c.Reason.empty()) {
            EXPECT_EQ(exp.ErrorText(), c.Error);
        } else {
            EXPECT_EQ(exp.ErrorText().rfind(c.Error, 0), 0u) << exp.ErrorText();
            EXPECT_NE(exp.ErrorText().find(c.Reason), std::string::npos) << exp.ErrorText();
        }
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Pictures that look at the output's folder while the report is made, and fail as a stopped
// server makes them fail when asked.
class TWatchingImages : public TImages {
public:
    TWatchingImages(std::filesystem::path folder, bool fail) : FFolder(std::move(folder)), FFail(fail) {}
    void ExportRoom3DImage(int32_t i, const std::filesystem::path& f, int32_t w, int32_t h) override {
        Seen = Listing(FFolder);
        if (FFail) throw Exception("Сервер не ответил на запрос: нет ответа сервера.");
        TImages::ExportRoom3DImage(i, f, w, h);
    }
    std::vector<std::string> Seen;

private:
    std::filesystem::path FFolder;
    bool FFail;
};

// While the report is made, its place stays empty and the template's copy is filled beside it;
// the whole report takes the place at the end, and a failed one leaves nothing behind.
TEST(ReportGeneratorTest, NothingStandsAtTheReportsPlaceUntilItIsWhole) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the pictures fail" : "saved");
        test::TempDir dir;
        test::WriteFileText(dir / "r.docx", "old report");
        TWatchingImages images(dir.Path(), fail);
        TProgress progress;
        TReportExport exp(dir / "r.docx", kTemplate, {std::make_shared<TTable>("Кабели", 2)}, Room(), &images,
                          progress);
        EXPECT_EQ(exp.Run(), fail ? TReportOutcome::roFailed : TReportOutcome::roSaved) << exp.ErrorText();
        ASSERT_EQ(images.Seen.size(), 1u) << "only the copy being filled";
        EXPECT_TRUE(IsMarkedTemporaryOf(dir / "r.docx", images.Seen[0])) << images.Seen[0];
        if (fail) {
            EXPECT_EQ(exp.ErrorText(), "Сервер не ответил на запрос: нет ответа сервера.");
            EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{}) << "a copy was left";
        } else {
            EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"r.docx"});
            EXPECT_NE(StoryText(dir / "r.docx").find("Кабели 1"), std::string::npos);
            EXPECT_EQ(
                static_cast<int>(std::filesystem::status(dir / "r.docx").permissions() & std::filesystem::perms::all),
                0644);
        }
    }
}

// Pictures that stop the report where a server gone away stops it: the question "Ошибка связи" is
// asked and never answered, as the program ends from it; the picture folder is told through a pipe.
class TStoppingImages : public TImages {
public:
    explicit TStoppingImages(int tell) : FTell(tell) {}
    void ExportRoom3DImage(int32_t, const std::filesystem::path& f, int32_t, int32_t) override {
        const std::string folder = f.parent_path().string() + "\n";
        if (::write(FTell, folder.data(), folder.size()) != static_cast<ssize_t>(folder.size())) std::_Exit(3);
        for (;;) ::pause();
    }

private:
    int FTell;
};

// The program ending while a report is made (from "Ошибка связи", the report's task still waiting)
// leaves nothing of the report: neither the template's copy beside its place nor its pictures. The
// copy of a report killed before goes at the next report; the user's own files beside it stay.
TEST(ReportGeneratorTest, TheProgramsEndDuringAReportLeavesNothingOfIt) {
    test::TempDir dir;
    const std::vector<std::string> users = {"r.docx.backup", "r.docx.lCLWvo", "r.docx.~cvp-abc.tmp"};
    for (const std::string& name : users) test::WriteFileText(dir / name, "the user's");
    std::string killed;
    const int fd = CreateMarkedTemporary(dir / "r.docx", killed);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::filesystem::last_write_time(killed, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    int tell[2], end[2];
    ASSERT_EQ(::pipe(tell), 0);
    ASSERT_EQ(::pipe(end), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tell[0]);
        ::close(end[1]);
        auto* images = new TStoppingImages(tell[1]);
        auto* progress = new TProgress;
        auto* exp = new TReportExport(dir / "r.docx", kTemplate, {std::make_shared<TTable>("Кабели", 2)}, Room(),
                                      images, *progress);
        std::thread([exp] { exp->Run(); }).detach();
        char go = 0;
        if (::read(end[0], &go, 1) != 1) std::_Exit(4);
        std::exit(0);  // as the program's main returns
    }
    ::close(tell[1]);
    ::close(end[0]);
    std::string folder;
    char c = 0;
    while (::read(tell[0], &c, 1) == 1 && c != '\n') folder += c;
    ::close(tell[0]);
    ASSERT_FALSE(folder.empty()) << "the report did not reach its pictures";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The child's main thread ends the process while the report waits.
    ASSERT_EQ(::write(end[1], "x", 1), 1);
    ::close(end[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    std::vector<std::string> left = Listing(dir.Path());
    std::vector<std::string> expected = users;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// A report killed while its pictures are made leaves their folder in the temporary folder and its
// copy beside the report; the next report removes both, and a copy made of the copy as well.
TEST(ReportGeneratorTest, WhatAKilledReportLeftGoesAtTheNextReport) {
    test::TempDir dir;
    int tell[2];
    ASSERT_EQ(::pipe(tell), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tell[0]);
        auto* images = new TStoppingImages(tell[1]);
        auto* progress = new TProgress;
        auto* exp = new TReportExport(dir / "r.docx", kTemplate, {std::make_shared<TTable>("Кабели", 2)}, Room(),
                                      images, *progress);
        exp->Run();
        std::_Exit(4);
    }
    ::close(tell[1]);
    std::string folder;
    char c = 0;
    while (::read(tell[0], &c, 1) == 1 && c != '\n') folder += c;
    ::close(tell[0]);
    ASSERT_FALSE(folder.empty()) << "the report did not reach its pictures";
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "a kill leaves the pictures' folder";
    std::vector<std::string> left = Listing(dir.Path());
    ASSERT_EQ(left.size(), 1u) << "the copy being filled";
    // the copy's own atomic write killed too
    std::string inner;
    const int fd = CreateMarkedTemporary(dir / left[0], inner);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::filesystem::path& p : {std::filesystem::path(folder), dir / left[0], std::filesystem::path(inner)})
        std::filesystem::last_write_time(p, old);

    TImages images;
    TProgress progress;
    TReportExport exp(dir / "r.docx", kTemplate, {std::make_shared<TTable>("Кабели", 2)}, Room(), &images, progress);
    EXPECT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"r.docx"});
}

// A report whose folder is missing or no folder is refused with that folder's name, not the template's.
TEST(ReportGeneratorTest, AMissingOutputFolderIsNamed) {
    test::TempDir dir;
    test::WriteFileText(dir / "file.txt", "text");
    struct Case {
        std::filesystem::path Output;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {dir / "нет папки" / "r.docx", "Папка отчета не найдена: " + (dir / "нет папки").string()},
        {dir / "file.txt" / "r.docx", "Путь к отчету не является папкой: " + (dir / "file.txt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Output.string());
        TProgress progress;
        TReportExport exp(c.Output, kTemplate, {}, Room(), nullptr, progress);
        EXPECT_EQ(exp.Run(), TReportOutcome::roFailed);
        EXPECT_EQ(exp.ErrorText(), "Невозможно создать файл отчета\r\n" + c.Output.string() + "\r\n" + c.Reason);
        EXPECT_EQ(exp.ErrorText().find(kTemplate.string()), std::string::npos) << "the template is not to blame";
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"file.txt"});
}

TEST(ReportGeneratorTest, CancellingLeavesNoFileAndAnOldReadOnlyFileIsReplaced) {
    for (int cancelAt : {2, 4, 7}) {  // after the plan, among the tables, before the save
        SCOPED_TRACE(cancelAt);
        test::TempDir dir;
        TImages images;
        TProgress progress;
        progress.CancelAfter = cancelAt;
        TReportExport exp(dir / "r.docx", kTemplate,
                          {std::make_shared<TTable>("Кабели", 2), std::make_shared<TTable>("Металл", 2)}, Room(),
                          &images, progress);
        EXPECT_EQ(exp.Run(), TReportOutcome::roCanceled);
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{}) << "a file or the copy was left";
        EXPECT_TRUE(progress.Stopped);
    }
    test::TempDir dir;
    test::WriteFileText(dir / "r.docx", "old report");
    ::chmod((dir / "r.docx").c_str(), 0444);
    TImages images;
    TProgress progress;
    TReportExport exp(dir / "r.docx", kTemplate, {}, Room(), &images, progress);
    ASSERT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();
    EXPECT_NE(test::ReadFileText(dir / "r.docx"), "old report");
    test::ConvertToPdf(dir / "r.docx", dir / "office");
}

// The report's text as LibreOffice exports it, after unzip and xmllint have read every part
// (LibreOffice's PDF would wrap long names in table cells).
std::string OutsideText(const std::filesystem::path& docx) {
    test::CheckXmlParts(docx, docx.parent_path() / (docx.stem().string() + "-parts"));
    return test::OfficeText(docx, docx.parent_path());
}

// Names from the information system may hold any character: the report keeps what XML 1.0 allows.
TEST(ReportGeneratorTest, ControlCharactersAndBadBytesStayOutOfTheXml) {
    TImages images;
    TProgress progress;
    TReportRoomInfo room = Room();
    room.ChapterApproved = false;  // the variant's name goes into the warning block
    room.VariantName = "Вариант\x07 7\x1b";
    room.Denomination =
        "Насосная\x0b№\x0c"
        "2";
    room.RoomNo = "А\x1f-101\xff";
    const std::vector<std::string> names = {"Труба\x07 А", "Клапан\x0bБ", "Бак\x0c\x1b\x1fВ", "Байт \xd0 и\xc3",
                                            "Кран\tГ"};
    std::filesystem::path out = test::ArtefactPath("reports/characters/report.docx");
    TReportExport exp(out, kTemplate, {std::make_shared<TTable>("Трубопроводы", names)}, room, &images, progress);
    ASSERT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();
    const std::string office = OutsideText(out);
    for (const char* expected :
         {"Труба А", "Клапан", "БакВ", "Байт \uFFFD и\uFFFD", "Вариант 7", "Насосная", "№2", "А-101\uFFFD"})
        EXPECT_NE(office.find(expected), std::string::npos) << expected << "\n" << office;
    // U+000B is the text model's line break: a w:br in the cell and in the field's result.
    const std::string text = StoryText(out);
    for (const char* expected : {"Клапан\vБ", "Насосная\v№2", "Кран\tГ"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// Texts of the model that look like the template's markers are printed as they stand: only the
// template's own text is taken for a marker.
TEST(ReportGeneratorTest, DataThatLooksLikeMarkersIsPrintedAsItStands) {
    const std::vector<std::string> pipes = {"##CHAPTER_END##ELEMENTS##", "##TABLE_BEGIN##Кабели##",
                                            "##TABLE_END##Кабели##", "##IMAGE_1.2##", "##CHAPTER_BEGIN##ELEMENTS##"};
    const std::vector<std::string> cables = {"##ERROR_TEXT##", "##TABLE_END##Трубопроводы##", "##CHAPTER_END##ROOM##"};
    TImages images;
    TProgress progress;
    TReportRoomInfo room = Room();
    room.Denomination = "##ERROR_TEXT##";
    room.RoomNo = "##IMAGE_1.1##";
    room.Elevation = "##TABLE_BEGIN##Воздуховоды##";
    std::filesystem::path out = test::ArtefactPath("reports/markers/report.docx");
    TReportExport exp(out, kTemplate,
                      {std::make_shared<TTable>("Трубопроводы", pipes), std::make_shared<TTable>("Кабели", cables)},
                      room, &images, progress);
    ASSERT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();
    EXPECT_TRUE(exp.Errors().IsOK());  // both tables found their blocks
    TDocxDocument doc;
    doc.LoadFile(out);
    EXPECT_EQ(doc.Xml().select_nodes("//w:tbl").size(), 2u);
    EXPECT_EQ(doc.Xml().select_nodes("//w:drawing").size(), 2u);
    // Every text of the data stands in the report; without them no "##" is left.
    std::vector<std::string> data = pipes;
    data.insert(data.end(), cables.begin(), cables.end());
    data.insert(data.end(), {*room.Denomination, *room.RoomNo, *room.Elevation});
    std::string text = StoryText(out);
    const std::string office = OutsideText(out);
    for (const std::string& d : data) {
        EXPECT_NE(office.find(d), std::string::npos) << d << "\n" << office;
        for (std::size_t at = text.find(d); at != std::string::npos; at = text.find(d)) text.erase(at, d.size());
    }
    EXPECT_EQ(text.find("##"), std::string::npos) << text;
}

// Templates made to hurt: nesting that would overflow the stack, a part of many megabytes or of
// millions of elements fail with the template's name and the reason.
TEST(ReportGeneratorTest, HostileTemplatesFailWithTheirReason) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        out.reserve(s.size() * static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string Name, Body, Said, Reason;  // the Russian words, then the document layer's own
    };
    const std::string deep = "в части документа слишком глубокая вложенность элементов";
    const std::vector<Case> cases = {
        {"15 000 nested tables",
         repeat("<w:tbl><w:tr><w:tc>", 15000) + "<w:p/>" + repeat("</w:tc></w:tr></w:tbl>", 15000), deep,
         "word/document.xml nests elements deeper than 256 levels"},
        {"50 000 nested content controls",
         repeat("<w:sdt><w:sdtContent>", 50000) + repeat("</w:sdtContent></w:sdt>", 50000), deep,
         "word/document.xml nests elements deeper than 256 levels"},
        {"a part of 33 MB", test::Para(std::string(33u << 20, 'a')), "часть документа слишком велика",
         "word/document.xml is larger than 32 MB"},
        {"two million paragraphs", repeat("<w:p/>", 2000001), "в части документа слишком много элементов",
         "word/document.xml holds more than 2000000 elements and attributes"},
        {"a broken tag", "<w:p><w:r><w:t>текст</w:r></w:p>", "разметка XML документа повреждена",
         "damaged XML in word/document.xml: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TempDir dir;
        test::TDocxFixture f;
        f.Body = test::Para("##ERROR_TEXT##") + c.Body;
        test::WriteFileText(dir / "t.docx", f.Bytes());
        TProgress progress;
        TReportExport exp(dir / "r.docx", dir / "t.docx", {}, Room(), nullptr, progress);
        EXPECT_EQ(exp.Run(), TReportOutcome::roFailed);
        const std::string start =
            "Ошибка открытия документа \"" + (dir / "t.docx").string() + "\": " + c.Said + " (" + c.Reason;
        EXPECT_EQ(exp.ErrorText().rfind(start, 0), 0u) << exp.ErrorText();
        EXPECT_EQ(exp.ErrorText().back(), ')') << exp.ErrorText();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "t.docx alone";
    }
}

TEST(ReportGeneratorTest, TemporaryPictureNamesKeepOnlyASafeStem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/u/.cache/{3F2504E0-4F89-11D3-9A0C-0305E82C3301}.qvmb",
         "plan-{3F2504E0-4F89-11D3-9A0C-0305E82C3301}.jpg"},
        {"C:\\cache\\a_b-1.qvmb", "plan-a_b-1.jpg"},
        {"/cache/../../etc/passwd", "plan-passwd.jpg"},
        {"/cache/x y;rm.qvmb", "plan.jpg"},
        {"/cache/.qvmb", "plan.jpg"},
        {"/cache/" + std::string(70, 'a') + ".qvmb", "plan.jpg"},
    };
    for (const auto& [source, name] : cases) EXPECT_EQ(ReportTempPictureName("plan", source), name) << source;
}

}  // namespace
}  // namespace cvp
