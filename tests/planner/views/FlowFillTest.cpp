// The flow fill against the stand-in's demo room 001: which waste flow each element gets, what
// the journal records, the progress protocol, cancellation, and a TK variant without a room.
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsApi.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/FlowTable.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.APP.TKFlow.h"
#include "planner/views/CvP.APP.WasteFlow.h"
#include "planner/views/CvP.App.FlowFill.h"
#include "workspace/uCustomRoom.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

struct ElementCase {
    const char* Element;   // the element's name in room 001
    const char* Activity;  // empty: no specific activity
    const char* Category;  // object constant, or empty
    const char* Material;  // object constant, or empty (the link cleared)
    const char* Morphology;
};

class FlowFillTest : public OstrandTest {
protected:
    void SetUp() override {
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        TQsObject* solution =
            TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        ASSERT_NE(solution, nullptr);
        fRoom = std::make_unique<TCvPRoomWork>(nullptr, solution);
        TTKFlowProperties properties;
        properties.Name = "Потоки РАО: автозаполнение";
        fFlow = fRoom->NewTKFlow(properties);
        ASSERT_NE(fFlow, nullptr);
        // The TK variant holds the waste flows itself: all four of the demo's.
        TQsObject* obj = fFlow->Obj();
        obj->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), obj);
        for (const char* flow : {"wfMetalVLLW", "wfCablesLLW", "wfOtherVLLW", "wfMetalLLW"}) {
            TQsObjCollectionObjects* items = obj->GetObjectsCollection(ModelAttGuid("wasteFlowCollection"));
            items->newItem()->SetQsObjectLink(ModelAttGuid("wasteStream"), ModelObject(flow));
            ASSERT_NE(items->CreateNewItem(), nullptr);
        }
    }
    void TearDown() override {
        fRoom.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }

    TQsObject* Element(const std::string& name) {
        for (TQsObject* child : ModelObject("room101_001")->childrens())
            if (child->name() == name) return child;
        ADD_FAILURE() << name;
        return nullptr;
    }
    static TQsObject* Optional(const char* constName) { return *constName ? ModelObject(constName) : nullptr; }
    void Prepare(const ElementCase& c) {
        TQsObject* e = Element(c.Element);
        ASSERT_NE(e, nullptr);
        e->SetValue(ModelAttGuid("calculatedSpecificActivity"),
                    *c.Activity ? TQsVariant(std::stod(c.Activity)) : TQsVariant());
        e->SetQsObjectLink(ModelAttGuid("estimatedPrimaryWasteCategory"), Optional(c.Category));
        e->SetQsObjectLink(ModelAttGuid("anMaterial"), Optional(c.Material));
        e->SetQsObjectLink(ModelAttGuid("morphologyWaste"), Optional(c.Morphology));
    }

    struct Placed {
        std::string WasteFlow;  // the name, empty for none
        bool Unmounted = false;
    };
    // Where the server's rows put each element, read by a fresh TK variant over the same object.
    std::map<std::string, Placed> Placement() {
        TCvPTKFlowWork fresh(fRoom.get(), fFlow->Obj());
        std::map<std::string, Placed> placed;
        fresh.Tables().EnumRows([&](TFlowTable*, TFlowRow* row) {
            placed[row->Obj()->name()] = {row->WasteFlow() ? row->WasteFlow()->name() : "", row->Unmounted()};
            return true;
        });
        return placed;
    }
    static std::vector<std::string> Names(const std::vector<TQsObject*>& objects) {
        std::vector<std::string> names;
        for (TQsObject* o : objects) names.push_back(o->name());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The TK variant's rows as the server holds them, in its order, each with the GUIDs of its
    // elements in their order: read past the client's objects.
    static std::vector<std::vector<std::string>> RowsOnServer(const std::string& flow) {
        std::optional<TQsJson> page =
            ApiGetCollection(QsApiTail::CollectionPage(flow, ModelAttGuid("assignOIAEElementsToWasteStream"), 0, 1000));
        EXPECT_TRUE(page && page->contains("Result"));
        std::vector<std::vector<std::string>> rows;
        if (!page || !page->contains("Result")) return rows;
        const std::string elements = Lowered(ModelAttGuid("elementsOrFragmentsOIAE"));
        for (const TQsJson& entry : (*page)["Result"]) {
            rows.emplace_back();
            const TQsJson& atts = entry["Object"]["Attributes"];
            for (auto it = atts.begin(); it != atts.end(); ++it)
                if (Lowered(it.key()) == elements)
                    for (const TQsJson& item : (*it)["Value"]) rows.back().push_back(Lowered(item["Id"]));
        }
        return rows;
    }
    // The ids of the TK variant's rows as the server holds them, in its order.
    static std::vector<std::string> RowIdsOnServer(const std::string& flow) {
        std::optional<TQsJson> page =
            ApiGetCollection(QsApiTail::CollectionPage(flow, ModelAttGuid("assignOIAEElementsToWasteStream"), 0, 1000));
        std::vector<std::string> ids;
        if (!page || !page->contains("Result")) return ids;
        for (const TQsJson& entry : (*page)["Result"]) ids.push_back(Lowered(entry["Object"].value("Id", "")));
        return ids;
    }
    static std::string Lowered(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }
    // The leaves under an object, depth first in the order of its children: the walk's order.
    static void Leaves(TQsObject* parent, std::vector<std::string>& into) {
        for (TQsObject* child : parent->childrens()) {
            if (child->childrens().empty())
                into.push_back(Lowered(child->guidText()));
            else
                Leaves(child, into);
        }
    }
    static std::size_t Reached(const TFlowfillSummary& summary) {
        std::size_t count = 0;
        for (auto type : {TFlowfillSummaryType::fstDistributed, TFlowfillSummaryType::fstNonDistributed,
                          TFlowfillSummaryType::fstDataError})
            count += summary.GetSummary(type).size();
        return count;
    }

    std::unique_ptr<TCvPRoomWork> fRoom;
    TCvPTKFlow* fFlow = nullptr;
};

