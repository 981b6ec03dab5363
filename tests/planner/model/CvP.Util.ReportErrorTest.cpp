// The report-error collector and the text that stands for it in the document.
#include "planner/model/CvP.Util.ReportError.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

// The expected texts below all start with this heading. It ends with a blank line, so the first
// section follows it directly.
const std::string kHeading =
    "Шаблон этого варианта технологического паспорта содержит ошибки.\n"
    "В результате этот документ содержит неполные данные и не может рассматриваться как "
    "часть готового проекта вывода из эксплуатации.\n\n";

// The text is not empty even when nothing was recorded, so IsOK is what tells whether there are
// errors, not the length of the text.
TEST(ReportError, NothingRecorded) {
    TReportError errors;
    EXPECT_TRUE(errors.IsOK());
    EXPECT_EQ(errors.GetErrorListAsText(), kHeading);
}

// Four additions leave three chapters, since only the exact repeat is dropped. Natural order
// compares the numbers by value, so 2 comes before 10, where a plain character comparison would
// put 10 first.
TEST(ReportError, ChaptersOnceInNaturalOrder) {
    TReportError errors;
    errors.AddChapter("Раздел 10");
    errors.AddChapter("Раздел 2");
    errors.AddChapter("Раздел 10");
    errors.AddChapter("раздел 2");  // another text: letter case counts
    EXPECT_FALSE(errors.IsOK());
    std::string text = errors.GetErrorListAsText();
    EXPECT_EQ(text, kHeading +
                        "Из-за отсутствия разметки в шаблоне, следующие разделы не были выгружены:"
                        "\n\tРаздел 2\n\tраздел 2\n\tРаздел 10\n\n");
    ASSERT_EQ(errors.ChapterList().size(), 3u);
    EXPECT_EQ(errors.ChapterList().back(), "Раздел 10") << "the stored list is sorted";
}

// The sections come in a fixed order: chapters left out, chapters not approved, chapters exported
// in part. The buildings are added as 2, 10, 1 and the chapters come out as А, Б, В. A plain
// character order of the buildings (1, 10, 2) would give А, В, Б instead.
TEST(ReportError, AllThreeSections) {
    TReportError errors;
    errors.AddNotApproved("Здание 2", "", "", "ТК", "Глава Б", "Вариант 1");
    errors.AddNotApproved("Здание 10", "", "", "ТК", "Глава В", "Вариант 2");
    errors.AddNotApproved("Здание 1", "", "", "ТК", "Глава А", "Вариант 3");
    errors.AddTable("Глава 10", "Здание", "Отм. 0", "Пом. 1", "Таблица", TReportErrorDataType::redtTable);
    errors.AddTable("Глава 2", "Здание", "Отм. 0", "Пом. 1", "Рисунок", TReportErrorDataType::redtImage);
    errors.AddTable("Глава 2", "Здание", "Отм. 0", "Пом. 2", "Таблица", TReportErrorDataType::redtTable);
    errors.AddChapter("Глава 1");
    // Table errors are grouped by chapter: both entries of chapter 2 are kept here, yet the text
    // names that chapter once.
    EXPECT_EQ(errors.TableList().at("Глава 2").size(), 2u);
    EXPECT_EQ(errors.GetErrorListAsText(),
              kHeading +
                  "Из-за отсутствия разметки в шаблоне, следующие разделы не были выгружены:\n\tГлава 1\n\n"
                  "Следующие выгруженные разделы не утверждены:"
                  "\n\tГлава А (Вариант 3)\n\tГлава Б (Вариант 1)\n\tГлава В (Вариант 2)\n\n"
                  "Из-за отсутствия разметки в шаблоне, следующие разделы выгружены не полностью:"
                  "\n\tГлава 2\n\tГлава 10");
}

// One table entry is enough to clear IsOK, with no chapter recorded as left out and with its place
// and table names empty.
TEST(ReportError, TablesAloneMakeItNotOK) {
    TReportError errors;
    errors.AddTable("Глава", "", "", "", "", TReportErrorDataType::redtImage);
    EXPECT_FALSE(errors.IsOK());
}

}  // namespace
}  // namespace cvp
