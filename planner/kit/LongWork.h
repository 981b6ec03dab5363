#pragma once
// The long works a user starts and then waits for: a flow fill, a report, a project update, a
// batch run. Each one lives as a `TLongWork` for as long as it runs, made and ended on any thread.
// The main window does not close under one: it asks the user, tells the works to stop and closes
// once the last one has ended.
#include <functional>
#include <string>

namespace cvp {

class TLongWork {
public:
    // what: the work's name as the user reads it in a sentence ("распределение по потокам");
    // cancel: asks the work to stop soon (called on the main thread), none when it cannot stop.
    explicit TLongWork(std::string what, std::function<void()> cancel = {});
    ~TLongWork();
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;

    // The name of the oldest running work; empty when none runs.
    static std::string Running();
    // Asks every running work to stop (main thread).
    static void CancelAll();
    // Runs call on the main thread once no long work runs: posted at once when none does, else
    // when the last one ends.
    static void WhenNoneRuns(std::function<void()> call);
};

}  // namespace cvp
