#pragma once
// `TGridPropEditor`: shows the properties of an object in a `TPropGrid` and writes edits back into it.
// In place of run-time attributes a class describes itself once with `RegisterGridPropClass<T>()`:
// `Grid<TMarker>()` names (by a marker type) the grid it is shown in (`TGridPropAttribute`), and each
// property to show gets `View<TViewMarker>(sortOrder)` (`TGridViewPropAttribute`). Rows follow the sort
// orders; a row's values appear in the view bound to its view marker. Name conventions of the class:
// "gridCaptionProp" (the level's caption), "gridPropsExpanded" (indexed by row: starts expanded), and for a
// property P the indexed property "PCaptions" (-1: row caption; 0, 1, ...: column captions).
// Properties are plain or have one or two integer indexes; reading an indexed property stops at the first
// empty value (an invalid or null value, or an empty text), and at 10000 values at the most.
#include "infrastructure/uSingletonTemplate.h"
#include "planner/kit/PropGrid.h"
#include "platform/Exception.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EGridPropError, Exception);

struct TGridPropAttribute {
    std::type_index fGidType;
};

struct TGridViewPropAttribute {
    std::type_index fGidViewType;
    int fSortOrder = 0;
};

// One property of a class as the editor sees it.
struct TGridPropProperty {
    std::string Name;
    int IndexCount = 0;  // 0: plain; 1 or 2: integer indexes
    std::function<QVariant(const void* object, int i, int j)> Get;
    std::function<void(void* object, int i, int j, const QVariant& value)> Set;  // empty: read-only
    std::optional<TGridViewPropAttribute> View;
};

struct TGridPropClass {
    std::vector<TGridPropAttribute> Attributes;
    std::vector<TGridPropProperty> Properties;
    const TGridPropProperty* Find(const std::string& name) const;
};

// The editor's record of a shown class.
struct TGridPropObjectRtti {
    std::type_index fObjTypeInfo;
    std::optional<std::type_index> fGridType;
    QPointer<TPropGrid> fDefaultGrid;
    // Property name and the view bound to its view marker (null when none), in row order.
    std::vector<std::pair<std::string, const TPropGridView*>> fPropViewPairList;
    std::string fLevelCaptionPropName;
    std::string fGridPropsExpandedPropName;
    const TGridPropClass* fClass = nullptr;
};

template <class T>
class TGridPropClassBuilder;

class TGridPropEditor : public TSingletonOf<TGridPropEditor> {
public:
    // Binds the grid to the marker and removes all its levels.
    template <class TMarker>
    void BindGrid(TPropGrid* grid) {
        BindGrid(typeid(TMarker), grid);
    }
    void BindGrid(std::type_index userGridClass, TPropGrid* grid);
    // Binds a view (not owned) to the marker.
    template <class TMarker>
    void BindGridView(const TPropGridView* view) {
        BindGridView(typeid(TMarker), view);
    }
    void BindGridView(std::type_index userGridViewClass, const TPropGridView* view);

    // Shows obj's properties in grid, or in the grid bound to its class's marker when grid is null.
    // The object must outlive its showing in the grid.
    template <class T>
    void ShowEditor(T& obj, TPropGrid* grid = nullptr) {
        ShowEditor(&obj, typeid(obj), grid);
    }
    void ShowEditor(void* obj, std::type_index type, TPropGrid* grid);

    TGridStyle& headerStyle() { return FHeadersStyle; }

    // The description of a class; registering again replaces it.
    void RegisterClass(std::type_index type, TGridPropClass description);
    // The record of a class, made on first use; raises EGridPropError for two rows with one sort order.
    const TGridPropObjectRtti& ObjectRtti(std::type_index type);

protected:
    void Init() override;
    void Finalyze() override;

private:
    friend class TSingleton;
    TGridPropEditor() = default;
    const void* MarkerTag(std::type_index marker);
    void BuildLevel(TPropGrid& grid, const TGridPropObjectRtti& rtti);
    void FillLevel(TPropGrid& grid, TPropGridLevel& level, const TGridPropObjectRtti& rtti, const void* obj);
    void WriteBack(TPropGrid& grid, int row, int record, int column, const QVariant& value);

    std::map<std::type_index, QPointer<TPropGrid>> fGridBinds;
    std::map<std::type_index, const TPropGridView*> fGridViewBinds;
    // grid -> (grid marker -> (row -> view))
    std::map<const TPropGrid*, std::map<std::type_index, std::map<int, const TPropGridView*>>> fGridGridTypeDict;
    std::map<std::type_index, std::unique_ptr<TGridPropObjectRtti>> fObjTypeInfoDict;
    std::map<std::type_index, TGridPropClass> FClasses;
    std::set<std::type_index> FMarkers;  // stable addresses that tag the levels
    std::map<const TPropGrid*, const TGridPropObjectRtti*> FShown;
    TGridStyle FHeadersStyle;
};

// Describes T for the editor: RegisterGridPropClass<TRoomProps>().Grid<TMainGrid>()
//     .Property("Name", get, set).View<TNameView>(1).Indexed("NameCaptions", getCaption);
template <class T>
class TGridPropClassBuilder {
public:
    ~TGridPropClassBuilder() { TGridPropEditor::GetInstance().RegisterClass(typeid(T), std::move(FClass)); }

    template <class TMarker>
    TGridPropClassBuilder& Grid() {
        FClass.Attributes.push_back({typeid(TMarker)});
        return *this;
    }
    TGridPropClassBuilder& Property(std::string name, std::function<QVariant(const T&)> get,
                                    std::function<void(T&, const QVariant&)> set = {}) {
        TGridPropProperty p;
        p.Name = std::move(name);
        p.Get = [get](const void* o, int, int) { return get(*static_cast<const T*>(o)); };
        if (set) p.Set = [set](void* o, int, int, const QVariant& v) { set(*static_cast<T*>(o), v); };
        FClass.Properties.push_back(std::move(p));
        return *this;
    }
    TGridPropClassBuilder& Indexed(std::string name, std::function<QVariant(const T&, int)> get,
                                   std::function<void(T&, int, const QVariant&)> set = {}) {
        TGridPropProperty p;
        p.Name = std::move(name);
        p.IndexCount = 1;
        p.Get = [get](const void* o, int i, int) { return get(*static_cast<const T*>(o), i); };
        if (set) p.Set = [set](void* o, int i, int, const QVariant& v) { set(*static_cast<T*>(o), i, v); };
        FClass.Properties.push_back(std::move(p));
        return *this;
    }
    TGridPropClassBuilder& Indexed2(std::string name, std::function<QVariant(const T&, int, int)> get,
                                    std::function<void(T&, int, int, const QVariant&)> set = {}) {
        TGridPropProperty p;
        p.Name = std::move(name);
        p.IndexCount = 2;
        p.Get = [get](const void* o, int i, int j) { return get(*static_cast<const T*>(o), i, j); };
        if (set) p.Set = [set](void* o, int i, int j, const QVariant& v) { set(*static_cast<T*>(o), i, j, v); };
        FClass.Properties.push_back(std::move(p));
        return *this;
    }
    // The view attribute of the last property.
    template <class TViewMarker>
    TGridPropClassBuilder& View(int sortOrder) {
        if (FClass.Properties.empty()) throw EGridPropError("A view needs a property");
        FClass.Properties.back().View = TGridViewPropAttribute{typeid(TViewMarker), sortOrder};
        return *this;
    }

private:
    TGridPropClass FClass;
};

template <class T>
TGridPropClassBuilder<T> RegisterGridPropClass() {
    return {};
}

}  // namespace cvp
