#pragma once
// Scope guards: a call that runs when the scope is left. `ScopeExit` runs it always,
// `ScopeFail` only when the scope is left by an exception (the rollback of a step that
// did not complete); `Dismiss` cancels either. The call must not throw.
//
//     created->BeginUpdate();
//     ScopeFail abort([&] { created->AbortUpdate(); });
//     created->CopyAttValuesFrom(...);
#include <exception>
#include <utility>

namespace cvp {

template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : FCall(std::move(f)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (FActive) FCall();
    }
    void Dismiss() { FActive = false; }

private:
    F FCall;
    bool FActive = true;
};

template <class F>
class ScopeFail {
public:
    explicit ScopeFail(F f) : FCall(std::move(f)) {}
    ScopeFail(const ScopeFail&) = delete;
    ScopeFail& operator=(const ScopeFail&) = delete;
    ~ScopeFail() {
        if (FActive && std::uncaught_exceptions() > FUncaught) FCall();
    }
    void Dismiss() { FActive = false; }

private:
    F FCall;
    int FUncaught = std::uncaught_exceptions();
    bool FActive = true;
};

}  // namespace cvp
