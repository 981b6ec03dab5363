/*
 * Collects the problems of a report in three separate lists and turns them into one Russian text.
 * The `Add` methods only record; ordering is left to `GetErrorListAsText`, which sorts just before
 * it writes. `IsOK` looks at the same three containers, so one entry in any of them makes the
 * report faulty.
 */
#include "planner/model/CvP.Util.ReportError.h"

#include "planner/kit/CvP.Util.Common.h"

#include <algorithm>

namespace cvp {

// Natural order compares digit runs as numbers, so "Раздел 2" comes before "Раздел 10". The `< 0`
// gives `std::sort` the strict ordering it requires.
void TReportErrorChapterList::Sort() {
    std::sort(begin(), end(),
              [](const std::string& a, const std::string& b) { return CompareNatural(a, b, true) < 0; });
}

void TReportErrorNotApprovedLineList::SortByBuildingName() {
    // `std::sort` is not stable, so lines of the same building may change their relative order.
    std::sort(begin(), end(),
              [](const auto& a, const auto& b) { return CompareNatural(a->BuildingName, b->BuildingName, true) < 0; });
}

void TReportError::AddChapter(const std::string& ChapterName) {
    if (std::find(FChapterList.begin(), FChapterList.end(), ChapterName) == FChapterList.end())
        FChapterList.push_back(ChapterName);
}

void TReportError::AddTable(const std::string& Chapter, const std::string& BuildingName, const std::string& FloorName,
                            const std::string& RoomName, const std::string& Title, TReportErrorDataType DataType,
                            const std::string& Reason) {
    auto line = std::make_unique<TReportErrorTableLine>();
    line->BuildingName = BuildingName;
    line->FloorName = FloorName;
    line->RoomName = RoomName;
    line->Title = Title;
    line->DataType = DataType;
    line->Reason = Reason;
    // `operator[]` creates the chapter's entry with its first line, so no chapter is stored with
    // an empty list. `IsOK` relies on this when it tests only the map.
    FTableList[Chapter].push_back(std::move(line));
}

// Unlike chapter names, these lines are not checked for duplicates: the same call made twice gives
// two lines.
void TReportError::AddNotApproved(const std::string& BuildingName, const std::string& FloorName,
                                  const std::string& RoomName, const std::string& TKVariant,
                                  const std::string& ChapterName, const std::string& VariantName) {
    auto line = std::make_unique<TReportErrorNotApprovedLine>();
    line->BuildingName = BuildingName;
    line->FloorName = FloorName;
    line->RoomName = RoomName;
    line->TKVariant = TKVariant;
    line->ChapterName = ChapterName;
    line->VariantName = VariantName;
    FNotApprovedList.push_back(std::move(line));
}

bool TReportError::IsOK() const { return FChapterList.empty() && FNotApprovedList.empty() && FTableList.empty(); }

// The opening sentences are written even when nothing was recorded, so `IsOK` is what tells
// whether the text applies. Each section follows only if its list has entries.
std::string TReportError::GetErrorListAsText() {
    std::string text =
        "Шаблон этого варианта технологического паспорта содержит ошибки.\n"
        "В результате этот документ содержит неполные данные и не может рассматриваться как "
        "часть готового проекта вывода из эксплуатации.\n\n";
    if (!FChapterList.empty()) {
        text += "Из-за отсутствия разметки в шаблоне, следующие разделы не были выгружены:";
        FChapterList.Sort();
        for (const std::string& name : FChapterList) text += "\n\t" + name;
        text += "\n\n";
    }
    if (!FNotApprovedList.empty()) {
        text += "Следующие выгруженные разделы не утверждены:";
        FNotApprovedList.SortByBuildingName();
        // Only the chapter and variant names are printed; the building name just determines the
        // order.
        for (const auto& line : FNotApprovedList) text += "\n\t" + line->ChapterName + " (" + line->VariantName + ")";
        text += "\n\n";
    }
    if (!FTableList.empty()) {
        text += "Из-за отсутствия разметки в шаблоне, следующие разделы выгружены не полностью:";
        // The map orders its keys character by character, which puts "10" before "2", so the names
        // are copied out and sorted naturally. Each chapter appears once, however many tables or
        // images it has, and their titles and reasons are not printed.
        std::vector<std::string> chapters;
        for (const auto& entry : FTableList) chapters.push_back(entry.first);
        std::sort(chapters.begin(), chapters.end(),
                  [](const std::string& a, const std::string& b) { return CompareNatural(a, b, true) < 0; });
        for (const std::string& name : chapters) text += "\n\t" + name;
    }
    return text;
}

}  // namespace cvp