TEST_F(FlowFillTest, EachElementGetsTheFirstFlowOfItsCategoryAndMorphology) {
    const std::pair<ElementCase, const char*> cases[] = {
        // the morphology of the material, from the handbook; only the third flow has the category
        {{"Трубопровод ТК-01 Ду100", "10", "catVLLW", "matSteel", ""}, "Металл ОНАО"},
        // cables come first by name, but their criteria want another morphology
        {{"Трубопровод ТК-02 Ду80", "5", "catLLW", "", "morphMetal"}, "Металл НАО"},
        {{"Кабель силовой КС-11", "3", "catLLW", "matCopper", ""}, "Кабели НАО"},
        // neither morphology nor material: only a criterion without morphology accepts it
        {{"Задвижка ТК-01-З1 Ду100", "1", "catVLLW", "", ""}, "Прочие ОНАО"},
        // no flow holds the category
        {{"Насос ГЦН-1", "2", "catILW", "matSteel", ""}, ""},
    };
    for (const auto& [element, flow] : cases) Prepare(element);

    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    fFlow->Autofill(properties, nullptr, &summary);

    std::map<std::string, Placed> placed = Placement();
    for (const auto& [element, flow] : cases) {
        SCOPED_TRACE(element.Element);
        ASSERT_TRUE(placed.count(element.Element));
        EXPECT_EQ(placed[element.Element].WasteFlow, flow);
        EXPECT_FALSE(placed[element.Element].Unmounted);
    }
    EXPECT_EQ(Names(summary.GetSummary(TFlowfillSummaryType::fstDistributed)),
              (std::vector<std::string>{"Задвижка ТК-01-З1 Ду100", "Кабель силовой КС-11", "Трубопровод ТК-01 Ду100",
                                        "Трубопровод ТК-02 Ду80"}));
    EXPECT_EQ(Names(summary.GetSummary(TFlowfillSummaryType::fstNonDistributed)),
              std::vector<std::string>{"Насос ГЦН-1"});
    auto* nonDistributed = summary.Lists().GetList<TNonDistributedObjects>();
    ASSERT_EQ(nonDistributed->Count(), 1);
    EXPECT_EQ(nonDistributed->Items(0)->Texts(1), "Нет потоков, подходящих по категории и морфологии");
    EXPECT_TRUE(
        IsModelObject(fFlow->Obj()->GetQsObjectLink(ModelAttGuid("alorithmWasteStreamAllocation")), "wfAlgorithmA"));

    // A second run replaces the first assignment instead of adding to it.
    TFlowfillSummary again;
    fFlow->Autofill(properties, nullptr, &again);
    EXPECT_EQ(Placement().size(), placed.size());
    EXPECT_EQ(again.GetSummary(TFlowfillSummaryType::fstDistributed).size(), 4u);
}

