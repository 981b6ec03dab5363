#include "infosystem/uEntities.h"

#include "infosystem/uOstrand.h"

#include <algorithm>
#include <array>

namespace cvp {

namespace {

const std::array<const char*, 98>& IconNames() {
    static const std::array<const char*, 98> names = {
        "icon-adapter",
        "icon-air-drying-unit",
        "icon-air-duct",
        "icon-architectural-elements",
        "icon-attrs",
        "icon-battery",
        "icon-bend",
        "icon-blocks",
        "icon-bolt",
        "icon-building",
        "icon-bus-section",
        "icon-cabinet",
        "icon-cap",
        "icon-ceiling",
        "icon-chamber",
        "icon-classification-elements",
        "icon-company",
        "icon-compressor",
        "icon-control-pane",
        "icon-control-panel",
        "icon-cooling-system-block",
        "icon-dispenser",
        "icon-document",
        "icon-documents",
        "icon-door",
        "icon-employee",
        "icon-equipment",
        "icon-equipment-alt",
        "icon-event",
        "icon-facility",
        "icon-fan-heater",
        "icon-fencing",
        "icon-file",
        "icon-filter",
        "icon-fittings",
        "icon-flange",
        "icon-flexible-pipe",
        "icon-folder",
        "icon-folder-open",
        "icon-foundation",
        "icon-frame",
        "icon-gasket",
        "icon-generalized-model",
        "icon-generator",
        "icon-heat-exchanger",
        "icon-inspection",
        "icon-instrumentation",
        "icon-insulation",
        "icon-interconnection",
        "icon-journal",
        "icon-journal-record",
        "icon-layer",
        "icon-lighting-device",
        "icon-list",
        "icon-model",
        "icon-model-alt",
        "icon-motor",
        "icon-tavrel",
        "icon-nuclear-plant",
        "icon-oil-storage-tank",
        "icon-oil-terminal",
        "icon-pane",
        "icon-panorama",
        "icon-patrol",
        "icon-pid-scheme",
        "icon-pipe",
        "icon-pipe-section",
        "icon-pipeline",
        "icon-pipeline-part",
        "icon-plan",
        "icon-plumbing",
        "icon-pneumatic-motor",
        "icon-pump",
        "icon-pump-assembly",
        "icon-queue",
        "icon-repair",
        "icon-roof",
        "icon-room",
        "icon-rotating-grid",
        "icon-search",
        "icon-sensor",
        "icon-set",
        "icon-shandor",
        "icon-stained-glass",
        "icon-stairs",
        "icon-supporting-column",
        "icon-surveillance-zone",
        "icon-tank",
        "icon-technological-system",
        "icon-tee",
        "icon-transformer",
        "icon-tray",
        "icon-unit-of-work",
        "icon-valve",
        "icon-vessel",
        "icon-walls",
        "icon-well",
        "icon-window",
    };
    return names;
}

}  // namespace

TQsClassIcon QsClassIconOf(const std::string& iconName) {
    const auto& names = IconNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (iconName == names[i]) return static_cast<TQsClassIcon>(i + 1);
    return ciObject;
}

std::string QsClassIconName(TQsClassIcon icon) {
    if (icon == ciObject || icon > IconNames().size()) return "ciObject";
    std::string source = IconNames()[icon - 1] + 5;  // without "icon-"
    std::string result = "ci";
    bool upper = true;
    for (char c : source) {
        if (c == '-') {
            upper = true;
            continue;
        }
        result += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return result;
}

// ---- attribute types, groups, units ---------------------------------------------------------

TQsAttType::TQsAttType(int32_t aId, std::string aName, bool aSupportsUnits, bool aIsScalar)
    : TQsObj(static_cast<int64_t>(aId), std::move(aName)), fIsScalar(aIsScalar), fSupportsUnits(aSupportsUnits) {}

TQsAttType* TQsAttType::Create(int32_t aId, const std::string& aName, bool aSupportsUnits, bool aIsScalar) {
    return Ostrand().AddEntity(std::make_unique<TQsAttType>(aId, aName, aSupportsUnits, aIsScalar));
}

int32_t TQsAttType::typeNumber() const {
    const auto* id = std::get_if<int64_t>(&fGuid);
    return id ? static_cast<int32_t>(*id) : 0;
}

bool TQsAttType::GetIsGuid(const std::string& alias) const { return Ostrand().GetAttType(alias) == this; }

TQsAttGroup::TQsAttGroup(int64_t aId, std::string aName) : TQsObj(aId, std::move(aName)) {}

TQsAttGroup* TQsAttGroup::Create(int64_t aId, const std::string& aName) {
    return Ostrand().AddEntity(std::make_unique<TQsAttGroup>(aId, aName));
}

TQsAttUnitMeasure::TQsAttUnitMeasure(int64_t aId, std::string aName) : TQsObj(aId, std::move(aName)) {}

TQsAttUnitMeasure* TQsAttUnitMeasure::Create(int64_t aId, const std::string& aName) {
    return Ostrand().AddEntity(std::make_unique<TQsAttUnitMeasure>(aId, aName));
}

// ---- viewers --------------------------------------------------------------------------------

TQsViewer::TQsViewer(const TQsJson& so)
    : FCaption(QsJsonText(so, "Caption")), FIcon(QsJsonText(so, "Icon")), FID(QsJsonText(so, "Id")) {
    std::string kind = QsJsonText(so, "Name");
    if (kind == "VIEWER_3D_MODEL")
        FNameType = vt3DModel;
    else if (kind == "VIEWER_COLLECTION")
        FNameType = vtCollection;
    else if (kind == "VIEWER_CONTEXT_SEARCH")
        FNameType = vtContextSearch;
    else
        FNameType = vtCharacteristics;
    if (so.is_object()) {
        auto it = so.find("Attributes");
        if (it != so.end() && it->is_array())
            for (const auto& item : *it)
                FAttributes.push_back(item.is_string() ? item.get<std::string>() : item.dump());
    }
}

TQsViewerList::TQsViewerList(const TQsJson& soArray) {
    if (!soArray.is_array()) return;
    for (const auto& item : soArray) fItems.push_back(std::make_unique<TQsViewer>(item));
}

std::vector<std::string> TQsViewerList::GetCharacteristicAttributes() const {
    for (const auto& viewer : fItems)
        if (viewer->NameType() == vtCharacteristics) return viewer->Attributes();
    return {};
}

// ---- classes --------------------------------------------------------------------------------

TQsCls::TQsCls(const std::string& aGuid, const std::string& aName, const std::string& aIcon, std::string aParentGuid,
               int32_t aLevel, const TQsJson& aViewers)
    : TQsObj(aGuid, aName),
      fParentGuid(std::move(aParentGuid)),
      FLevel(aLevel),
      FIcon(QsClassIconOf(aIcon)),
      FViewers(std::make_unique<TQsViewerList>(aViewers)) {}

TQsCls* TQsCls::Create(const std::string& aGuid, const std::string& aName, const std::string& aIcon,
                       const std::string& aParentGuid, int32_t aLevel, const TQsJson& aViewers) {
    return Ostrand().AddEntity(std::make_unique<TQsCls>(aGuid, aName, aIcon, aParentGuid, aLevel, aViewers));
}

TQsCls* TQsCls::Parent() const { return fParentGuid.empty() ? nullptr : Ostrand().GetCls(fParentGuid); }

bool TQsCls::HasAtt(const TQsAtt* att) const {
    return std::any_of(FAtts.begin(), FAtts.end(), [att](const auto& entry) { return entry.first == att; });
}

bool TQsCls::IsInherited(const TQsAtt* att) const {
    for (const auto& entry : FAtts)
        if (entry.first == att) return entry.second;
    return false;
}

TQsAtt* TQsCls::GetAtt(const std::string& alias) const {
    TQsAtt* att = Ostrand().GetAtt(alias);
    if (att && HasAtt(att)) return att;
    // A name that another class's attribute holds: look among this class's own.
    for (const auto& entry : FAtts)
        if (entry.first->name() == alias) return entry.first;
    return nullptr;
}

void TQsCls::MarkInherited(TQsAtt* att) {
    TQsCls* parent = Parent();
    bool inherited = parent && parent->HasAtt(att);
    for (auto& entry : FAtts)
        if (entry.first == att) {
            entry.second = inherited;
            return;
        }
    FAtts.emplace_back(att, inherited);
}

void TQsCls::LinkToParent() {
    for (auto& entry : FAtts) MarkInherited(entry.first);
    if (TQsCls* parent = Parent()) parent->FChilds.push_back(this);
}

bool TQsCls::GetIsGuid(const std::string& alias) const { return Ostrand().GetCls(alias) == this; }

// ---- attributes -----------------------------------------------------------------------------

TQsAtt::TQsAtt(const std::string& aGuid, const std::string& aName, const std::string& aClsGuid, int32_t aAttType,
               int64_t aAttGroupId, int64_t aAttUnitMeasureId, std::unique_ptr<TQsConstraints> attConstraints)
    : TQsObj(aGuid, aName),
      fConstraints(attConstraints ? std::move(attConstraints) : std::make_unique<TQsConstraints>()) {
    TOstrand& facade = Ostrand();
    fAttTypeObj = facade.GetAttType(std::to_string(aAttType));
    if (fAttTypeObj) fAttTypeObj->AddAtt(this);
    if (TQsCls* cls = facade.GetCls(aClsGuid)) AddCls(cls);
    fAttGroupObj = facade.GetAttGroup(std::to_string(aAttGroupId));
    if (fAttGroupObj) fAttGroupObj->AddAtt(this);
    fAttUnitMeasureObj = facade.GetAttUnitMeasure(std::to_string(aAttUnitMeasureId));
    if (fAttUnitMeasureObj) fAttUnitMeasureObj->AddAtt(this);
}

TQsAtt* TQsAtt::Create(const std::string& aGuid, const std::string& aName, const std::string& aClsGuid,
                       int32_t aAttType, int64_t aAttGroupId, int64_t aAttUnitMeasureId,
                       std::unique_ptr<TQsConstraints> attConstraints) {
    return Ostrand().AddEntity(std::make_unique<TQsAtt>(aGuid, aName, aClsGuid, aAttType, aAttGroupId,
                                                        aAttUnitMeasureId, std::move(attConstraints)));
}

int32_t TQsAtt::attType() const { return fAttTypeObj ? fAttTypeObj->typeNumber() : 0; }

std::string TQsAtt::FirstConstraint(int32_t kind) const {
    const auto* values = fConstraints->TryGetValue(kind);
    return values && !values->empty() ? values->front() : std::string();
}

void TQsAtt::AddCls(TQsCls* aCls) {
    if (!aCls) return;
    fClss.push_back(aCls);
    aCls->MarkInherited(this);
}

bool TQsAtt::GetIsGuid(const std::string& alias) const { return Ostrand().GetAtt(alias) == this; }

}  // namespace cvp
