// Journal lists and the flow-fill summary.
#include "planner/model/CvP.APP.InfoList.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/model/CvP.APP.OIAE.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cvp {
namespace {

// Add hands back the stored column itself, so Columns(0) must return the same pointer. With one
// column, index 1 is the first past the end and -1 the first below the start. Both throw instead
// of returning null, and so does Items(0) while the list has no items.
TEST(InfoList, HeaderAndItemsRangeChecked) {
    TInfoList list;
    TInfoListColumn* column = list.Header().Add();
    column->Caption = "A";
    EXPECT_EQ(list.Header().Count(), 1);
    EXPECT_EQ(list.Header().Columns(0), column);
    EXPECT_THROW(list.Header().Columns(1), std::out_of_range);
    EXPECT_THROW(list.Header().Columns(-1), std::out_of_range);
    EXPECT_THROW(list.Items(0), std::out_of_range);
    list.Add(std::make_unique<TInfoListItem>());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_NE(list.Items(0), nullptr);
}

// A write at index 5 of a fresh item fills 0 to 4 with empty texts. Reading index 6 gives an empty
// text and does not throw, unlike Items on a list. The later write at index 1 lands in a padded
// slot and must leave index 5 alone.
TEST(InfoList, WritingATextBeyondTheEndPadsWithEmptyTexts) {
    TInfoListItem item;
    item.SetTexts(5, "five");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(item.Texts(i), "") << i;
    EXPECT_EQ(item.Texts(5), "five");
    EXPECT_EQ(item.Texts(6), "");
    item.SetTexts(1, "one");
    EXPECT_EQ(item.Texts(1), "one");
    EXPECT_EQ(item.Texts(5), "five");
}

// GetList makes a list on the first request for its class and returns that same list afterwards,
// whether the class comes as an argument or as the template parameter. The two dynamic casts check
// that the list made has the requested class, not just the base. Lists() gives them in the order
// of first request.
TEST(InfoLists, OneListPerClass) {
    TInfoLists lists;
    EXPECT_TRUE(lists.Lists().empty());
    TInfoList* nonDistributed = lists.GetList(TInfoListClass::Of<TNonDistributedObjects>());
    TInfoList* dataErrors = lists.GetList(TInfoListClass::Of<TDataErrorObjects>());
    EXPECT_NE(nonDistributed, dataErrors);
    EXPECT_EQ(lists.GetList(TInfoListClass::Of<TNonDistributedObjects>()), nonDistributed);
    EXPECT_EQ(lists.GetList<TDataErrorObjects>(), dataErrors);
    EXPECT_NE(dynamic_cast<TNonDistributedObjects*>(nonDistributed), nullptr);
    EXPECT_NE(dynamic_cast<TDataErrorObjects*>(dataErrors), nullptr);
    EXPECT_EQ(lists.Lists(), (std::vector<TInfoList*>{nonDistributed, dataErrors}));
}

TEST(FlowFillJournals, JournalHeaderAndRows) {
    TDataErrorObjects list;
    ASSERT_EQ(list.Header().Count(), 3);
    EXPECT_EQ(list.Header().Columns(0)->Caption, "Объект");
    EXPECT_EQ(list.Header().Columns(1)->Caption, "Проблема");
    EXPECT_EQ(list.Header().Columns(2)->Caption, "Действие");
    EXPECT_EQ(list.Header().Columns(0)->DataType, TInfoColumnDataType::icdtText);
    EXPECT_EQ(list.Header().Columns(1)->DataType, TInfoColumnDataType::icdtText);
    EXPECT_EQ(list.Header().Columns(2)->DataType, TInfoColumnDataType::icdtHyperlink);

    // Without an object, the name and link texts stay empty, and only column 1 carries the problem
    // text. These checks come before the Add because the move leaves the local pointer null.
    auto item = std::make_unique<TDataErrorItem>(nullptr, "Нет массы");
    EXPECT_EQ(item->Problem(), "Нет массы");
    EXPECT_EQ(item->Texts(1), "Нет массы");
    EXPECT_EQ(item->Texts(0), "");
    EXPECT_EQ(item->Texts(2), "");
    list.Add(std::move(item));
    EXPECT_EQ(list.Count(), 1);
}

TEST(FlowFillJournals, OutcomesKeptApart) {
    TFlowfillSummary summary;
    // These made-up addresses serve only as distinct values to compare and point to no real
    // object. The test therefore holds only while Add and GetSummary store the pointers without
    // dereferencing them.
    auto* a = reinterpret_cast<TQsObject*>(0x10);
    auto* b = reinterpret_cast<TQsObject*>(0x20);
    summary.Add(a, TFlowfillSummaryType::fstDistributed);
    summary.Add(b, TFlowfillSummaryType::fstDataError);
    // The same object under a second outcome is kept in both: b appears in the data errors and in
    // the non-distributed ones, and neither entry replaces the other.
    summary.Add(b, TFlowfillSummaryType::fstNonDistributed);
    EXPECT_EQ(summary.GetSummary(TFlowfillSummaryType::fstDistributed), std::vector<TQsObject*>{a});
    EXPECT_EQ(summary.GetSummary(TFlowfillSummaryType::fstDataError), std::vector<TQsObject*>{b});
    EXPECT_EQ(summary.GetSummary(TFlowfillSummaryType::fstNonDistributed), std::vector<TQsObject*>{b});
    EXPECT_TRUE(summary.GetSummary(TFlowfillSummaryType::fstMultiFlow).empty());
    EXPECT_TRUE(summary.Lists().Lists().empty()) << "journal lists come only with their first item";
}

// The comparison is on the exact text, so key order and the absence of spaces count. The first
// argument becomes the filter value of type 4, the second that of type 5, and the third the
// attribute of the condition.
TEST(FacilitySnapshot, BuildingsSearchText) {
    EXPECT_EQ(ProjectBuildingsSearchText("p", "c", "a"),
              "{\"Mode\":0,\"Filters\":[{\"Type\":4,\"Value\":\"p\"},{\"Type\":5,\"Value\":\"c\"}],"
              "\"Conditions\":[{\"Type\":1,\"Direction\":1,\"Operator\":8,\"Logic\":0,\"Attribute\":\"a\"}]}");
}

}  // namespace
}  // namespace cvp
