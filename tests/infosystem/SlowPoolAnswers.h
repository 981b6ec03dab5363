#pragma once
// While it lives, every answer of the server to a request sent off the thread that made it takes
// a while longer: a pool task is still running when the test takes a window's way out.
#include "infosystem/QsHttp.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace cvp::test {

class TSlowPoolAnswers {
public:
    explicit TSlowPoolAnswers(std::chrono::milliseconds delay = std::chrono::milliseconds(150)) {
        SetHttpObserver([this, delay, main = std::this_thread::get_id()](const THttpRequest&, const THttpResponse&) {
            if (std::this_thread::get_id() == main) return;
            ++InFlight;
            Entered = true;
            std::this_thread::sleep_for(delay);
            --InFlight;
        });
    }
    ~TSlowPoolAnswers() { SetHttpObserver(nullptr); }
    TSlowPoolAnswers(const TSlowPoolAnswers&) = delete;
    TSlowPoolAnswers& operator=(const TSlowPoolAnswers&) = delete;

    std::atomic<int> InFlight{0};      // answers being held back now
    std::atomic<bool> Entered{false};  // one was held back
};

}  // namespace cvp::test
