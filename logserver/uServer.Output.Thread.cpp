#include "logserver/uServer.Output.Thread.h"

#include <deque>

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
    std::deque<TLogInfo> batch;
    bool stopped = false;
    while (!stopped && WaitAny({&FTerminate, &FMessage}, -1) == 1) {
        // Reset first: a record queued into the empty queue while we write sets it again.
        FMessage.Reset();
        // Read before draining: every record queued before Finish is then taken by this drain.
        bool finishing = FFinish;
        for (;;) {
            FQueue.DequeueAll(batch);
            if (batch.empty()) break;
            uint32_t sinceCheck = 0;
            while (!batch.empty()) {
                // The terminate event is asked now and then, not for every record (a system call).
                if (++sinceCheck == 256) {
                    sinceCheck = 0;
                    if ((stopped = FTerminate.IsSet())) break;
                }
                FOutput.Write(batch.front());
                batch.pop_front();
                ++FWritten;
            }
            if (stopped || (stopped = FTerminate.IsSet())) break;
        }
        FOutput.Flush();
        if (finishing) break;
    }
    // Stopped at once: what this batch still held goes back for the next output, in order.
    if (!batch.empty()) {
        std::deque<TLogInfo> later;
        FQueue.DequeueAll(later);
        for (auto& v : batch) FQueue.Enqueue(std::move(v));
        for (auto& v : later) FQueue.Enqueue(std::move(v));
    }
    FDone = true;
}

}  // namespace cvp
