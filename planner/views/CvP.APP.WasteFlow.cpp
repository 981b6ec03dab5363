/*
 * Works out the ranges of specific activity that a waste flow covers, by primary waste category
 * and radionuclide kind. Calculate goes through the flow's radiation records and sends each to one
 * of three helpers, which add environments with their typed ranges to FRads. Two of the helpers
 * need the nuclides of the room's isotopic composition; LoadRadionuclides reads them on first
 * need, and they are dropped when Calculate ends.
 */
#include "planner/views/CvP.APP.WasteFlow.h"

#include "infosystem/QsVariant.h"
#include "infosystem/uEntities.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "platform/ScopeGuard.h"

#include <algorithm>

namespace cvp {
namespace {

// The items of an object collection; none when the object's class keeps the attribute otherwise.
std::vector<TQsObject*> Items(TQsObject* obj, const char* attConst) {
    // The attribute's type is checked before the collection is requested, so callers can loop over
    // the result without guarding against a null object or a differently typed attribute.
    if (!obj) return {};
    TQsAtt* att = obj->GetAtt(ModelAttGuid(attConst));
    if (!att || att->attType() != QsAttType::ObjectCollection) return {};
    return obj->GetObjectsCollection(ModelAttGuid(attConst))->list();
}

// 0 for a null or empty value, else the value as a number.
double Num(TQsObject* obj, const char* attConst) {
    double number = 0;
    return QsVariantNumber(obj->GetValue(ModelAttGuid(attConst)), number) ? number : 0;
}

// Keeps the order of first appearance, which a set of pointers would lose; null is ignored.
void AddOnce(std::vector<TQsObject*>& list, TQsObject* obj) {
    if (obj && std::find(list.begin(), list.end(), obj) == list.end()) list.push_back(obj);
}

}  // namespace

std::unique_ptr<TCvPWasteFlowRadiationRanges> TCvPWasteFlowWork::RadiationRanges(TCvPTKFlow* ATKFlow) {
    return TCvPWasteFlowRadiationRanges::Create<TCvPWasteFlowRadiationRangesWork>(this, ATKFlow);
}

void TCvPWasteFlowRadiationRangesWork::Calculate() {
    FUsedAlgo = uaA;
    // The lists are released however the method is left, by exception too, so the next calculation
    // reads the composition afresh.
    ScopeExit cleanup([this] {
        FRadionuclides.reset();
        FRadionuclideListTypes.reset();
    });
    for (TQsObject* record : Items(FOwner->Obj(), "radiationA")) {
        TQsObject* category = ModelLink(record, "estimatedPrimaryWasteCategory");
        if (!category) continue;  // nothing to classify the record by
        // A record that names a kind gives one range. Without a kind, a category outside the class
        // categoryTPO gets limits per nuclide, and one inside it gets a range for each kind in the
        // composition.
        if (TQsObject* kind = ModelLink(record, "kindRadionuclide"))
            AddRange(category, kind);
        else if (!IsModelClass(category, "categoryTPO"))
            AddIsotopeLimits(record);
        else
            AddAllKinds(record);
    }
}

void TCvPWasteFlowRadiationRangesWork::AddRange(TQsObject* ACategory, TQsObject* AKind) {
    // Records that share a category share one environment: two records of the same category with
    // different kinds give one environment with two types.
    TCvPWFRadiationEnvironment* env = FRads.FindByObj(ACategory);
    if (!env) env = FRads.Add(std::make_unique<TCvPWFRadiationEnvironment>(ACategory));
    TCvPWFRadionuclideType* type = env->RadionuclideTypes().Add(std::make_unique<TCvPWFRadionuclideType>(env, AKind));
    // The first criterion of the category with the same kind supplies both bounds. If none
    // matches, the range keeps the values it was constructed with.
    for (TQsObject* criterion : Items(ACategory, "criterionCategorization")) {
        if (ModelLink(criterion, "kindRadionuclide") != AKind) continue;
        type->Range.Min = Num(criterion, "calcSpecActivityFrom");
        type->Range.Max = Num(criterion, "calcSpecActivityTo");
        break;
    }
}

void TCvPWasteFlowRadiationRangesWork::AddAllKinds(TQsObject* ARecord) {
    LoadRadionuclides();
    TQsObject* category = ModelLink(ARecord, "estimatedPrimaryWasteCategory");
    for (TQsObject* kind : *FRadionuclideListTypes) AddRange(category, kind);
}

void TCvPWasteFlowRadiationRangesWork::AddIsotopeLimits(TQsObject* ARecord) {
    LoadRadionuclides();
    // The environment is filled before FRads takes it over. The types hold a raw pointer to it,
    // which stays valid because moving the unique_ptr does not move the object.
    auto env = std::make_unique<TCvPWFRadiationEnvironment>(ModelLink(ARecord, "estimatedPrimaryWasteCategory"));
    for (TQsObject* nuclide : *FRadionuclides) {
        auto type =
            std::make_unique<TCvPWFRadionuclideIndustrialType>(env.get(), ModelLink(nuclide, "kindRadionuclide"));
        type->Isotop = nuclide;
        type->Range.Min = Num(nuclide, "limUnlimitedActivity");
        type->Range.Max = Num(nuclide, "limActivitySolid");
        env->RadionuclideTypes().Add(std::move(type));
    }
    FRads.Add(std::move(env));
}

void TCvPWasteFlowRadiationRangesWork::LoadRadionuclides() {
    // A non-null list means already loaded, even if it is empty, so a room without a composition
    // is not looked up again for each record.
    if (FRadionuclides) return;
    FRadionuclides = std::make_unique<std::vector<TQsObject*>>();
    FRadionuclideListTypes = std::make_unique<std::vector<TQsObject*>>();
    TCvPKIRORoom* kiroRoom = FTKFlow && FTKFlow->Room() ? FTKFlow->Room()->KIRORoom() : nullptr;
    TQsObject* composition = ModelLink(kiroRoom ? kiroRoom->Obj() : nullptr, "compositionGammaEmittingIsotopes");
    for (TQsObject* element : Items(composition, "isotopicCompositionElements")) {
        TQsObject* nuclide = ModelLink(element, "radionuclide");
        if (!nuclide) continue;  // nothing to look the limits up by
        AddOnce(*FRadionuclides, nuclide);
        // Several nuclides may share a kind: three nuclides of two kinds give three entries in the
        // first list and two in this one.
        AddOnce(*FRadionuclideListTypes, ModelLink(nuclide, "kindRadionuclide"));
    }
}

}  // namespace cvp
