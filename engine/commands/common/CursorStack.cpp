/*
 * Counts the cursors one command pushed, so that it takes only its own off the shared stack.
 */
#include "engine/commands/common/CursorStack.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/commands/common/CommandContext.h"

namespace cvp::commands {

TCursorStack::~TCursorStack() {
    // Popping goes through the application, so nothing is popped once that is gone.
    if (CADApplication()) PopAll();
}

void TCursorStack::Push(std::int32_t cursor) {
    CM().PushCursor(cursor);
    ++FPushed;
}

void TCursorStack::Pop() {
    if (FPushed == 0) return;
    CM().PopCursor();
    --FPushed;
}

void TCursorStack::PopAll() {
    while (FPushed > 0) Pop();
}

}  // namespace cvp::commands
