/*
 * Runs the flow fill for a TK variant, renames its object and rebuilds its waste estimate.
 * Autofill wraps the fill so that the variant's tables are refreshed on success and on failure
 * alike. UpdateSummary reads the same tables, totals the elements of each waste flow in use and
 * writes one item per flow into both estimate collections.
 */
#include "planner/views/CvP.APP.TKFlow.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/views/CvP.App.FlowFill.h"

namespace cvp {
namespace {

// These are the attributes UpdateSummary sets on an estimate item. An attribute added there
// belongs here too, or its absence would not be noticed before the values are written.
constexpr const char* kIndicators[] = {"WasteStream", "totalWeight", "voumeBeforeFragment", "totalVolume",
                                       "totalElementCount"};

// The first indicator the estimate item's class does not keep, or empty.
std::string MissingIndicator(TQsObject* item) {
    for (const char* att : kIndicators)
        if (!item->GetAtt(ModelAttGuid(att))) return att;
    return {};
}

}  // namespace

void TCvPTKFlowWork::Autofill(const TCvPTKFlowFillProperties& AProperties, const TCvPProgressEvent& AProgress,
                              TFlowfillSummary* ASummary) {
    // The fill builds its rows in the tables; afterwards they are read again from the server
    // (open ones at once, others on their next use), whether the run ended, stopped or failed.
    const bool tablesOpen = ExistingTables() != nullptr;
    // Whether the tables were open is remembered before the fill, because the fill itself asks the
    // variant for tables and the answer would differ afterwards.
    if (tablesOpen) ExistingTables()->Clear();
    const auto readAgain = [&] {
        if (tablesOpen)
            ExistingTables()->Load();
        else
            ForgetTables();
    };
    try {
        TFlowFill::Execute(this, AProperties, AProgress, ASummary);
    } catch (...) {
        // The refresh has a handler of its own, so that a second error during it does not replace
        // the one being handled.
        try {
            readAgain();
        } catch (const std::exception& e) {
            Log::Exception("TCvPTKFlowWork.Autofill", &e);  // the fill's own error goes on
        }
        // The inner handler has ended by now, so the bare throw passes on the fill's exception,
        // not the refresh's.
        throw;
    }
    // After a successful fill there is no earlier error to protect, so a failed refresh reaches
    // the caller.
    readAgain();
}

void TCvPTKFlowWork::Modify(const std::string& AName) {
    if (FObj) FObj->SetName(AName);
}

// Elements without a number still count. With masses 10, 2.5 and null, a flow gets a total mass of
// 12.5 and an element count of 3.
void TCvPTKFlowWork::UpdateSummary() {
    if (!FObj) return;
    TTableManager& tables = Tables();
    const std::string mass = ModelAttGuid("anMass");
    const std::string volume = ModelAttGuid("anVolume");
    std::vector<TQsObjCollectionObjects*> estimates;
    for (const char* att : {"estimateWasteContainers", "estimateWasteNonContainers"}) {
        TQsObjCollectionObjects* collection = FObj->GetObjectsCollection(ModelAttGuid(att));
        // Both collections are emptied before any flow is looked at, so a variant with no flow in
        // use ends with empty estimates instead of stale ones.
        collection->RemoveAll();
        estimates.push_back(collection);
    }
    for (const auto& [guid, count] : tables.UsedWasteFlows()) {
        // A second look-up is tried when the first finds nothing; a flow that neither finds is
        // left out of the estimate.
        TQsObject* wasteFlow = Ostrand().GetQsObject(guid);
        if (!wasteFlow) wasteFlow = Ostrand().QsGetQsObject(guid);
        if (!wasteFlow) continue;
        std::vector<TQsObject*> elements = tables.ObjectsByWasteFlow(wasteFlow);
        double totalMass = 0, totalVolume = 0, number = 0;
        for (TQsObject* element : elements) {
            // The number is added only if the conversion succeeded. Otherwise the variable could
            // still hold the previous element's value, which would be added twice.
            if (QsVariantNumber(element->GetValue(mass), number)) totalMass += number;
            if (QsVariantNumber(element->GetValue(volume), number)) totalVolume += number;
        }
        for (TQsObjCollectionObjects* collection : estimates) {
            TQsObject* item = collection->newItem();
            const std::string missing = MissingIndicator(item);
            // Checked before the first value is set, so an item is either filled with all five
            // indicators or skipped without reaching CreateNewItem.
            if (!missing.empty()) {
                Log::Error("TCvPTKFlowWork.UpdateSummary", "Сводный показатель \"" + missing +
                                                               "\" не задан у элемента коллекции; показатели потока " +
                                                               wasteFlow->name() + " не записаны");
                continue;
            }
            item->SetQsObjectLink(ModelAttGuid("WasteStream"), wasteFlow);
            item->SetValue(ModelAttGuid("totalWeight"), totalMass);
            item->SetValue(ModelAttGuid("voumeBeforeFragment"), totalVolume);
            item->SetValue(ModelAttGuid("totalVolume"), totalVolume);
            item->SetValue(ModelAttGuid("totalElementCount"), static_cast<int64_t>(elements.size()));
            collection->CreateNewItem();
        }
    }
}

}  // namespace cvp
