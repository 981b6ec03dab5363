#include "logserver/uServer.Transport.MMF.h"

#include "logserver/uServer.Output.h"
#include "platform/DateTime.h"

#include <cerrno>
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

}  // namespace

void TServerTransportMMF::Start() {
    FShare = std::make_unique<TSharedMemory>(FOptions.ServerName + "_data", kLogBufferSize);
    if (!FMapEvent.Open(FOptions.ServerName + "_event"))
        throw EOutputError("Can not open the log event " + FOptions.ServerName + "_event: " + std::strerror(errno));
    if (!FShare->OpenMemory())
        throw EOutputError("Can not open the log buffer " + FOptions.ServerName + "_data: " + FShare->OpenError());
    uint8_t* view = FShare->MapMemory(false);
    if (!view) throw EOutputError("Can not map the log buffer " + FOptions.ServerName + ": " + std::strerror(errno));
    FReader = std::make_unique<TLogBufferReader>(view);
    FReader->OnValue = [this](const TLogInfo& info) {
        if (OnValue) OnValue(*this, info);
    };
    FReader->OnSettings = [this](const TLogOptionsRecord& record) {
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
}

void TServerTransportMMF::UnlinkNames() const {
    TSharedMemory(FOptions.ServerName + "_data", kLogBufferSize).Unlink();
    TNamedSemaphore::Unlink(FOptions.ServerName + "_event");
}

bool TServerTransportMMF::ReadAvailable() {
    try {
        // A buffer cut under us would end the server with SIGBUS at the first page past its end.
        std::size_t size = FShare->CurrentSize();
        if (size < kLogBufferSize) {
            Report("The log buffer has shrunk to " + std::to_string(size) +
                   " bytes; the rest of the buffer is not read");
            return false;
        }
        if (FReader->ReadAvailable()) return true;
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
