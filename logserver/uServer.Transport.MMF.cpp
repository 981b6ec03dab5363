#include "logserver/uServer.Transport.MMF.h"

#include "logserver/uServer.Output.h"
#include "platform/DateTime.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace cvp {

TServerTransportMMF::TServerTransportMMF(const TServerOptions& options) : TServerTransport(options) {}

TServerTransportMMF::~TServerTransportMMF() { Stop(); }

namespace {

// How long the reader sleeps at most between passes: the semaphore is shared with the client (and a
// second server started by mistake may take a count), so a missed post only delays a pass.
constexpr int kReadPassMs = 250;

std::string KindName(int32_t kind) {
    switch (kind) {
        case TLogOptionProperty::tkInteger: return "an integer";
        case TLogOptionProperty::tkChar: return "a character";
        case TLogOptionProperty::tkEnumeration: return "an enumeration";
        case TLogOptionProperty::tkString: return "a string";
        case TLogOptionProperty::tkSet: return "a set";
        case TLogOptionProperty::tkWChar: return "a wide character";
        case TLogOptionProperty::tkUString: return "a text";
        default: return "kind " + std::to_string(kind);
    }
}

// The buffer cut shorter by another process while a read pass runs: the pages past the new end
// raise SIGBUS. The guard puts private zero pages in their place, so the pass reads free records
// and stops, and notes the cut for the reader to report. A fault anywhere else goes to the handler
// that was installed before (the crash reporter, or the default end).
struct TBusGuard {
    static inline std::atomic<uint8_t*> View{nullptr};
    static inline std::atomic<std::size_t> Size{0};
    static inline std::atomic<bool> Cut{false};
    static inline std::size_t Page = 4096;
    static inline struct sigaction Previous {};

    static void OnBusError(int, siginfo_t* info, void*) {
        uint8_t* view = View.load();
        auto* at = static_cast<uint8_t*>(info->si_addr);
        const std::size_t size = Size.load();
        if (view && at >= view && at < view + size) {
            uint8_t* from = view + static_cast<std::size_t>(at - view) / Page * Page;
            if (mmap(from, static_cast<std::size_t>(view + size - from), PROT_READ | PROT_WRITE,
                     MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
                Cut = true;
                return;  // the faulting read runs again, on a zero page
            }
        }
        sigaction(SIGBUS, &Previous, nullptr);  // the fault repeats under the handler before
    }
    static void Install(uint8_t* view, std::size_t size) {
        Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        Cut = false;
        Size = size;
        View = view;
        struct sigaction sa {};
        sa.sa_sigaction = &OnBusError;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGBUS, &sa, &Previous);
    }
    static void Remove() {
        if (!View.exchange(nullptr)) return;
        sigaction(SIGBUS, &Previous, nullptr);
    }
};

}  // namespace

void TServerTransportMMF::Start() {
    FShare = std::make_unique<TSharedMemory>(FOptions.ServerName + "_data", kLogBufferSize);
    if (!FMapEvent.Open(FOptions.ServerName + "_event"))
        throw EOutputError("Can not open the log event " + FOptions.ServerName + "_event: " + std::strerror(errno));
    if (!FShare->OpenMemory())
        throw EOutputError("Can not open the log buffer " + FOptions.ServerName + "_data: " + FShare->OpenError());
    uint8_t* view = FShare->MapMemory(false);
    if (!view) throw EOutputError("Can not map the log buffer " + FOptions.ServerName + ": " + std::strerror(errno));
    TBusGuard::Install(view, kLogBufferSize);
    FReader = std::make_unique<TLogBufferReader>(view);
    // A record read while the buffer was cut holds zeros where its pages went away: it is not
    // handed on, only counted.
    FReader->OnValue = [this](const TLogInfo& info) {
        if (TBusGuard::Cut) {
            ++FTorn;
            return;
        }
        if (OnValue) OnValue(*this, info);
    };
    FReader->OnSettings = [this](const TLogOptionsRecord& record) {
        if (TBusGuard::Cut) {
            ++FTorn;
            return;
        }
        const TServerOutput::TRegistration* reg = TServerOutput::Get(record.ClassName);
        if (!reg) {
            Report("Unknown log options class \"" + record.ClassName + "\"; the options record is ignored");
            return;
        }
        std::unique_ptr<TLogFileOptions> options = reg->CreateOptions();
        for (const auto& p : record.Properties)
            if (!options->Load(p)) {
                Report("Log options " + record.ClassName + ": the property \"" + p.Name + "\" as " + KindName(p.Kind) +
                       " is not known; the options record is ignored");
                return;
            }
        if (OnSettings) OnSettings(*this, std::move(options));
    };
    FThread = std::thread([this] { Execute(); });
}

void TServerTransportMMF::Report(const std::string& text) {
    TLogInfo info;
    info.Level = ulogERROR;
    info.ThreadName = "CVLOGGER";
    info.Value = text;
    info.Time = NowDateTime();
    if (OnValue) OnValue(*this, info);
}

void TServerTransportMMF::Stop() {
    if (!FThread.joinable()) return;
    FTerminate = true;
    FMapEvent.Post();
    FThread.join();
    TBusGuard::Remove();
}

void TServerTransportMMF::UnlinkNames() const {
    TSharedMemory(FOptions.ServerName + "_data", kLogBufferSize).Unlink();
    TNamedSemaphore::Unlink(FOptions.ServerName + "_event");
}

bool TServerTransportMMF::ReadAvailable() {
    try {
        // A buffer cut before the pass is not read at all; one cut during the pass is caught by the guard.
        std::size_t size = FShare->CurrentSize();
        if (size < kLogBufferSize) {
            Report("The log buffer has shrunk to " + std::to_string(size) +
                   " bytes; the rest of the buffer is not read");
            return false;
        }
        const bool read = FReader->ReadAvailable();
        if (TBusGuard::Cut) {
            std::string text = "The log buffer was cut shorter while it was read; ";
            if (FTorn > 0)
                text += std::to_string(FTorn) + (FTorn == 1 ? " record" : " records") +
                        " read at the cut, not whole, " + (FTorn == 1 ? "is" : "are") + " not written; ";
            Report(text + "the rest of the buffer is not read");
            return false;
        }
        if (read) return true;
        Report(FReader->Error() + "; the rest of the buffer is not read");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CvLogger: %s\n", e.what());
        try {
            Report(std::string("Reading the log buffer failed: ") + e.what() + "; the rest of the buffer is not read");
        } catch (const std::exception&) {}
    }
    return false;
}

void TServerTransportMMF::Execute() {
    bool reading = true;
    while (reading && !FTerminate) {
        if (FMapEvent.Wait(kReadPassMs) == TNamedSemaphore::wrError) {
            std::fprintf(stderr, "CvLogger: waiting for records failed: %s\n", std::strerror(errno));
            break;
        }
        // Reset before reading, so that a record written meanwhile wakes us once more.
        FMapEvent.Drain();
        reading = ReadAvailable();
    }
    // Whatever came before the end is delivered too.
    if (reading) ReadAvailable();
}

}  // namespace cvp
