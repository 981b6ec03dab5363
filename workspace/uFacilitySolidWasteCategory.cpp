#include "workspace/uFacilitySolidWasteCategory.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "platform/Format.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uFacilityElement.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace cvp {

namespace {

constexpr const char* kSrcCalculate = "TSolidWasteCategoryFinder.DoCalculate";
constexpr const char* kSrcActivity = "TSolidWasteCategoryFinder.TNuclearVectors.CalculateSpecificActivity";
constexpr const char* kSrcDetect = "TSolidWasteCategoryFinder.TNuclearVectors.DetectRAO";
constexpr const char* kSrcByType = "TSolidWasteCategoryFinder.TNuclearVectors.DetectRAOByType";
constexpr const char* kSrcNotRAO = "TSolidWasteCategoryFinder.TNuclearVectors.GetCategoryNotRAO";
constexpr const char* kSrcRAO = "TSolidWasteCategoryFinder.TNuclearVectors.GetCategoryRAO";

const char* YesNo(bool v) { return v ? "да" : "нет"; }

double LowerBound(const TSolidWasteCategoryFinder::TCategory& c) {
    return c.Limits.empty() ? 0.0 : c.Limits.front().vFrom;
}

}  // namespace

const TSolidWasteCategoryFinder::TCategoryLimit* TSolidWasteCategoryFinder::TCategory::GetLimit(
    const TQsObject* nuclide) const {
    for (const TCategoryLimit& l : Limits)
        if (l.Nuclide == nuclide) return &l;
    return nullptr;
}

TSolidWasteCategoryFinder::TCategories TSolidWasteCategoryFinder::SortedCategories(std::vector<TCategory> categories) {
    // by the bounds themselves: bounds closer than 1 are still ordered
    std::stable_sort(categories.begin(), categories.end(),
                     [](const TCategory& a, const TCategory& b) { return LowerBound(a) < LowerBound(b); });
    return categories;
}

TSolidWasteCategoryFinder::TCategories TSolidWasteCategoryFinder::BuildCategories(
    ISolidWasteData& data, const std::vector<TQsObject*>& handbookCategories) {
    std::vector<TCategory> table;
    for (TQsObject* obj : handbookCategories) {
        TCategory c;
        c.Category = obj;
        for (TQsObject* item : data.Collection(obj, "criterionCategorization"))
            c.Limits.push_back({data.Link(item, "kindRadionuclide"),
                                data.Number(item, "calcSpecActivityFrom").value_or(0),
                                data.Number(item, "calcSpecActivityTo").value_or(0)});
        table.push_back(std::move(c));
    }
    return SortedCategories(std::move(table));
}

// ---- the evaluation -----------------------------------------------------------------------

void TSolidWasteCategoryFinder::TNuclearVectors::CalculateSpecificActivity(TQsObject* AObj) {
    Activity.clear();
    if (Vector) {
        Log::Info(kSrcActivity, Format("Расчет удельной активности по нуклидному вектору %s для объекта %s",
                                       FData.Caption(Vector), FData.Caption(AObj)));
        AddComposition(AObj, FData.Collection(Vector, "isotopicCompositionElements"));
    } else if (!GammaIsotops.empty()) {
        TQsObject* gamma = GammaIsotops.front();
        Log::Info(kSrcActivity, Format("Расчет удельной активности по гамма излучающим изотопам %s для объекта %s",
                                       FData.Caption(gamma), FData.Caption(AObj)));
        AddComposition(AObj, FData.Collection(gamma, "isotopicCompositionElements"));
    }
}

void TSolidWasteCategoryFinder::TNuclearVectors::AddComposition(TQsObject* AObj,
                                                                const std::vector<TQsObject*>& AItems) {
    if (AItems.empty()) return;
    const double k = FData.Number(AObj, "calculatedSpecificActivity").value_or(0);
    for (TQsObject* item : AItems) {
        const double p = FData.Number(item, "activityContributionPercentage").value_or(0);
        Activity.push_back({FData.Link(item, "radionuclide"), p * k / 100});
    }
}

