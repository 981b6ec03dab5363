#include "infrastructure/uSingletonTemplate.h"

#include "platform/ScopeGuard.h"

#include <memory>
#include <mutex>
#include <vector>

namespace cvp {

// The instances in order of creation. Freed at the end of the process, last first.
class TSingletonRegistry {
public:
    struct TEntry {
        std::type_index Type;
        std::unique_ptr<TSingleton> Instance;
    };

    static TSingletonRegistry& Get() {
        static TSingletonRegistry registry;
        return registry;
    }

    ~TSingletonRegistry() { FinalizeAll(); }

    TSingleton& Obtain(const std::type_info& type, TSingleton::TCreate create) {
        std::lock_guard lock(FLock);
        for (auto& e : FEntries)
            if (e.Type == type) return *e.Instance;
        // Registered before Init, so that Init asking for its own class gets this instance.
        FEntries.push_back({std::type_index(type), std::unique_ptr<TSingleton>(create())});
        TSingleton* created = FEntries.back().Instance.get();
        ScopeFail undo([&] { Destroy(created, false); });
        created->Init();
        return *created;
    }

    void Release(const std::type_info& type) {
        std::unique_lock lock(FLock);
        for (auto& e : FEntries)
            if (e.Type == type) {
                Destroy(e.Instance.get(), true);
                return;
            }
    }

    bool Registered(const std::type_info& type) {
        std::lock_guard lock(FLock);
        for (auto& e : FEntries)
            if (e.Type == type) return true;
        return false;
    }

    void FinalizeAll() {
        std::lock_guard lock(FLock);
        while (!FEntries.empty()) Destroy(FEntries.back().Instance.get(), true);
    }

private:
    // Takes the instance out of the registry first, so that its Finalyze sees it gone.
    void Destroy(TSingleton* instance, bool finalize) {
        std::unique_ptr<TSingleton> owned;
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
            if (it->Instance.get() == instance) {
                owned = std::move(it->Instance);
                FEntries.erase(it);
                break;
            }
        if (owned && finalize) owned->Finalyze();
    }

    std::recursive_mutex FLock;
    std::vector<TEntry> FEntries;
};

TSingleton& TSingleton::Obtain(const std::type_info& type, TCreate create) {
    return TSingletonRegistry::Get().Obtain(type, create);
}

void TSingleton::Release(const std::type_info& type) { TSingletonRegistry::Get().Release(type); }

bool TSingleton::Registered(const std::type_info& type) { return TSingletonRegistry::Get().Registered(type); }

void TSingleton::FinalizeAll() { TSingletonRegistry::Get().FinalizeAll(); }

}  // namespace cvp
