/*
 * Captures the calling thread's stack as readable text, and does so for each Exception at
 * construction, while the frames of its origin still exist.
 */
#include "platform/Exception.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace cvp {

namespace {

// "prog(_ZN3cvp3FooEv+0x12) [0x...]" -> "prog(cvp::Foo()+0x12) [0x...]"
std::string Demangle(const char* frame) {
    std::string line(frame);
    auto open = line.find('(');
    auto plus = line.find('+', open == std::string::npos ? 0 : open);
    // A frame with no name, such as "prog(+0x12)", is returned as it is; so is one whose name does
    // not demangle, such as "main".
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return line;
    std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return line;
    return line.substr(0, open + 1) + name.get() + line.substr(plus);
}

}  // namespace

std::string CaptureStackTrace(int skip) {
#ifdef CVP_FUZZ_NO_STACKS
    // The fuzz build: symbolizing a stack per thrown error would be most of a run's time.
    (void)skip;
    return {};
#endif
    void* frames[64];
    int count = backtrace(frames, 64);
    // The array and its strings are one malloc block, so a single free releases it all.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string out;
    // Frame 0 is this function itself. The Exception constructor passes 1 to drop its own frame
    // too.
    for (int i = 1 + skip; i < count; ++i) {
        out += symbols ? Demangle(symbols.get()[i]) : std::string("?");
        out += '\n';
    }
    return out;
}

Exception::Exception(std::string message) : FMessage(std::move(message)), FStackTrace(CaptureStackTrace(1)) {}

}  // namespace cvp
