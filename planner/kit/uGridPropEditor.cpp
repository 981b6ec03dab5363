/*
 * Turns registered class descriptions into rows of a property grid and routes cell edits back
 * through the same descriptions. ObjectRtti resolves a description once against the bound grids
 * and views, so binding has to come before a class's first use. ShowEditor picks the level for the
 * class's marker, building it if the grid has none, and refills it from the object on each call.
 * Edits return through WriteBack, which takes the record from FShown and the object from the
 * grid's tag; row numbers index fPropViewPairList throughout.
 */
#include "planner/kit/uGridPropEditor.h"

#include <QTableWidget>

namespace cvp {

namespace {

constexpr int kMaxValues = 10000;
constexpr const char* kCaptionProp = "gridCaptionProp";
constexpr const char* kExpandedProp = "gridPropsExpanded";

// Zero and false are values, not ends of a list: only an invalid or null variant or an empty text
// counts as empty.
bool IsEmptyValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// Compares in the type of the current value, so an int 5 equals an edited text "5". The conversion
// works on a copy; the setter still gets the value as the grid sent it.
bool SameValue(const QVariant& current, QVariant value) {
    if (current.isValid() && value.metaType() != current.metaType() && value.canConvert(current.metaType()))
        value.convert(current.metaType());
    return current == value;
}

}  // namespace

const TGridPropProperty* TGridPropClass::Find(const std::string& name) const {
    for (const auto& p : Properties)
        if (p.Name == name) return &p;
    return nullptr;
}

void TGridPropEditor::Init() { FHeadersStyle.Font.setBold(true); }

void TGridPropEditor::Finalyze() {
    // FClasses and FMarkers are kept, so registered descriptions and the tag addresses stay valid.
    fGridBinds.clear();
    fGridViewBinds.clear();
    fGridGridTypeDict.clear();
    fObjTypeInfoDict.clear();
    FShown.clear();
}

// Set nodes don't move, and a repeated insert returns the existing element, so one marker yields
// one address that FindLevel can look up.
const void* TGridPropEditor::MarkerTag(std::type_index marker) { return &*FMarkers.insert(marker).first; }

void TGridPropEditor::BindGrid(std::type_index userGridClass, TPropGrid* grid) {
    fGridBinds[userGridClass] = grid;
    if (!grid) return;
    // With the levels gone, the row views and the shown record kept for this grid must go too;
    // ShowEditor builds both again.
    grid->ClearLevels();
    fGridGridTypeDict.erase(grid);
    FShown.erase(grid);
}

void TGridPropEditor::BindGridView(std::type_index userGridViewClass, const TPropGridView* view) {
    fGridViewBinds[userGridViewClass] = view;
}

void TGridPropEditor::RegisterClass(std::type_index type, TGridPropClass description) {
    // FShown points to the record and the record to the description, so both are dropped before
    // the description is replaced. Edits in a grid that showed the class are then ignored until
    // the next ShowEditor.
    if (const auto old = fObjTypeInfoDict.find(type); old != fObjTypeInfoDict.end()) {
        for (auto it = FShown.begin(); it != FShown.end();)
            it = it->second == old->second.get() ? FShown.erase(it) : std::next(it);
        fObjTypeInfoDict.erase(old);
    }
    FClasses[type] = std::move(description);
}

// The reference holds until the type is registered again or Finalyze runs. An unregistered type
// gets a record without a grid type, which ShowEditor ignores.
const TGridPropObjectRtti& TGridPropEditor::ObjectRtti(std::type_index type) {
    if (auto it = fObjTypeInfoDict.find(type); it != fObjTypeInfoDict.end()) return *it->second;
    auto rtti =
        std::make_unique<TGridPropObjectRtti>(TGridPropObjectRtti{type, std::nullopt, nullptr, {}, {}, {}, nullptr});
    const auto cls = FClasses.find(type);
    if (cls != FClasses.end()) {
        const TGridPropClass& c = cls->second;
        rtti->fClass = &c;
        // With several grid attributes the last one wins.
        for (const auto& attribute : c.Attributes) {
            rtti->fGridType = attribute.fGidType;
            const auto bound = fGridBinds.find(attribute.fGidType);
            rtti->fDefaultGrid = bound != fGridBinds.end() ? bound->second : nullptr;
        }
        // A property with the conventional name but another number of indexes is not used for the
        // convention.
        if (const auto* p = c.Find(kCaptionProp); p && p->IndexCount == 0) rtti->fLevelCaptionPropName = kCaptionProp;
        if (const auto* p = c.Find(kExpandedProp); p && p->IndexCount == 1)
            rtti->fGridPropsExpandedPropName = kExpandedProp;
        // The map sorts the rows: sort orders 30, 10, 20 become rows 2, 0, 1. A duplicate throws
        // before the record is stored, so the next call raises again.
        std::map<int, const TGridPropProperty*> bySortOrder;
        for (const auto& p : c.Properties) {
            if (!p.View) continue;
            if (!bySortOrder.emplace(p.View->fSortOrder, &p).second)
                throw EGridPropError("Two properties of " + std::string(type.name()) + " have the sort order " +
                                     std::to_string(p.View->fSortOrder) + ": " + p.Name);
        }
        for (const auto& [order, p] : bySortOrder) {
            const auto view = fGridViewBinds.find(p->View->fGidViewType);
            rtti->fPropViewPairList.emplace_back(p->Name, view != fGridViewBinds.end() ? view->second : nullptr);
        }
    }
    return *fObjTypeInfoDict.emplace(type, std::move(rtti)).first->second;
}

void TGridPropEditor::ShowEditor(void* obj, std::type_index type, TPropGrid* grid) {
    if (!obj) return;
    const TGridPropObjectRtti& rtti = ObjectRtti(type);
    if (!rtti.fGridType) return;
    if (!grid) grid = rtti.fDefaultGrid.data();
    if (!grid) return;
    grid->SetTagObject(obj);
    const void* tag = MarkerTag(*rtti.fGridType);
    TPropGridLevel* level = grid->FindLevel(tag);
    if (!level) {
        BuildLevel(*grid, rtti);
        level = grid->FindLevel(tag);
    }
    grid->ShowLevel(*level);
    // WriteBack needs this record to turn a row number into a property.
    FShown[grid] = &rtti;
    FillLevel(*grid, *level, rtti, obj);
}

void TGridPropEditor::BuildLevel(TPropGrid& grid, const TGridPropObjectRtti& rtti) {
    grid.AddLevel(MarkerTag(*rtti.fGridType));
    auto& views = fGridGridTypeDict[&grid][*rtti.fGridType];
    views.clear();
    // Rows without a bound view get no entry, and FillLevel passes null for them.
    for (int i = 0; i < static_cast<int>(rtti.fPropViewPairList.size()); ++i)
        if (const TPropGridView* v = rtti.fPropViewPairList[static_cast<std::size_t>(i)].second) views[i] = v;
    // A handler the grid already has is kept.
    if (!grid.OnValueChanged)
        grid.OnValueChanged = [this, g = &grid](TPropGridLevel&, int row, int record, int column,
                                                const QVariant& value) { WriteBack(*g, row, record, column, value); };
}

void TGridPropEditor::FillLevel(TPropGrid& grid, TPropGridLevel&, const TGridPropObjectRtti& rtti, const void* obj) {
    const TGridPropClass& c = *rtti.fClass;
    if (!rtti.fLevelCaptionPropName.empty())
        grid.SetCaption(c.Find(rtti.fLevelCaptionPropName)->Get(obj, 0, 0).toString());
    const auto& views = fGridGridTypeDict[&grid][*rtti.fGridType];
    const TGridPropProperty* expanded =
        rtti.fGridPropsExpandedPropName.empty() ? nullptr : c.Find(rtti.fGridPropsExpandedPropName);

    std::vector<TPropGrid::TRowData> rows;
    for (int i = 0; i < static_cast<int>(rtti.fPropViewPairList.size()); ++i) {
        const std::string& name = rtti.fPropViewPairList[static_cast<std::size_t>(i)].first;
        const TGridPropProperty& p = *c.Find(name);
        const TGridPropProperty* captions = c.Find(name + "Captions");
        if (captions && captions->IndexCount != 1) captions = nullptr;
        TPropGrid::TRowData row;
        row.Caption = captions ? captions->Get(obj, -1, 0).toString() : QString();
        // The index is the row number, not the sort order.
        row.Expanded = expanded ? expanded->Get(obj, i, 0).toBool() : true;
        const auto view = views.find(i);
        row.View = view != views.end() ? view->second : nullptr;
        if (captions) {
            for (int k = 0; k < kMaxValues; ++k) {
                const QVariant v = captions->Get(obj, k, 0);
                if (IsEmptyValue(v)) break;
                row.ColumnCaptions.push_back(v.toString());
            }
        } else {
            row.ColumnCaptions.push_back(QString());
        }
        if (p.IndexCount == 0) {
            // A plain value is added even when empty, so its cell exists.
            row.Values.push_back({p.Get(obj, 0, 0)});
        } else if (p.IndexCount == 1) {
            std::vector<QVariant> values;
            for (int k = 0; k < kMaxValues; ++k) {
                QVariant v = p.Get(obj, k, 0);
                if (IsEmptyValue(v)) break;
                values.push_back(std::move(v));
            }
            // One index gives a single record with the values as its columns, even when there are
            // none.
            row.Values.push_back(std::move(values));
        } else {
            // The first index is the record, the second the column. With "a", "b", "" for r = 0
            // and "" at (1, 0), the result is one record of two values.
            for (int r = 0; r < kMaxValues; ++r) {
                std::vector<QVariant> values;
                for (int k = 0; k < kMaxValues; ++k) {
                    QVariant v = p.Get(obj, r, k);
                    if (IsEmptyValue(v)) break;
                    values.push_back(std::move(v));
                }
                if (values.empty()) break;
                row.Values.push_back(std::move(values));
            }
        }
        rows.push_back(std::move(row));
    }
    // Writes into the active level, so ShowEditor calls ShowLevel first.
    grid.FillLevel(*grid.ActiveLevel(), rows, FHeadersStyle);
}

void TGridPropEditor::WriteBack(TPropGrid& grid, int row, int record, int column, const QVariant& value) {
    if (record < 0 || column < 0) return;
    const auto shown = FShown.find(&grid);
    void* obj = grid.TagObjectMutable();
    if (shown == FShown.end() || !obj) return;
    const TGridPropObjectRtti& rtti = *shown->second;
    if (row < 0 || row >= static_cast<int>(rtti.fPropViewPairList.size())) return;
    const TGridPropProperty& p = *rtti.fClass->Find(rtti.fPropViewPairList[static_cast<std::size_t>(row)].first);
    if (!p.Set) return;
    // Reverses the layout of FillLevel: record 2, column 3 becomes (0, 0) for a plain property,
    // (3, 0) for one index and (2, 3) for two.
    int i = 0, j = 0;
    if (p.IndexCount == 1)
        i = column;
    else if (p.IndexCount == 2) {
        i = record;
        j = column;
    }
    // An edit that leaves the value equal does not reach the setter.
    if (!SameValue(p.Get(obj, i, j), value)) p.Set(obj, i, j, value);
}

}  // namespace cvp
