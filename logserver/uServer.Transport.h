#pragma once
// `TServerTransport`: how records reach the log server. A transport reads records and hands them
// on through `OnSettings` (an options record: the output to build) and `OnValue` (a log record),
// both called on its own reader thread. Transports are registered by name ("mmf").
#include "infrastructure/CvLogs.h"
#include "logserver/uServer.Options.h"

#include <functional>
#include <memory>
#include <string_view>

namespace cvp {

CVP_DECLARE_EXCEPTION(EOutputError, Exception);

class TServerTransport {
public:
    using TServerSettingsEvent =
        std::function<void(TServerTransport& sender, std::unique_ptr<TLogFileOptions> options)>;
    using TServerValueEvent = std::function<void(TServerTransport& sender, const TLogInfo& value)>;

    explicit TServerTransport(const TServerOptions& options) : FOptions(options) {}
    virtual ~TServerTransport() = default;
    TServerTransport(const TServerTransport&) = delete;
    TServerTransport& operator=(const TServerTransport&) = delete;

    // Starts reading.
    virtual void Start() = 0;
    // Reads what has arrived, then stops reading (every record delivered before it returns).
    virtual void Stop() = 0;

    TServerSettingsEvent OnSettings;
    TServerValueEvent OnValue;

    using TCreator = std::function<std::unique_ptr<TServerTransport>(const TServerOptions&)>;
    static void RegisterTransport(const std::string& name, TCreator creator);
    // The transport of that name, or an empty creator.
    static TCreator Get(std::string_view name);

protected:
    const TServerOptions& FOptions;  // not owned
};

}  // namespace cvp