void TSolidWasteCategoryFinder::TNuclearVectors::DetectRAO() {
    double sum = 0;
    for (const TNuclearActivity& a : Activity) {
        const std::optional<double> limit = FData.Number(a.Nuclide, "limActivitySolid");
        if (!limit) {
            Log::Info(kSrcDetect, Format("Не задано значение \"Предельн. уд. активность для твердых РАО, Бк/г\" "
                                         "для радионуклида %s",
                                         FData.Caption(a.Nuclide)));
            DetectRAOByType();
            return;
        }
        if (*limit == 0) {
            if (a.Value > 0) {
                IsRAO = true;
                Log::Info(kSrcDetect, Format("Категория РАО (да) определена по радионуклиду %s c предельной уд. "
                                             "активностью 0 и расчетной %f",
                                             FData.Caption(a.Nuclide), a.Value));
                return;
            }
            continue;
        }
        sum += a.Value / *limit;
        if (sum > 1) {
            IsRAO = true;
            break;
        }
    }
    Log::Info(kSrcDetect, Format("Категория РАО (%s) определена по отношению предельной и расчетной уд. активности %f",
                                 YesNo(IsRAO), sum));
}

void TSolidWasteCategoryFinder::TNuclearVectors::DetectRAOByType() {
    double alpha = 0, beta = 0;
    for (const TNuclearActivity& a : Activity) {
        TQsObject* kind = FData.Link(a.Nuclide, "kindRadionuclide");
        if (!kind) continue;  // a radionuclide of no kind counts to neither sum
        if (FData.IsObject(kind, "oNuclideTritium") || FData.IsObject(kind, "oNuclide")) {
            IsRAO = true;
            Log::Info(kSrcByType, Format("Категория РАО (да) определена по радионуклиду %s", FData.Caption(a.Nuclide)));
            return;
        }
        if (FData.IsObject(kind, "oNuclideAlpha"))
            alpha += a.Value;
        else if (FData.IsObject(kind, "oNuclideBeta"))
            beta += a.Value;
    }
    IsRAO = alpha > 1 || beta > 100;
    Log::Info(kSrcByType, Format("Категория РАО (%s) определена по сумме радионуклидов (α - %f, β - %f)", YesNo(IsRAO),
                                 alpha, beta));
}

TQsObject* TSolidWasteCategoryFinder::TNuclearVectors::GetCategory() {
    return IsRAO ? GetCategoryRAO() : GetCategoryNotRAO();
}

TQsObject* TSolidWasteCategoryFinder::TNuclearVectors::GetCategoryNotRAO() {
    double sum = 0;
    auto assigned = [&](const char* key) {
        TQsObject* result = FData.Object(key);
        Log::Info(kSrcNotRAO, Format("Категория \"%s\" присвоена по отношению предельной и расчетной уд. активности %f",
                                     FData.Caption(result), sum));
        return result;
    };
    for (const TNuclearActivity& a : Activity) {
        const std::optional<double> limit = FData.Number(a.Nuclide, "limUnlimitedActivity");
        if (!limit) {
            Log::Info(kSrcNotRAO, Format("Категория \"Пром. отходы, требующие СЭЗ\" присвоена по факту отсутствия "
                                         "атрибута \"Предельн. уд. активность для неограниченного использования\" у "
                                         "радионуклида %s",
                                         FData.Caption(a.Nuclide)));
            return FData.Object("oOIAECategorySEZ");
        }
        // a limit of 0 admits no activity at all, as for solid radioactive waste
        if (*limit == 0) {
            if (a.Value > 0) {
                Log::Info(kSrcNotRAO, Format("Категория \"Пром. отходы, требующие СЭЗ\" присвоена по радионуклиду %s "
                                             "c предельной уд. активностью 0 и расчетной %f",
                                             FData.Caption(a.Nuclide), a.Value));
                return FData.Object("oOIAECategorySEZ");
            }
            continue;
        }
        sum += a.Value / *limit;
        if (sum > 1) return assigned("oOIAECategorySEZ");
    }
    return assigned("oOIAECategoryFreeUse");
}

