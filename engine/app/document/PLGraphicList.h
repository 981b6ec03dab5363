#pragma once
// The display list of a drawing document: one element object per element id (entry id - 1),
// held for the live top-level elements and empty for sub-elements, deleted ids and elements whose
// record could not be read. The list owns its objects; every operation holds the list's lock.
#include "engine/elements/PLElement.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cvp {

class TPLFile;

// Told of the entries a build of the list makes, in their order, on the building thread.
class IListBuildObserver {
public:
    virtual ~IListBuildObserver() = default;
    // Entry i of the count being built holds e from now on (null: no object).
    virtual void Built(int i, int count, TPLElement* e) = 0;
    // The build stops short: the entries built are released when this returns.
    virtual void Abandoned() = 0;
};

class TPLGraphicList {
public:
    void LockGraphicList() { FGLock.lock(); }
    void UnLockGraphicList() { FGLock.unlock(); }
    void lock() { FGLock.lock(); }
    void unlock() { FGLock.unlock(); }

    // Rebuilds every entry from the document's element store. A record that cannot be read gets
    // no object and a line in the document's error log; the store is left as it is.
    void GenerateList(TPLFile& pfile);
    // The same, with check called for each id before its entry is built: a false answer stops the
    // build, leaves the list empty and answers false. What the document has following its load
    // (TPLFile::FollowLoadWithBatches) is told of each entry.
    bool GenerateList(TPLFile& pfile, const std::function<bool(std::int32_t)>& check);
    // A fresh object from the store for a live top-level id; nothing otherwise.
    void ReGenerateElement(std::int32_t EId, TPLFile& pfile);
    void Clear();
    // Releases the object of entry i; the entry stays, empty.
    void Delete(int i);
    void Add(std::unique_ptr<TPLElement> pe);
    TPLElement* GetElement(int i) const;
    // Calls f(i, element) for the held objects of the entries below n, in their order, under one
    // hold of the lock (a walk of the whole list without a lock an entry).
    template <typename F>
    void ForEachElement(int n, F&& f) const {
        std::lock_guard<std::recursive_mutex> g(FGLock);
        const int m = std::min(n, static_cast<int>(FList.size()));
        for (int i = 0; i < m; ++i)
            if (TPLElement* e = FList[static_cast<std::size_t>(i)].get()) f(i, *e);
    }
    // Entry ID - 1 holds pe from now on (the list grows with empty entries when shorter).
    void Replace(std::unique_ptr<TPLElement> pe, std::int32_t ID);
    int GetCount() const;
    // Entries after the last full build or add.
    int BuiltCount() const { return FCount; }
    // Goes up with every change of an entry, and with Touch: what was drawn from the objects
    // before (the document's draw batches) is out of date.
    std::uint64_t Version() const { return FVersion; }
    // An object of the list changed in place (its record rewritten, its colour recomputed).
    void Touch() { ++FVersion; }

private:
    mutable std::recursive_mutex FGLock;
    int FCount = 0;
    std::uint64_t FVersion = 0;
    std::vector<std::unique_ptr<TPLElement>> FList;
};

}  // namespace cvp