TEST_F(FlowFillTest, AFlowListEntryThatLinksACategoryFitsNoElementAndTheFillGoesOn) {
    // As the demo's own TK variant has it: an entry of the flow list links a category.
    TQsObject* obj = fFlow->Obj();
    TQsObjCollectionObjects* items = obj->GetObjectsCollection(ModelAttGuid("wasteFlowCollection"));
    items->newItem()->SetQsObjectLink(ModelAttGuid("wasteStream"), ModelObject("catVLLW"));
    ASSERT_NE(items->CreateNewItem(), nullptr);
    TCvPTKFlow reread(fRoom.get(), obj);
    ASSERT_NE(reread.WasteFlows().ByGuid(ModelObject("catVLLW")->guidText()), nullptr);
    EXPECT_TRUE(reread.WasteFlows().ByGuid(ModelObject("catVLLW")->guidText())->RadiationA().Empty());

    Prepare({"Трубопровод ТК-01 Ду100", "10", "catVLLW", "matSteel", ""});
    Prepare({"Кабель силовой КС-11", "3", "catLLW", "matCopper", ""});
    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    ASSERT_NO_THROW(fFlow->Autofill(properties, nullptr, &summary));
    std::map<std::string, Placed> placed = Placement();
    EXPECT_EQ(placed["Трубопровод ТК-01 Ду100"].WasteFlow, "Металл ОНАО");
    EXPECT_EQ(placed["Кабель силовой КС-11"].WasteFlow, "Кабели НАО");
    for (const auto& [element, where] : placed) EXPECT_NE(where.WasteFlow, ModelObject("catVLLW")->name()) << element;
}

TEST_F(FlowFillTest, TheDemoRoomsOwnDataFillsItsElementsIntoTheBaseVariantsFlows) {
    // As a user's new TK variant: the flows of the demo's base solution variant, the elements'
    // activity and category as the demo gives them.
    fFlow->Obj()->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), ModelObject("wsVariantBase"));
    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    fFlow->Autofill(properties, nullptr, &summary);

    EXPECT_TRUE(summary.GetSummary(TFlowfillSummaryType::fstDataError).empty());
    EXPECT_TRUE(summary.GetSummary(TFlowfillSummaryType::fstNonDistributed).empty());
    std::map<std::string, Placed> placed = Placement();
    const std::pair<const char*, const char*> expected[] = {{"Трубопровод ТК-01 Ду100", "Металл НАО"},
                                                            {"Трубопровод ТК-02 Ду80", "Металл НАО"},
                                                            {"Задвижка ТК-01-З1 Ду100", "Металл ОНАО"},
                                                            {"Насос ГЦН-1", "Металл ОНАО"},
                                                            {"Кабель силовой КС-11", "Прочие ОНАО"}};
    for (const auto& [element, flow] : expected) {
        SCOPED_TRACE(element);
        ASSERT_TRUE(placed.count(element));
        EXPECT_EQ(placed[element].WasteFlow, flow);
    }
    EXPECT_EQ(summary.GetSummary(TFlowfillSummaryType::fstDistributed).size(), std::size(expected));
}

