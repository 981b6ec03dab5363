#include "logserver/uServer.Output.Thread.h"

#include <vector>

namespace cvp {

TServerOutputThread::TServerOutputThread(const TWaitEvent& terminate, TWaitEvent& message, TLoggerQueue& queue,
                                         TServerOutput& output, std::atomic<uint64_t>& written)
    : FTerminate(terminate), FMessage(message), FQueue(queue), FOutput(output), FWritten(written), FThread([this] {
          Execute();
      }) {}

TServerOutputThread::~TServerOutputThread() { WaitFor(); }

void TServerOutputThread::Finish() {
    FFinish = true;
    FMessage.Set();
}

void TServerOutputThread::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TServerOutputThread::Execute() {
    // Records are taken a batch at a time; the batch written goes back to the queue as room for
    // later records (their texts keep their memory).
    std::vector<TLogInfo> batch;
    std::size_t count = 0, next = 0;
    bool stopped = false;
    while (!stopped && WaitAny({&FTerminate, &FMessage}, -1) == 1) {
        // Reset first: a record queued into the empty queue while we write sets it again.
        FMessage.Reset();
        // Read before draining: every record queued before Finish is then taken by this drain.
        bool finishing = FFinish;
        for (;;) {
            FQueue.TakeAll(batch, count);
            next = 0;
            if (count == 0) break;
            uint32_t sinceCheck = 0;
            while (next < count) {
                // The terminate event is asked now and then, not for every record (a system call).
                if (++sinceCheck == 256) {
                    sinceCheck = 0;
                    if ((stopped = FTerminate.IsSet())) break;
                }
                FOutput.Write(batch[next++]);
                ++FWritten;
            }
            if (stopped || (stopped = FTerminate.IsSet())) break;
        }
        FOutput.Flush();
        if (finishing) break;
    }
    // Stopped at once: what this batch still held goes back for the next output, in order.
    if (next < count) {
        std::vector<TLogInfo> later;
        std::size_t laterCount = 0;
        FQueue.TakeAll(later, laterCount);
        for (std::size_t i = next; i < count; ++i) FQueue.Enqueue(std::move(batch[i]));
        for (std::size_t i = 0; i < laterCount; ++i) FQueue.Enqueue(std::move(later[i]));
    }
    FDone = true;
}

}  // namespace cvp
