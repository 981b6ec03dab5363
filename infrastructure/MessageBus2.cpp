#include "infrastructure/MessageBus2.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <thread>

namespace cvp {

namespace {
// Entries whose handlers run on this thread now (innermost last), so that a handler may
// unsubscribe its own object without waiting for itself.
thread_local std::vector<const void*> tRunning;
}

struct TMessageBus2::TEntry {
    const void* Client;
    THandlerKind Kind;
    int32_t Priority;
    uint64_t Order;
    TCall Call;
    std::atomic<bool> Alive{true};
    std::atomic<int> Running{0};  // threads inside the handler now

    // -1 (the default) sorts after every explicit priority.
    int64_t SortKey() const {
        return Priority == -1 ? std::numeric_limits<int32_t>::max() : static_cast<int64_t>(Priority);
    }
};

TMessageBus2::TMessageBus2() = default;
TMessageBus2::~TMessageBus2() = default;

void TMessageBus2::Add(const std::type_info& type, const void* client, THandlerKind kind, int32_t priority,
                       TCall call) {
    std::lock_guard lock(FLock);
    auto entry = std::make_shared<TEntry>();
    entry->Client = client;
    entry->Kind = kind;
    entry->Priority = priority;
    entry->Order = FNextOrder++;
    entry->Call = std::move(call);
    auto& list = FEvents[std::type_index(type)];
    auto at = std::upper_bound(list.begin(), list.end(), entry,
                               [](const auto& a, const auto& b) { return a->SortKey() < b->SortKey(); });
    list.insert(at, std::move(entry));
}

void TMessageBus2::Unsubscribe(const void* client) {
    std::vector<std::shared_ptr<TEntry>> removed;
    {
        std::lock_guard lock(FLock);
        for (auto& [type, list] : FEvents)
            std::erase_if(list, [&](const std::shared_ptr<TEntry>& e) {
                if (e->Client != client) return false;
                e->Alive = false;
                removed.push_back(e);
                return true;
            });
    }
    for (auto& e : removed) {
        int own = static_cast<int>(std::count(tRunning.begin(), tRunning.end(), e.get()));
        while (e->Running.load() > own) std::this_thread::yield();
    }
}

void TMessageBus2::Dispatch(const std::type_info& type, void* msg) {
    std::vector<std::shared_ptr<TEntry>> snapshot;
    {
        std::lock_guard lock(FLock);
        auto it = FEvents.find(std::type_index(type));
        if (it == FEvents.end()) return;
        snapshot = it->second;
    }
    for (auto& e : snapshot) {
        // Counted before the check, so that Unsubscribe either sees this call or prevents it.
        ++e->Running;
        struct TDone {
            TEntry& Entry;
            ~TDone() {
                tRunning.pop_back();
                --Entry.Running;
            }
        } done{*e};
        tRunning.push_back(e.get());
        if (e->Alive) e->Call(*this, msg);
    }
}

std::size_t TMessageBus2::Count(const std::type_info& type) const {
    std::lock_guard lock(FLock);
    auto it = FEvents.find(std::type_index(type));
    return it == FEvents.end() ? 0 : it->second.size();
}

TMessageBus2& MessageBus() {
    // Never destroyed: modules unsubscribe in their own teardown, whatever order it runs in.
    static TMessageBus2* bus = new TMessageBus2();
    return *bus;
}

}  // namespace cvp