TEST_F(FlowFillTest, DismantledSkippedMissingDataJournaledSystemsUnmounted) {
    Prepare({"Трубопровод ТК-01 Ду100", "10", "catVLLW", "matSteel", ""});
    Prepare({"Трубопровод ТК-02 Ду80", "10", "", "matSteel", ""});
    Prepare({"Кабель силовой КС-11", "3", "catLLW", "matCopper", ""});
    Prepare({"Задвижка ТК-01-З1 Ду100", "", "catVLLW", "matSteel", ""});
    Element("Насос ГЦН-1")->SetQsObjectLink(ModelAttGuid("Unmounted"), ModelObject("oiaeYes"));

    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    properties.Mode = ffmRadiation;
    properties.Unmount.EngineeringSystems = {nullptr, ModelObject("sysPower")};  // "<Пусто>" and one system
    std::vector<int32_t> percents;
    std::vector<TQsObject*> objects;
    std::vector<std::string> steps;  // "walk" or "row", in the order reported
    fFlow->Autofill(
        properties,
        [&](void*, TCvPProgress& p) {
            TQsObject* obj = p.Obj ? p.Obj->Obj() : nullptr;
            const bool row = obj && IsModelClass(obj, "streamObjectsSet");
            steps.push_back(row ? "row" : "walk");
            if (row) return;  // a row written: the walk's figure stays
            percents.push_back(p.Progress);
            objects.push_back(obj);
        },
        &summary);
    // The rows are written after the walk, each reported, before the final report.
    const std::size_t rowsWritten = RowsOnServer(fFlow->Obj()->guidText()).size();
    ASSERT_GT(rowsWritten, 0u);
    EXPECT_EQ(static_cast<std::size_t>(std::count(steps.begin(), steps.end(), "row")), rowsWritten);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.back(), "walk");
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end() - 1, [](const std::string& a, const std::string& b) {
        return a == "walk" && b == "row";
    })) << testing::PrintToString(steps);

    std::map<std::string, Placed> placed = Placement();
    EXPECT_FALSE(placed.count("Насос ГЦН-1")) << "dismantled: not distributed";
    ASSERT_TRUE(placed.count("Кабель силовой КС-11"));
    EXPECT_TRUE(placed["Кабель силовой КС-11"].Unmounted) << "its system stays";
    EXPECT_EQ(placed["Кабель силовой КС-11"].WasteFlow, "Кабели НАО") << "and its flow is still found";
    EXPECT_EQ(placed["Задвижка ТК-01-З1 Ду100"].WasteFlow, "");
    EXPECT_EQ(placed["Трубопровод ТК-02 Ду80"].WasteFlow, "") << "no category: a plain object cannot compute one";

    EXPECT_EQ(Names(summary.GetSummary(TFlowfillSummaryType::fstDataError)),
              std::vector<std::string>{"Задвижка ТК-01-З1 Ду100"});
    EXPECT_EQ(Names(summary.GetSummary(TFlowfillSummaryType::fstNonDistributed)),
              std::vector<std::string>{"Трубопровод ТК-02 Ду80"});
    // Each journal list holds the objects of its outcome alone, so the journal's counts and its
    // sections agree: the element without activity is listed under the data errors only.
    auto* dataErrors = summary.Lists().GetList<TDataErrorObjects>();
    ASSERT_EQ(dataErrors->Count(), 1);
    EXPECT_EQ(dataErrors->Items(0)->Texts(0), "Задвижка ТК-01-З1 Ду100");
    EXPECT_EQ(dataErrors->Items(0)->Texts(1), "Отсутствует \"Расчетная удельная активность\"");
    auto* nonDistributed = summary.Lists().GetList<TNonDistributedObjects>();
    ASSERT_EQ(nonDistributed->Count(), 1);
    EXPECT_EQ(nonDistributed->Items(0)->Texts(0), "Трубопровод ТК-02 Ду80");

    TQsObjCollectionLinks* systems = fFlow->Obj()->GetLinksCollection(ModelAttGuid("unmountSystems"));
    ASSERT_EQ(systems->count(), 1);
    EXPECT_TRUE(IsModelObject(systems->list()[0], "sysPower"));
    EXPECT_TRUE(
        IsModelObject(fFlow->Obj()->GetQsObjectLink(ModelAttGuid("alorithmWasteStreamAllocation")), "wfAlgorithmB"));

    // Step i of n reports round(100 i / n), n being the server's count plus one; the final report
    // counts one step beyond n. Whatever the server counted, one n must explain every figure.
    ASSERT_EQ(percents.size(), 7u) << "the TK variant, five leaves, the end";
    EXPECT_EQ(objects.front(), fFlow->Obj());
    EXPECT_EQ(objects.back(), nullptr);
    auto explains = [&](int n) {
        for (size_t i = 0; i + 1 < percents.size(); ++i)
            if (percents[i] != (200 * static_cast<int>(i + 1) + n) / (2 * n)) return false;
        return percents.back() == (200 * (n + 1) + n) / (2 * n);
    };
    int n = 1;
    while (n < 1000 && !explains(n)) ++n;
    EXPECT_LT(n, 1000) << testing::PrintToString(percents);
    EXPECT_GT(percents.back(), 100);
}

