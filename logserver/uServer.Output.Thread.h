#pragma once
// `TServerOutputThread`: takes records from the queue in batches and hands them to the output,
// flushing the output whenever the queue is empty, woken by the message event. The terminate event
// stops it at once (the records left stay queued, for the next output); `Finish` lets it write every
// queued record first. Every record handed to the output counts up `written`.
#include "infrastructure/CvLogs.h"
#include "logserver/uServer.Output.h"
#include "platform/Process.h"

#include <atomic>
#include <thread>

namespace cvp {

class TServerOutputThread {
public:
    TServerOutputThread(const TWaitEvent& terminate, TWaitEvent& message, TLoggerQueue& queue, TServerOutput& output,
                        std::atomic<uint64_t>& written);
    ~TServerOutputThread();  // waits for the thread; set the terminate event or call Finish first
    TServerOutputThread(const TServerOutputThread&) = delete;
    TServerOutputThread& operator=(const TServerOutputThread&) = delete;
    // Writes every record queued so far (and those that still come) and ends when the queue is empty.
    void Finish();
    void WaitFor();
    bool Running() const { return !FDone; }

private:
    void Execute();

    const TWaitEvent& FTerminate;
    TWaitEvent& FMessage;
    TLoggerQueue& FQueue;
    TServerOutput& FOutput;
    std::atomic<uint64_t>& FWritten;
    std::atomic<bool> FFinish{false};
    std::atomic<bool> FDone{false};
    std::thread FThread;
};

}  // namespace cvp
