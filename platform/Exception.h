#pragma once
// Base of every exception class of the system (`EOutputError`, `EAuthError`, ...).
// It carries a message and the stack of the place where it was constructed, so
// that the handler at the top of a thread, event loop or command can log it once
// with its origin.
#include <exception>
#include <string>

namespace cvp {

class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    ~Exception() override = default;

    const std::string& Message() const noexcept { return FMessage; }
    void SetMessage(std::string message) { FMessage = std::move(message); }
    const char* what() const noexcept override { return FMessage.c_str(); }

    // Class name as the log shows it ("EAuthError"); derived classes override.
    virtual const char* ClassName() const noexcept { return "Exception"; }

    // Symbolised frames, one per line, innermost first, captured by the constructor.
    const std::string& StackTrace() const noexcept { return FStackTrace; }

private:
    std::string FMessage;
    std::string FStackTrace;
};

// Declares `EName` deriving from `Base` with the base's constructors and its own class name.
#define CVP_DECLARE_EXCEPTION(EName, Base)                                 \
    class EName : public Base {                                            \
    public:                                                                \
        using Base::Base;                                                  \
        const char* ClassName() const noexcept override { return #EName; } \
    }

// The frames of the calling thread's stack, symbolised, one per line; `skip` drops the innermost ones.
std::string CaptureStackTrace(int skip = 0);

}  // namespace cvp
