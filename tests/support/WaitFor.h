#pragma once
// Polls a condition until it holds or the time is up; the bounds of waits for readiness.
#include <chrono>
#include <functional>
#include <thread>

namespace cvp::test {

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs, int stepMs = 10) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// The same within a bound given as a duration (ReadinessBound(), say).
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout, int stepMs = 10) {
    return WaitFor(done, static_cast<int>(timeout.count()), stepMs);
}

// How many times longer than the plain build this build takes to get a program ready: the
// sanitizer build (CVP_SANITIZE: unoptimised, every access checked) takes several times longer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kBuildSlowness = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kBuildSlowness = 5;
#else
inline constexpr int kBuildSlowness = 1;
#endif
#else
inline constexpr int kBuildSlowness = 1;
#endif

// The bound of a wait for a program or server a test starts to be ready (or for a step of a
// program driven as a user drives it): generous for the plain build, scaled for this one.
inline std::chrono::seconds ReadinessBound(std::chrono::seconds plain = std::chrono::seconds(60)) {
    return plain * kBuildSlowness;
}

}  // namespace cvp::test
