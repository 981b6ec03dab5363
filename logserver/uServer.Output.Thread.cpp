#include "logserver/uServer.Output.Thread.h"

namespace cvp {

TServerOutputThread::TServerOutputThread(const TWaitEvent& terminate, TWaitEvent& message, TLoggerQueue& queue,
                                         TServerOutput& output, std::atomic<uint64_t>& written)
    : FTerminate(terminate), FMessage(message), FQueue(queue), FOutput(output), FWritten(written), FThread([this] {
          Execute();
      }) {}

TServerOutputThread::~TServerOutputThread() { WaitFor(); }

void TServerOutputThread::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TServerOutputThread::Execute() {
    while (WaitAny({&FTerminate, &FMessage}, -1) == 1) {
        // Reset first: a record queued while we write sets it again.
        FMessage.Reset();
        TLogInfo info;
        while (!FTerminate.IsSet() && FQueue.Dequeue(info)) {
            FOutput.Write(info);
            ++FWritten;
        }
    }
    FDone = true;
}

}  // namespace cvp
