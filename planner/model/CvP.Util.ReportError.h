#pragma once
// The problems met while a technological passport's report is produced from its template:
// chapters the template has no place for, chapters whose tables or images could not be placed,
// exported chapters that are not approved; and the text that stands for them in the document.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

enum class TReportErrorDataType { redtTable, redtImage };

class TReportErrorTableLine {
public:
    std::string BuildingName;
    std::string FloorName;
    std::string RoomName;
    std::string Title;
    TReportErrorDataType DataType = TReportErrorDataType::redtTable;
    std::string Reason;  // why the table or the image was not placed
};

// Chapter names, each at most once.
class TReportErrorChapterList : public std::vector<std::string> {
public:
    // Ascending natural order.
    void Sort();
};

class TReportErrorNotApprovedLine {
public:
    std::string BuildingName;
    std::string FloorName;
    std::string RoomName;
    std::string TKVariant;
    std::string ChapterName;
    std::string VariantName;
};

class TReportErrorNotApprovedLineList : public std::vector<std::unique_ptr<TReportErrorNotApprovedLine>> {
public:
    // By building name, ascending natural order.
    void SortByBuildingName();
};

// Chapter name → the tables and images of that chapter that could not be placed.
using TReportErrorTableDictionary = std::map<std::string, std::vector<std::unique_ptr<TReportErrorTableLine>>>;

class TReportError {
public:
    // Appends the name unless the same text (letter case counts) is already there.
    void AddChapter(const std::string& ChapterName);
    void AddTable(const std::string& Chapter, const std::string& BuildingName, const std::string& FloorName,
                  const std::string& RoomName, const std::string& Title, TReportErrorDataType DataType,
                  const std::string& Reason = {});
    void AddNotApproved(const std::string& BuildingName, const std::string& FloorName, const std::string& RoomName,
                        const std::string& TKVariant, const std::string& ChapterName, const std::string& VariantName);
    // True when nothing was recorded.
    bool IsOK() const;
    // The text put into the document in place of the template's error marker; sorts the chapter
    // and not-approved lists in place.
    std::string GetErrorListAsText();

    const TReportErrorChapterList& ChapterList() const { return FChapterList; }
    const TReportErrorNotApprovedLineList& NotApprovedList() const { return FNotApprovedList; }
    const TReportErrorTableDictionary& TableList() const { return FTableList; }

private:
    TReportErrorChapterList FChapterList;
    TReportErrorNotApprovedLineList FNotApprovedList;
    TReportErrorTableDictionary FTableList;
};

}  // namespace cvp
