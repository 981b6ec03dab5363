#pragma once
// The stand-in library's second entry point, for tests and for `make run`:
// `k3mb_standin(what, value)` sets its behaviour and reads what it recorded.
#include <cstdint>

namespace cvp::k3mb {

using TK3mbStandin = std::intptr_t (*)(std::int32_t what, std::intptr_t value);
inline constexpr const char* StandinEntry = "k3mb_standin";

namespace StandinCtl {
inline constexpr std::int32_t SetVersion = 1;    // the API version answered (811, 814, 815, 835, ...)
inline constexpr std::int32_t SetRefuse = 2;     // 1: the configuration word is refused
inline constexpr std::int32_t SetEventMode = 3;  // TEventMode
inline constexpr std::int32_t ClearLog = 4;
inline constexpr std::int32_t Log = 5;           // a `const char*`: the commands, one a line
inline constexpr std::int32_t LiveSessions = 6;  // configured drivers not shut down
inline constexpr std::int32_t Reset = 7;         // every setting back to its start value
inline constexpr std::int32_t OpenCount = 8;     // model files opened since the start or the last Reset
inline constexpr std::int32_t SysValue = 9;      // the last value of a viewer setting (group 2) by key, any
                                                 // driver; -1 when none was set since the last Reset
}  // namespace StandinCtl

// When the library tells its host that a file has loaded.
enum TEventMode : std::int32_t {
    emImmediate = 0,  // inside the call that opened it
    emDeferred = 1,   // at the next call of the API object on the thread that opened it
    emNever = 2,      // never
};

// The environment variable with the version the library starts with (default 835).
inline constexpr const char* StandinVersionVariable = "K3MB_STANDIN_VERSION";
inline constexpr std::int32_t StandinDefaultVersion = 835;

}  // namespace cvp::k3mb
