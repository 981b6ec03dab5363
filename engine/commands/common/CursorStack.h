#pragma once
// The cursors a command pushed onto the command manager's cursor stack: popped one by one as the
// command goes on, and all of them when it ends (or when the stack goes with the command), so that
// no command leaves a cursor behind.
#include <cstdint>

namespace cvp::commands {

// The cursor ids the commands push.
inline constexpr std::int32_t ConfirmCursor = 6;     // a pick to confirm
inline constexpr std::int32_t RubberBandCursor = 7;  // a point to draw to
inline constexpr std::int32_t FirstPointCursor = 9;  // a first data point to give

class TCursorStack {
public:
    TCursorStack() = default;
    TCursorStack(const TCursorStack&) = delete;
    TCursorStack& operator=(const TCursorStack&) = delete;
    ~TCursorStack();
    void Push(std::int32_t cursor);
    // The last one pushed; nothing when none is.
    void Pop();
    void PopAll();
    int Count() const { return FPushed; }

private:
    int FPushed = 0;
};

}  // namespace cvp::commands