// A fill stopped anywhere (at its first step, in the walk, between two rows it writes) leaves the
// TK variant as it was: the same row objects holding the same elements with their comments, the
// systems left in place; the journal counts nothing and says that the fill stopped and what it left.
TEST_F(FlowFillTest, AStoppedFillLeavesTheVariantAsItWasAndItsJournalSaysSo) {
    fFlow->Obj()->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), ModelObject("wsVariantBase"));
    TCvPTKFlowFillProperties properties;
    fFlow->Autofill(properties, nullptr, nullptr);
    const std::string flow = fFlow->Obj()->guidText();
    const std::vector<std::vector<std::string>> rows = RowsOnServer(flow);
    const std::vector<std::string> ids = RowIdsOnServer(flow);
    ASSERT_GE(ids.size(), 3u) << "rows to stop between";
    // The comment the row shows (its first element's, the demo's rows having none of their own).
    ASSERT_FALSE(rows.front().empty());
    TQsObject* commented = Ostrand().QsGetQsObject(rows.front().front());
    ASSERT_NE(commented, nullptr);
    ASSERT_TRUE(HasCommentAttribute(commented));
    SetObjectComment(commented, "Keep the welds");

    struct {
        const char* Step;  // "walk" or "row"
        int At;            // the report of that step that stops the fill
    } const cases[] = {{"walk", 1}, {"walk", 3}, {"row", 1}, {"row", 2}};
    properties.Unmount.EngineeringSystems = {ModelObject("sysTQ")};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Step) + " " + std::to_string(c.At));
        std::map<std::string, int> seen;
        int reports = 0;
        TFlowfillSummary summary;
        fFlow->Autofill(
            properties,
            [&](void*, TCvPProgress& p) {
                ++reports;
                TQsObject* obj = p.Obj ? p.Obj->Obj() : nullptr;
                const std::string step = obj && IsModelClass(obj, "streamObjectsSet") ? "row" : "walk";
                if (step == c.Step && ++seen[step] == c.At) p.Cancel = true;
            },
            &summary);
        EXPECT_EQ(seen[c.Step], c.At) << "no report after the stop";
        EXPECT_EQ(RowIdsOnServer(flow), ids) << "the variant's rows changed";
        EXPECT_EQ(RowsOnServer(flow), rows) << "the rows' elements changed";
        EXPECT_EQ(ObjectComment(Ostrand().QsGetQsObject(rows.front().front())), "Keep the welds");
        EXPECT_EQ(fFlow->Obj()->GetLinksCollection(ModelAttGuid("unmountSystems"))->count(), 0);
        EXPECT_EQ(Reached(summary), 0u) << "the journal counts what the variant did not get";
        EXPECT_NE(summary.StopNote().find("остановлено"), std::string::npos) << summary.StopNote();
        EXPECT_NE(summary.StopNote().find("строк таблиц " + std::to_string(ids.size())), std::string::npos)
            << summary.StopNote();
        EXPECT_EQ(Placement().size(), [&] {
            std::size_t n = 0;
            for (const auto& row : rows) n += row.size();
            return n;
        }()) << "the tables read again show the variant's rows";
    }

    // Not stopped, the fill replaces the rows and records the systems left in place.
    TFlowfillSummary summary;
    fFlow->Autofill(properties, nullptr, &summary);
    EXPECT_TRUE(summary.StopNote().empty());
    const std::vector<std::string> now = RowIdsOnServer(flow);
    ASSERT_FALSE(now.empty());
    for (const std::string& id : now)
        EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end()) << "a previous row stayed beside the new ones";
    EXPECT_EQ(fFlow->Obj()->GetLinksCollection(ModelAttGuid("unmountSystems"))->count(), 1);
}

