#pragma once
// Polls a condition until it holds or the time is up.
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

}  // namespace cvp::test
