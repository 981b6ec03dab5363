#pragma once
// `TLogOutputMMF`, the output "mmf": hands log records to the log server `CvLogger` through the
// shared buffer of LogBuffer.h, starting the server on its first connection.
//
// Named objects, all built from the name stem (the logger options' `Server`):
//   stem + "_data"             the 2 MiB buffer (with its mutex stem + "_data_SMMutex"), made here
//   stem + "_event"            a semaphore posted after a record when no count is pending, made here
//   stem + "_" + our pid       held by the running server (its "alive" mutex)
// The server removes the names when it ends; a connection that finds a server no longer running
// removes them itself.
#include "infrastructure/CvLogs.h"
#include "infrastructure/LogBuffer.h"
#include "infrastructure/SharedMemory.h"

#include <memory>

namespace cvp {

class TLogOutputMMF : public TLogOutput {
public:
    static constexpr int kStartWaitMs = 5000;
    static constexpr int kSpaceWaitMs = 10000;

    explicit TLogOutputMMF(const TLoggerOptions& options);
    ~TLogOutputMMF() override;

    // Uses the buffer of a server that already runs for this process (going on where the last
    // connection stopped), or makes a new buffer and starts the server. Raises ELoggerStartError
    // when the server cannot be started or does not come up; false when the buffer cannot be made.
    bool Connect() override;
    // Whether the server runs.
    bool IsConnected() override;
    // False when the server made no room within kSpaceWaitMs.
    bool Send(const TLogInfo& info) override;

private:
    std::string Stem() const { return FOptions.Server; }
    void UnlinkNames() const;
    void StartServer();

    std::unique_ptr<TSharedMemory> FShare;
    TNamedSemaphore FEvent;
    uint8_t* FBuffer = nullptr;
    std::unique_ptr<TLogBufferWriter> FWriter;
};

}  // namespace cvp
