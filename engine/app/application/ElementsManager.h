#pragma once
// `TElementsManager`: element queries and selection across every open document of the CAD
// application (all elements of some kinds, those in the fence, of a level, the selected ones and
// their range), the preparation of an element list for an editing operation, and a dynamic
// element list of its own. Result arrays hold the documents' own objects; callers must not free
// them.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class IView;
class TCADApplication;
class TPLElement;
class TPLFile;

using TElementsArray = std::vector<TPLElement*>;

class TElementsManager {
public:
    explicit TElementsManager(TCADApplication& pa);
    ~TElementsManager();
    TElementsManager(const TElementsManager&) = delete;
    TElementsManager& operator=(const TElementsManager&) = delete;

    // An empty kind set lets every kind pass.
    TElementsArray GetElements(std::int32_t FileId, TElementTypeSet types, bool from_active);
    TElementsArray GetElementsInFence(std::int32_t FileId, TElementTypeSet types, TFenceMode fence_mode,
                                      bool from_active);
    TElementsArray GetElementsByLevel(TPLFile* pf, const std::string& LName);
    TElementsArray GetSelectedElements(std::int32_t FileId, TElementTypeSet types, bool from_active, bool visible_only);
    bool GetRangeFromSelectedElems(TRange3D& rng);
    void FilterElements(TElementsArray& el_list, bool check_file, bool check_ecodes, std::string& info_message);
    void ClearSelection(bool send_event);
    // The hits name element objects; an empty kind set selects nothing.
    void SelectElements(const TSelectionBuffer& sb, TElementTypeSet types, const TFenceVolume& fv,
                        TSelectionMode sel_mode, bool check_range);
    void SelectAllElements();
    // Every element of every document of the kinds (and that accept lets pass, when given) gets
    // the mode; smNew clears every selection first. Redraws and reports the new count.
    void SelectElementsByFilter(TElementTypeSet types, TSelectionMode sel_mode,
                                const std::function<bool(TPLElement*)>& accept = {});
    // The same over the listed elements (each in the document of its FileId), or over every
    // element without a list; neither redraws nor reports.
    void SelectListedElements(const TElementsArray* list, TElementTypeSet types,
                              const std::function<bool(TPLElement*)>& accept, TSelectionMode sel_mode);
    // The selected elements of every document.
    std::int32_t SelectionTotal() const { return TotalSelection(); }
    // Deletes the active drawing's selection; false when nothing was deleted.
    bool DeleteSelElements();

    // The dynamic list is the command manager's (one list): elements kept for the caller, and
    // elements handed over, which the list frees when it is emptied.
    void AddDynamicElement(TPLElement* ce, bool set_styles);
    void AddDynamicElement(std::unique_ptr<TPLElement> ce, bool set_styles);
    void ClearDList();
    // Frees the handed-over elements, each on its own (a failure is logged), and empties the list.
    void ClearDListAndFreeElements();
    const TElementsArray& DynamicList() const;
    // Draws the list into a view whose context is current, over the command manager's placement.
    void DrawDynamicList(IView* vp);
    // Draws the list into every visible view.
    void DrawDList();

private:
    std::vector<TPLFile*> Visited(std::int32_t FileId, bool from_active) const;
    template <class F>
    static void ForEachTop(TPLFile& f, F&& fn);
    std::int32_t TotalSelection() const;
    static void ApplyMode(TPLFile& f, std::int32_t eid, TSelectionMode mode);
    void RedrawAll();

    TCADApplication& PA;
};

}  // namespace cvp
