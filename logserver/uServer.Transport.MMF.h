#pragma once
// `TServerTransportMMF`, the transport "mmf": reads the shared buffer that the planner's
// `TLogOutputMMF` writes (stem + "_data"), woken by the semaphore stem + "_event". A damaged record,
// or a buffer cut shorter under the server, stops the reading of the buffer (a record read across
// the cut is not written, only counted); an options record of an
// unknown class or with a property that its class does not have is ignored. Each gets an ERROR
// record of the server saying what was wrong.
#include "infrastructure/LogBuffer.h"
#include "infrastructure/SharedMemory.h"
#include "logserver/uServer.Transport.h"

#include <atomic>
#include <memory>
#include <thread>

namespace cvp {

class TServerTransportMMF : public TServerTransport {
public:
    explicit TServerTransportMMF(const TServerOptions& options);
    ~TServerTransportMMF() override;
    // Opens the buffer and the semaphore and starts the reader thread; raises EOutputError when
    // they cannot be opened.
    void Start() override;
    void Stop() override;
    // Removes the names of the buffer, its mutex and the semaphore (at the end of the server).
    void UnlinkNames() const;

private:
    void Execute();
    // Hands an ERROR record of the server to OnValue.
    void Report(const std::string& text);
    // false when reading has ended for good (a damaged record or a failed handler).
    bool ReadAvailable();

    std::unique_ptr<TSharedMemory> FShare;
    TNamedSemaphore FMapEvent;
    std::unique_ptr<TLogBufferReader> FReader;
    std::size_t FTorn = 0;  // records read across a cut of the buffer, not handed on
    std::atomic<bool> FTerminate{false};
    std::thread FThread;
};

}  // namespace cvp
