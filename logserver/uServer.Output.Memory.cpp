/*
 * Write only queues records under the lock; SaveToFile drains the queue through a plain text
 * output that lives for that one call.
 */
#include "logserver/uServer.Output.Memory.h"

#include "logserver/uServer.Output.Plain.h"

namespace cvp {

namespace {

int32_t CountOf(const TLogFileOptions& options) {
    auto* o = dynamic_cast<const TLogFileMemoryOptions*>(&options);
    // With 0, each record that is not important is dropped as soon as it is queued.
    return o ? o->Count : 0;
}

}  // namespace

TServerOutputMemory::TServerOutputMemory(const TLogFileOptions& options)
    : TServerFormatOutput(options), FQueue(CountOf(options)) {}

std::string TServerOutputMemory::FileName() const {
    auto* o = dynamic_cast<const TLogFileMemoryOptions*>(&FOptions);
    return o ? o->FileName : std::string();
}

void TServerOutputMemory::Write(const TLogInfo& info) {
    std::lock_guard lock(FLock);
    FQueue.Enqueue(info, info.Level == ulogINDIRECT);
}

void TServerOutputMemory::SaveToFile(const std::string& fileName) {
    std::lock_guard lock(FLock);
    // The output keeps a reference to these options, so they are declared before it and outlive
    // it. The lock is held for the whole save, and a Write meanwhile waits.
    TLogFilePlainTextOptions target(fileName.empty() ? FileName() : fileName);
    target.Mode = lfmOverwrite;
    TServerOutputPlain plain(target);
    TLogInfo info;
    while (FQueue.Dequeue(info)) plain.Write(info);
}

}  // namespace cvp
