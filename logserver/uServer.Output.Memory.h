#pragma once
// `TServerOutputMemory`: keeps the last `Count` records (every level-0 record besides) in memory and
// writes them to a file on `SaveToFile`: on the "save" command, or when the owner ends without
// "success". `TBoundsQueue` is the bounded queue behind it.
#include "logserver/uServer.Output.h"

#include <list>
#include <mutex>

namespace cvp {

// A first-in first-out queue that keeps at most MaxCount items that are not important; the oldest
// of those goes when one more comes. Important items are never dropped and not counted.
template <class T>
class TBoundsQueue {
public:
    explicit TBoundsQueue(int32_t maxCount) : FMaxCount(maxCount) {}

    void Enqueue(T value, bool important) {
        FItems.push_back({important, std::move(value)});
        if (important) return;
        ++FCurCount;
        if (FCurCount <= FMaxCount) return;
        for (auto it = FItems.begin(); it != FItems.end(); ++it)
            if (!it->Important) {
                FItems.erase(it);
                --FCurCount;
                break;
            }
    }
    bool Dequeue(T& value) {
        if (FItems.empty()) return false;
        if (!FItems.front().Important) --FCurCount;
        value = std::move(FItems.front().Value);
        FItems.pop_front();
        return true;
    }
    std::size_t Size() const { return FItems.size(); }

private:
    struct TItem {
        bool Important;
        T Value;
    };
    std::list<TItem> FItems;
    int32_t FMaxCount;
    int32_t FCurCount = 0;
};

class TServerOutputMemory : public TServerFormatOutput {
public:
    explicit TServerOutputMemory(const TLogFileOptions& options);
    void Write(const TLogInfo& info) override;
    // Writes every kept record, in order, to fileName (the options' FileName when empty), replacing
    // the file; the queue is empty afterwards.
    void SaveToFile(const std::string& fileName);
    std::string FileName() const;

private:
    std::mutex FLock;
    TBoundsQueue<TLogInfo> FQueue;
};

}  // namespace cvp