TQsObject* TSolidWasteCategoryFinder::TNuclearVectors::GetCategoryRAO() {
    // totals per radionuclide kind, in the order the kinds first appear
    std::vector<std::pair<TQsObject*, double>> totals;
    for (const TNuclearActivity& a : Activity) {
        TQsObject* kind = FData.Link(a.Nuclide, "kindRadionuclide");
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == kind; });
        if (it == totals.end())
            totals.emplace_back(kind, a.Value);
        else
            it->second += a.Value;
    }
    const TSolidWasteCategoryFinder::TCategories& table = FData.Categories();
    if (table.empty()) {
        Log::Warning(kSrcRAO, "Справочник категорий твердых РАО пуст: категория не определена");
        return nullptr;
    }
    TQsObject* result = nullptr;
    bool chosen = false;
    double chosenTotal = 0;
    for (std::ptrdiff_t idx = static_cast<std::ptrdiff_t>(table.size()) - 2; idx >= 0; --idx)
        for (const auto& [kind, total] : totals) {
            const TSolidWasteCategoryFinder::TCategoryLimit* limit =
                table[static_cast<std::size_t>(idx)].GetLimit(kind);
            if (limit && total > limit->vTo && (!chosen || total < chosenTotal)) {
                chosen = true;
                chosenTotal = total;
                CalculatedNuclideType = kind;
                result = table[static_cast<std::size_t>(idx) + 1].Category;
            }
        }
    return chosen ? result : table.front().Category;
}

// ---- the finder ---------------------------------------------------------------------------

void TSolidWasteCategoryFinder::Calculate(ISolidWasteData& data, TQsObject* AElement, TQsObject*& ACategory,
                                          TQsObject*& ANuclide) {
    TSolidWasteCategoryFinder finder(data, AElement);
    finder.DoCalculate(ACategory, ANuclide);
}

void TSolidWasteCategoryFinder::DoCalculate(TQsObject*& ACategory, TQsObject*& ANuclide) {
    ACategory = nullptr;
    ANuclide = nullptr;
    TNuclearVectors v(FData);
    // the technological system's vector: none is kept in this system
    Log::Info(kSrcCalculate, Format("Не определен нуклидный вектор для технологической системы для объекта %s",
                                    FData.Caption(FElement)));
    TQsObject* room = FData.Room(FElement);
    TQsObject* roomRO = room ? FData.RoomRO(room) : nullptr;
    if (roomRO) v.Vector = FData.Link(roomRO, "nuclideVector");
    if (!v.Vector) {
        Log::Warning(kSrcCalculate, Format("Не определен нуклидный вектор для помещения %s", FData.Caption(room)));
        // the building's vector: none is kept in this system either
        Log::Info(kSrcCalculate, Format("Не определен нуклидный вектор для здания %s", FData.Caption(room)));
        if (roomRO)
            if (TQsObject* gamma = FData.Link(roomRO, "compositionGammaEmittingIsotopes"))
                v.GammaIsotops.push_back(gamma);
    }
    if (v.IsEmpty()) return;
    v.CalculateSpecificActivity(FElement);
    v.DetectRAO();
    ACategory = v.GetCategory();
    ANuclide = v.CalculatedNuclideType;
}

// ---- the information system ---------------------------------------------------------------

