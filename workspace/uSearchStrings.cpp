/*
 * Turns data-scheme keys into GUIDs, objects and search-filter text. A key is looked up in the
 * class table or the object table, the value found is cut at its first "|", and the part before it
 * counts only if it passes the GUID check. The class keys feed the GUID list, and that list feeds
 * the filter text, so a key that fails drops out of both without an error. Apart from the fixed
 * key list nothing is kept between calls, so the tables are read again each time.
 */
#include "workspace/uSearchStrings.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsSearchDef.h"
#include "platform/Utf8.h"

namespace cvp {

const std::vector<std::string>& ElementClassKeys() {
    // Built on the first call and then shared, so the returned reference stays valid between
    // calls. The keys are looked up exactly as spelled here, including the lower-case first
    // letters of "technologicalElement" and "ducts".
    static const std::vector<std::string> keys = {"ArchitecturalElement",
                                                  "Furniture",
                                                  "MetalConstruction",
                                                  "technologicalElement",
                                                  "MetalConstructionsOfBioprotection",
                                                  "Equipment",
                                                  "Fan",
                                                  "AuxiliaryEquipment",
                                                  "Drive",
                                                  "GraphiteElement",
                                                  "Conveyor",
                                                  "CondensingExpansionEquipment",
                                                  "MeasuringInstrument",
                                                  "ProductionLine",
                                                  "Manipulator",
                                                  "InjectionEquipment",
                                                  "PumpEquipment",
                                                  "ControlAutomationEquipment",
                                                  "HeatingEquipment",
                                                  "Heater",
                                                  "LiftingHandlingEquipment",
                                                  "RNFReactor",
                                                  "IndustrialUraniumGraphiteReactor",
                                                  "Plumbing",
                                                  "Machine",
                                                  "HeatExchangeEquipment",
                                                  "TechnologicalContainer",
                                                  "Transformer",
                                                  "Turbine",
                                                  "Filter",
                                                  "ElectricalControlSwitchingEquipment",
                                                  "Rack",
                                                  "CommunicationElement",
                                                  "Armature",
                                                  "ducts",
                                                  "Plug",
                                                  "Cable",
                                                  "CableRoute",
                                                  "ThermalInsulation",
                                                  "Pipeline",
                                                  "PlasticCompound"};
    return keys;
}

// The result can be shorter than the key list, because unknown keys and malformed values are
// skipped. A position in it therefore does not identify a key.
std::vector<std::string> ElementClassGuids() {
    std::vector<std::string> guids;
    TDataSchemeConsts classes = DataSchemeClasses();
    if (!classes.IsAssigned()) return guids;
    for (const auto& key : ElementClassKeys()) {
        std::string value;
        if (!classes.Table()->TryGetProperty(key, value)) continue;
        // Without a "|" `find` gives npos and `substr` keeps the whole value, so "G|Name" and "G"
        // both yield "G".
        std::string guid = value.substr(0, value.find('|'));
        if (TSearchDef::IsStrGuid(guid)) guids.push_back(guid);
    }
    return guids;
}

std::string DataSchemeObjectGuid(const std::string& key) {
    TDataSchemeConsts objects = DataSchemeObjects();
    std::string value;
    // The order matters: the table is touched only once it is known to be assigned.
    if (!objects.IsAssigned() || !objects.Table()->TryGetProperty(key, value)) return std::string();
    std::string guid = value.substr(0, value.find('|'));
    return TSearchDef::IsStrGuid(guid) ? guid : std::string();
}

TQsObject* DataSchemeObject(const std::string& key) {
    // The steps go from the constant under the key, to the object under its GUID, to
    // `QsGetQsObject`, which may ask the server. A key without a valid GUID stops before that last
    // step.
    if (TQsObject* object = Ostrand().GetQsObject(key)) return object;
    const std::string guid = DataSchemeObjectGuid(key);
    if (guid.empty()) return nullptr;
    if (TQsObject* object = Ostrand().GetQsObject(guid)) return object;
    return Ostrand().QsGetQsObject(guid);
}

bool IsDataSchemeObject(const TQsObject* obj, const std::string& key) {
    if (!obj) return false;
    // A key with no loaded constant cannot match here, since `obj` is already known not to be
    // null. The GUID comparison then decides.
    if (obj == Ostrand().GetQsObject(key)) return true;
    const std::string guid = DataSchemeObjectGuid(key);
    // The empty test keeps an unknown key from matching an object whose GUID text is empty.
    return !guid.empty() && utf8::SameText(guid, obj->guidText());
}

std::string ElementClassesFilter() {
    std::string text;
    for (const auto& guid : ElementClassGuids()) {
        // The separator goes before every item but the first, so one GUID gives no comma and two
        // give one. The text carries no enclosing brackets.
        if (!text.empty()) text += ", ";
        text += TSearchDef::GetFilterItem(QsFilterType::Class, guid).dump();
    }
    return text;
}

}  // namespace cvp