TEST_F(FlowFillTest, TKVariantOutsideARoomWritesNothing) {
    TQsObject* stray = MakeModelObject("Без помещения", "sectionTKWasteStreamPVariant", ModelObject("oDocuments"));
    ASSERT_NE(stray, nullptr);
    TCvPTKFlowWork flow(nullptr, stray);
    int calls = 0;
    TFlowfillSummary summary;
    flow.Autofill(
        TCvPTKFlowFillProperties(), [&](void*, TCvPProgress&) { ++calls; }, &summary);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(stray->GetQsObjectLink(ModelAttGuid("alorithmWasteStreamAllocation")), nullptr);
    EXPECT_TRUE(summary.GetSummary(TFlowfillSummaryType::fstDistributed).empty());
}

TEST_F(FlowFillTest, MorphologyOfAMaterialComesFromTheHandbook) {
    EXPECT_EQ(Names(TMorphologyHandbook::Find(ModelObject("matStainless"))), std::vector<std::string>{"Металл"});
    EXPECT_EQ(Names(TMorphologyHandbook::Find(ModelObject("matCopper"))),
              std::vector<std::string>{"Кабельная продукция"});
    EXPECT_TRUE(TMorphologyHandbook::Find(ModelObject("sysTQ")).empty()) << "not a listed material";
}

