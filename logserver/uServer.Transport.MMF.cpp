#include "logserver/uServer.Transport.MMF.h"

#include "logserver/uServer.Output.h"
#include "platform/DateTime.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cvp {

TServerTransportMMF::TServerTransportMMF(const TServerOptions& options) : TServerTransport(options) {}

TServerTransportMMF::~TServerTransportMMF() { Stop(); }

void TServerTransportMMF::Start() {
    FShare = std::make_unique<TSharedMemory>(FOptions.ServerName + "_data", kLogBufferSize);
    if (!FMapEvent.Open(FOptions.ServerName + "_event") || !FShare->OpenMemory())
        throw EOutputError("Can not open the log buffer " + FOptions.ServerName + ": " + std::strerror(errno));
    uint8_t* view = FShare->MapMemory(false);
    if (!view) throw EOutputError("Can not map the log buffer " + FOptions.ServerName + ": " + std::strerror(errno));
    FReader = std::make_unique<TLogBufferReader>(view);
    FReader->OnValue = [this](const TLogInfo& info) {
        if (OnValue) OnValue(*this, info);
    };
    FReader->OnSettings = [this](const TLogOptionsRecord& record) {
        const TServerOutput::TRegistration* reg = TServerOutput::Get(record.ClassName);
        if (!reg) throw EOutputError("Can not find output for " + record.ClassName);
        std::unique_ptr<TLogFileOptions> options = reg->CreateOptions();
        for (const auto& p : record.Properties) options->Load(p);
        if (OnSettings) OnSettings(*this, std::move(options));
    };
    FThread = std::thread([this] { Execute(); });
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
        if (FReader->ReadAvailable()) return true;
        TLogInfo info;
        info.Level = ulogERROR;
        info.ThreadName = "CVLOGGER";
        info.Value = FReader->Error() + "; the rest of the buffer is not read";
        info.Time = NowDateTime();
        if (OnValue) OnValue(*this, info);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CvLogger: %s\n", e.what());
    }
    return false;
}

void TServerTransportMMF::Execute() {
    bool reading = true;
    while (reading && !FTerminate) {
        if (FMapEvent.Wait(-1) == TNamedSemaphore::wrError) {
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