namespace {

TQsObject* KeyObject(const char* key) {
    TQsObject* o = Ostrand().GetQsObject(key);
    if (!o) throw Exception(std::string("Не найден объект схемы данных \"") + key + "\"");
    return o;
}

// The category table of the connected project: built on first need and kept while the
// handbook stays the same object (a new connection brings new objects).
struct TCategoryCache {
    std::mutex Lock;
    std::string HandbookGuid;
    TSolidWasteCategoryFinder::TCategories Table;
};

TCategoryCache& Cache() {
    static TCategoryCache cache;
    return cache;
}

}  // namespace

std::string TOstrandSolidWasteData::Caption(TQsObject* obj) {
    return obj ? obj->name() + " (" + obj->guidText() + ")" : "[nil]";
}

std::optional<double> TOstrandSolidWasteData::Number(TQsObject* obj, const char* attKey) {
    if (!obj) return std::nullopt;
    const TQsVariant v = obj->GetValue(attKey);
    if (QsIsNull(v)) return std::nullopt;
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* t = std::get_if<std::string>(&v)) {
        if (t->empty()) return std::nullopt;
        double d;
        if (TryStrToFloat(*t, d)) return d;
        throw Exception(Format("\"%s\" не является числом (атрибут %s объекта %s)", *t, attKey, Caption(obj)));
    }
    throw Exception(Format("Значение атрибута %s объекта %s не является числом", attKey, Caption(obj)));
}

TQsObject* TOstrandSolidWasteData::Link(TQsObject* obj, const char* attKey) {
    return obj ? obj->GetQsObjectLink(attKey) : nullptr;
}

std::vector<TQsObject*> TOstrandSolidWasteData::Collection(TQsObject* obj, const char* attKey) {
    std::vector<TQsObject*> out;
    if (!obj) return out;
    if (TQsObjCollectionObjects* items = obj->GetObjectsCollection(attKey))
        for (TQsObject* item : *items) out.push_back(item);
    return out;
}

TQsObject* TOstrandSolidWasteData::Object(const char* objectKey) { return KeyObject(objectKey); }

bool TOstrandSolidWasteData::IsObject(TQsObject* obj, const char* objectKey) {
    TQsObject* key = Ostrand().GetQsObject(objectKey);
    return obj && key && (obj == key || obj->guidText() == key->guidText());
}

TQsObject* TOstrandSolidWasteData::Room(TQsObject* element) {
    auto* w = dynamic_cast<TWorkspaceObject*>(element);
    return w ? w->Room() : nullptr;
}

TQsObject* TOstrandSolidWasteData::RoomRO(TQsObject* room) {
    auto* r = dynamic_cast<TCustomRoom*>(room);
    return r ? r->GetRoomRO() : nullptr;
}

const TSolidWasteCategoryFinder::TCategories& TOstrandSolidWasteData::Categories() {
    TCategoryCache& cache = Cache();
    std::lock_guard g(cache.Lock);
    TQsObject* handbook = KeyObject("oSolidWasteCategoriesHandbook");
    if (cache.HandbookGuid == handbook->guidText() && !cache.HandbookGuid.empty()) return cache.Table;
    TQsCls* cls = Ostrand().GetCls("categoryTPO");
    if (!cls) throw Exception("Не найден класс схемы данных \"categoryTPO\"");
    std::optional<TQsJson> def = TSearchDef::ByRootObjAndClassGuids(handbook->guidText(), cls->guidText());
    if (!def) throw Exception("Не GUID в определении поиска категорий");
    std::vector<TQsObject*> found;
    if (std::unique_ptr<TQsObjSearchList> list = Ostrand().QsGetQsObjectListBySearch(*def, false))
        for (TQsObject* o : *list) found.push_back(o);
    cache.Table = TSolidWasteCategoryFinder::BuildCategories(*this, found);
    cache.HandbookGuid = handbook->guidText();
    return cache.Table;
}

void TSolidWasteCategoryFinder::Calculate(TFacilityElement* AElement, TQsObject*& ACategory, TQsObject*& ANuclide) {
    TOstrandSolidWasteData data;
    Calculate(data, AElement, ACategory, ANuclide);
}

}  // namespace cvp