TEST_F(FlowFillTest, AFillAsksTheHandbookOncePerMaterialAndNoLeafForItsChildren) {
    // Both pipelines reach the morphology check of the same flow with the same material.
    const ElementCase cases[] = {{"Трубопровод ТК-01 Ду100", "10", "catVLLW", "matSteel", ""},
                                 {"Трубопровод ТК-02 Ду80", "4", "catVLLW", "matSteel", ""},
                                 {"Кабель силовой КС-11", "3", "catLLW", "matCopper", ""}};
    for (const ElementCase& c : cases) Prepare(c);
    std::vector<std::string> materials;  // the material of each handbook search, in order
    std::vector<std::string> listed;     // the objects whose children were read
    const std::string listing = "/children";
    const std::string material = ModelAttGuid("MorphologyMaterials");
    ApiObserveRequests([&](const TApiRequestRecord& request, const std::optional<TQsJson>&) {
        const std::string& path = request.Path;
        if (request.Method == "GET" && path.size() > listing.size() &&
            path.compare(path.size() - listing.size(), listing.size(), listing) == 0) {
            const std::string owner = path.substr(0, path.size() - listing.size());
            listed.push_back(owner.substr(owner.rfind('/') + 1));
        }
        if (path.find("objects/search") == std::string::npos || !request.Body) return;
        const TQsJson definition = TQsJson::parse(*request.Body);
        for (const auto& condition : definition.value("Conditions", TQsJson::array()))
            if (condition.value("Attribute", "") == material)
                materials.push_back(condition["Conditions"][0].value("Value", ""));
    });
    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    fFlow->Autofill(properties, nullptr, &summary);
    ApiObserveRequests({});

    std::vector<std::string> sorted = materials;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a material searched twice";
    EXPECT_NE(std::find(materials.begin(), materials.end(), ModelObject("matSteel")->guidText()), materials.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), ModelObject("room101_001")->guidText()), listed.end());
    for (const std::string& guid : listed) {
        std::vector<TQsRelationInfo> below;
        Ostrand().GetObjectChildrenInfo(guid, &below);
        EXPECT_FALSE(below.empty()) << "the children of a leaf were read: " << guid;
    }
    std::map<std::string, Placed> placed = Placement();
    EXPECT_EQ(placed["Трубопровод ТК-01 Ду100"].WasteFlow, "Металл ОНАО");
    EXPECT_EQ(placed["Трубопровод ТК-02 Ду80"].WasteFlow, "Металл ОНАО") << "the second gets the handbook's answer too";
    EXPECT_EQ(placed["Кабель силовой КС-11"].WasteFlow, "Кабели НАО");
}

TEST_F(FlowFillTest, RadiationRangesPerCategoryAndKind) {
    TCvPWasteFlow* other = fFlow->WasteFlows().ByGuid(ModelObject("wfOtherVLLW")->guidText());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(dynamic_cast<TCvPWasteFlowWork*>(other), nullptr);
    std::unique_ptr<TCvPWasteFlowRadiationRanges> ranges = other->RadiationRanges(fFlow);
    EXPECT_EQ(ranges->UsedAlgo(), uaA);
    // The record with a kind gives one type; the category record without a kind finds no isotopic
    // composition of the room and adds nothing, not even an environment.
    ASSERT_EQ(ranges->Rads().Count(), 1);
    TCvPWFRadiationEnvironment* env = ranges->Rads()[0];
    EXPECT_TRUE(IsModelObject(env->Obj(), "catVLLW"));
    ASSERT_EQ(env->RadionuclideTypes().Count(), 1);
    EXPECT_TRUE(IsModelObject(env->RadionuclideTypes()[0]->Obj(), "oNuclideBeta"));
    EXPECT_EQ(env->RadionuclideTypes()[0]->Owner, env);
}

// The rows are created on the server in the order the walk made them, each holding its elements
// in walk order: a fresh read of the TK variant lists them so.
TEST_F(FlowFillTest, TheServerHoldsTheRowsInTheOrderOfTheWalk) {
    fFlow->Obj()->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), ModelObject("wsVariantBase"));
    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    fFlow->Autofill(properties, nullptr, &summary);
    std::vector<std::string> walk;
    Leaves(ModelObject("room101_001"), walk);
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < walk.size(); ++i) at[walk[i]] = i;
    const std::vector<std::vector<std::string>> rows = RowsOnServer(fFlow->Obj()->guidText());
    ASSERT_GE(rows.size(), 4u);
    std::size_t elements = 0;
    std::optional<std::size_t> previousRow;  // the walk's place of the previous row's first element
    for (const auto& row : rows) {
        ASSERT_FALSE(row.empty());
        std::vector<std::size_t> places;
        for (const std::string& element : row) {
            ASSERT_TRUE(at.count(element)) << element;
            places.push_back(at[element]);
        }
        elements += row.size();
        EXPECT_TRUE(std::adjacent_find(places.begin(), places.end(), std::greater_equal<>()) == places.end())
            << "elements out of order in a row";
        if (previousRow) {
            EXPECT_GT(places.front(), *previousRow) << "a row out of order";
        }
        previousRow = places.front();
    }
    EXPECT_EQ(elements, Reached(summary));
}

