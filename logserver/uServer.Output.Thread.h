#pragma once
// `TServerOutputThread`: takes records from the queue and hands them to the output, woken by the
// message event, until its terminate event is set. Every record written counts up `written`.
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
    ~TServerOutputThread();  // waits for the thread; set the terminate event first
    TServerOutputThread(const TServerOutputThread&) = delete;
    TServerOutputThread& operator=(const TServerOutputThread&) = delete;
    void WaitFor();
    bool Running() const { return !FDone; }

private:
    void Execute();

    const TWaitEvent& FTerminate;
    TWaitEvent& FMessage;
    TLoggerQueue& FQueue;
    TServerOutput& FOutput;
    std::atomic<uint64_t>& FWritten;
    std::atomic<bool> FDone{false};
    std::thread FThread;
};

}  // namespace cvp
