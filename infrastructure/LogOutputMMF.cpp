#include "infrastructure/LogOutputMMF.h"

#include "platform/Process.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace cvp {

namespace {

// Where the last connection of each stem stopped writing, so that a new connection to the same
// running server goes on there instead of starting again at the front of the buffer.
struct TWritePositions {
    std::mutex Lock;
    std::map<std::string, uint32_t> ByStem;
};

TWritePositions& Positions() {
    static auto* p = new TWritePositions;
    return *p;
}

}  // namespace

TLogOutputMMF::TLogOutputMMF(const TLoggerOptions& options)
    : TLogOutput(options), FShare(std::make_unique<TSharedMemory>(options.Server + "_data", kLogBufferSize)) {}

TLogOutputMMF::~TLogOutputMMF() {
    if (FWriter) {
        auto& p = Positions();
        std::lock_guard lock(p.Lock);
        p.ByStem[Stem()] = FWriter->Position();
    }
    bool serverGone = FShare->IsOpen() && !IsConnected();
    FShare->CloseMemory();
    FEvent.Close();
    if (serverGone) UnlinkNames();
}

void TLogOutputMMF::UnlinkNames() const {
    FShare->Unlink();
    TNamedSemaphore::Unlink(Stem() + "_event");
}

bool TLogOutputMMF::IsConnected() { return TNamedMutex::IsHeld(FLoggerMutex); }

void TLogOutputMMF::StartServer() {
    std::vector<std::string> args = {FOptions.ServerApp, "-pid", std::to_string(getpid()), "-transport", "mmf",
                                     "-server",          Stem()};
    TSpawnOptions opts;
    opts.NewProcessGroup = true;
    int error = 0;
    if (SpawnProcess(FOptions.ServerApp, args, error, opts) < 0) {
        UnlinkNames();
        throw ELoggerStartError("Can not start logger\r\n" + std::string(std::strerror(error)));
    }
    auto start = std::chrono::steady_clock::now();
    while (!IsConnected()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kStartWaitMs)) {
            UnlinkNames();
            throw ELoggerStartError("Can not await logger start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool TLogOutputMMF::Connect() {
    bool fresh = true;
    uint32_t position = kLogFirstRecord;
    if (!FShare->IsOpen() && FShare->OpenMemory()) {
        std::optional<uint32_t> saved;
        {
            auto& p = Positions();
            std::lock_guard lock(p.Lock);
            if (auto it = p.ByStem.find(Stem()); it != p.ByStem.end()) saved = it->second;
        }
        if (IsConnected() && saved && FEvent.Open(Stem() + "_event")) {
            fresh = false;
            position = *saved;
        } else if (IsConnected()) {
            // A server runs for this stem but we never wrote to it: nothing sound to go on with.
            FShare->CloseMemory();
            FEvent.Close();
            return false;
        } else {
            // Left over by a server that is gone.
            FShare->CloseMemory();
            FEvent.Close();
            UnlinkNames();
        }
    }
    if (fresh) {
        if (!FShare->CreateMemory()) {
            // A leftover that could not be opened as ours (another size): replace it, unless a
            // server still runs on it.
            if (errno != EEXIST || IsConnected()) return false;
            UnlinkNames();
            if (!FShare->CreateMemory()) return false;
        }
        if (!FEvent.Create(Stem() + "_event")) {
            TNamedSemaphore::Unlink(Stem() + "_event");
            if (!FEvent.Create(Stem() + "_event")) {
                FShare->CloseMemory();
                FShare->Unlink();
                return false;
            }
        }
        StartServer();
    }
    if (!FBuffer) FBuffer = FShare->MapMemory(fresh);
    if (!FBuffer) return false;
    FWriter = std::make_unique<TLogBufferWriter>(FBuffer, position);
    if (FOptions.Log && !FWriter->WriteOptions(*FOptions.Log, kSpaceWaitMs)) return false;
    FEvent.Post();
    return true;
}

bool TLogOutputMMF::Send(const TLogInfo& info) {
    if (!FWriter || !FWriter->WriteRecord(info, kSpaceWaitMs)) return false;
    // A reader that has a count to take is awake or about to be: no post (a system call) then.
    FEvent.PostIfIdle();
    return true;
}

}  // namespace cvp