// The server dies half-way through the fill's writes (once two rows got their elements): the fill says
// which elements it wrote and which not, and after a restart the server holds every element the
// fill called written, and none that it did not list.
TEST_F(FlowFillTest, AFillWhoseServerDiesHalfWayListsWhatTheServerKept) {
    fFlow->Obj()->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), ModelObject("wsVariantBase"));
    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    std::atomic<int> linked{0};
    ApiObserveRequests([&](const TApiRequestRecord& request, const std::optional<TQsJson>& answer) {
        if (answer && request.Path.find("/refCollections?") != std::string::npos && ++linked == 2) fServer->Kill();
    });
    std::set<std::string> written, notWritten;
    try {
        fFlow->Autofill(properties, nullptr, &summary);
        ADD_FAILURE() << "no error";
    } catch (const EQsPartialWrite& e) {
        for (const std::string& guid : e.Written) written.insert(Lowered(guid));
        for (const std::string& guid : e.NotWritten) notWritten.insert(Lowered(guid));
        EXPECT_NE(e.Message().find("не записаны " + std::to_string(e.NotWritten.size())), std::string::npos)
            << e.Message();
    }
    ApiObserveRequests({});
    EXPECT_FALSE(written.empty());
    EXPECT_FALSE(notWritten.empty());
    EXPECT_EQ(written.size() + notWritten.size(), Reached(summary));

    const std::string flow = fFlow->Obj()->guidText();
    fRoom.reset();  // the facade frees its objects when it disconnects
    fFlow = nullptr;
    fServer->Restart();
    TQsAuth::GetInstance().Disconnect();
    Connect();
    std::set<std::string> onServer;
    for (const auto& row : RowsOnServer(flow)) onServer.insert(row.begin(), row.end());
    for (const std::string& guid : written) EXPECT_EQ(onServer.count(guid), 1u) << "an acknowledged element was lost";
    for (const std::string& guid : onServer)
        EXPECT_TRUE(written.count(guid) || notWritten.count(guid)) << "an element the fill did not list: " << guid;
}

// The server refuses two of the fill's writes of elements into rows (and, as a refused request
// ends the session, those after them fail too): the fill says which elements it wrote and which
// not, every distributed element on one side. What the server holds after such a failure is
// checked by the collection tests, with the server killed.
class FlowFillRefusedTest : public FlowFillTest {
protected:
    OstrandStandinOptions Options() const override { return {.Faults = {{"503", "/refCollections", 2}}}; }
};

TEST_F(FlowFillRefusedTest, AFillCutShortListsTheElementsItWroteAndThoseItDidNot) {
    fFlow->Obj()->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), ModelObject("wsVariantBase"));
    TFlowfillSummary summary;
    TCvPTKFlowFillProperties properties;
    std::set<std::string> written, notWritten;
    try {
        fFlow->Autofill(properties, nullptr, &summary);
        FAIL() << "no error";
    } catch (const EQsPartialWrite& e) {
        for (const std::string& guid : e.Written) written.insert(Ostrand().GetQsObject(guid)->name());
        for (const std::string& guid : e.NotWritten) notWritten.insert(Ostrand().GetQsObject(guid)->name());
        EXPECT_NE(e.Message().find("не записаны " + std::to_string(e.NotWritten.size())), std::string::npos)
            << e.Message();
    }
    EXPECT_GE(notWritten.size(), 2u);
    EXPECT_EQ(written.size() + notWritten.size(), summary.GetSummary(TFlowfillSummaryType::fstDistributed).size());
    for (const std::string& name : written) EXPECT_EQ(notWritten.count(name), 0u) << name;
}

}  // namespace
}  // namespace cvp::test
