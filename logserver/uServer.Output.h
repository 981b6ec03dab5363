#pragma once
// `TServerOutput`: where the log server writes records, chosen by the class of the option object
// that the options record names. The registry pairs each option class with its output class
// ("TLogFilePlainTextOptions" plain file, "TLogFileMemoryOptions" bounded memory queue,
// "TLogFileConsoleOptions" console); names are compared without regard to case.
#include "infrastructure/CvLogs.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cvp {

class TServerOutput {
public:
    explicit TServerOutput(const TLogFileOptions& options) : FOptions(options) {}
    virtual ~TServerOutput() = default;
    TServerOutput(const TServerOutput&) = delete;
    TServerOutput& operator=(const TServerOutput&) = delete;

    virtual void Write(const TLogInfo& info) = 0;
    // Hands what Write gathered to the file (the output thread calls it when the queue is empty).
    virtual void Flush() {}
    // Records that could not be written.
    virtual uint64_t Lost() const { return 0; }

    using TOptionsCreator = std::function<std::unique_ptr<TLogFileOptions>()>;
    using TOutputCreator = std::function<std::unique_ptr<TServerOutput>(const TLogFileOptions&)>;
    struct TRegistration {
        std::string OptionClass;
        TOptionsCreator CreateOptions;
        TOutputCreator CreateOutput;
    };
    static void RegisterOutput(std::string optionClass, TOptionsCreator options, TOutputCreator output);
    // The pair registered for that option class name, or null.
    static const TRegistration* Get(std::string_view optionClass);

protected:
    const TLogFileOptions& FOptions;  // not owned
};

// An output that writes the line text of `TLogInfo`.
class TServerFormatOutput : public TServerOutput {
public:
    using TServerOutput::TServerOutput;

protected:
    static std::string Format(const TLogInfo& info) { return info.AsString(); }
};

}  // namespace cvp
