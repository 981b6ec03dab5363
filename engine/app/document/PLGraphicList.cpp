/*
 * Builds and changes the list of element objects that a drawing is displayed from. GenerateList
 * walks the ids from 1 to the last one and loads top-level elements from the store, while
 * ReGenerateElement and Replace renew single entries. Entry positions follow from ids, so empty
 * entries are kept. The lock is recursive, which lets methods that hold it call one another.
 */
#include "engine/app/document/PLGraphicList.h"

#include "engine/app/document/PLFile.h"

namespace cvp {

void TPLGraphicList::GenerateList(TPLFile& pfile) {
    GenerateList(pfile, [](std::int32_t) { return true; });
}

bool TPLGraphicList::GenerateList(TPLFile& pfile, const std::function<bool(std::int32_t)>& check) {
    IListBuildObserver* const observer = pfile.BatchFollower();
    Clear();
    std::lock_guard<std::recursive_mutex> g(FGLock);
    const std::int32_t last = pfile.FLastId;
    FList.clear();
    FList.reserve(static_cast<std::size_t>(last));
    for (std::int32_t id = 1; id <= last; ++id) {
        if (!check(id)) {
            // The observer is told before Clear, while the objects it was given still exist.
            if (observer) observer->Abandoned();
            Clear();
            return false;
        }
        std::unique_ptr<TPLElement> e;
        // A complex id of 0 marks a top-level element. Other ids still get an empty entry below,
        // so that id 7 always lands in entry 6.
        if (pfile.ElementExist(id) && pfile.ComplexIdAt(pfile.IdcRecord(id)) == 0) {
            e = pfile.getElementFromFile(id);
            if (!e) pfile.Log("Ошибка загрузки элемента eid:" + std::to_string(id));
        }
        FList.push_back(std::move(e));
        if (observer) observer->Built(id - 1, last, FList.back().get());
        if (pfile.FTrack.Visible()) pfile.FTrack.SetTrackPosition(100.0 * id / last);
    }
    FCount = static_cast<int>(FList.size());
    ++FVersion;
    return true;
}

void TPLGraphicList::ReGenerateElement(std::int32_t EId, TPLFile& pfile) {
    std::lock_guard<std::recursive_mutex> g(FGLock);
    // A sub-element or a dead id leaves its entry and the version unchanged.
    if (!pfile.ElementExist(EId) || pfile.ComplexIdAt(pfile.IdcRecord(EId)) != 0) return;
    Replace(pfile.getElementFromFile(EId), EId);
}

void TPLGraphicList::Clear() {
    std::lock_guard<std::recursive_mutex> g(FGLock);
    ++FVersion;
    FList.clear();
    FCount = 0;
}

void TPLGraphicList::Delete(int i) {
    std::lock_guard<std::recursive_mutex> g(FGLock);
    ++FVersion;
    if (i >= 0 && i < static_cast<int>(FList.size())) FList[static_cast<std::size_t>(i)].reset();
}

void TPLGraphicList::Add(std::unique_ptr<TPLElement> pe) {
    std::lock_guard<std::recursive_mutex> g(FGLock);
    ++FVersion;
    FList.push_back(std::move(pe));
    ++FCount;
}

TPLElement* TPLGraphicList::GetElement(int i) const {
    std::lock_guard<std::recursive_mutex> g(FGLock);
    if (i < 0 || i >= static_cast<int>(FList.size())) return nullptr;
    return FList[static_cast<std::size_t>(i)].get();
}

void TPLGraphicList::Replace(std::unique_ptr<TPLElement> pe, std::int32_t ID) {
    std::lock_guard<std::recursive_mutex> g(FGLock);
    ++FVersion;
    if (ID < 1) return;
    // Growing here does not change FCount, so BuiltCount may be lower than GetCount.
    if (static_cast<std::size_t>(ID) > FList.size()) FList.resize(static_cast<std::size_t>(ID));
    FList[static_cast<std::size_t>(ID - 1)] = std::move(pe);
}

int TPLGraphicList::GetCount() const {
    std::lock_guard<std::recursive_mutex> g(FGLock);
    return static_cast<int>(FList.size());
}

}  // namespace cvp
