#include "workspace/uSearchStrings.h"

#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsSearchDef.h"

namespace cvp {

const std::vector<std::string>& ElementClassKeys() {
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
                                                  "Pipeline"};
    return keys;
}

std::string ElementClassesFilter() {
    TDataSchemeConsts classes = DataSchemeClasses();
    if (!classes.IsAssigned()) return std::string();
    std::string text;
    for (const auto& key : ElementClassKeys()) {
        std::string value;
        if (!classes.Table()->TryGetProperty(key, value)) continue;
        std::string guid = value.substr(0, value.find('|'));
        if (!TSearchDef::IsStrGuid(guid)) continue;
        if (!text.empty()) text += ", ";
        text += TSearchDef::GetFilterItem(QsFilterType::Class, guid).dump();
    }
    return text;
}

}  // namespace cvp
