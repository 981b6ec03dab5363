/*
 * Compares the active drawing's id with the last one seen and calls the handler when they differ.
 */
#include "engine/commands/common/DrawingWatch.h"

#include "engine/app/document/PLFile.h"
#include "engine/commands/common/CommandContext.h"

#include <cstdint>
#include <memory>

namespace cvp::commands {

namespace {

std::int32_t ActiveFileId() {
    TPLFile* f = ActiveFile();
    // No drawing counts as -1, so closing the last one is a change too.
    return f ? f->FileId() : -1;
}

}  // namespace

void WatchActiveDrawing(TPLEvents& events, std::function<void(TPLFile* now)> gone) {
    // Shared: the listener calls a copy of the handler.
    auto held = std::make_shared<std::int32_t>(ActiveFileId());
    events.OnChangeActiveFile = [held, gone = std::move(gone)](bool&) {
        const std::int32_t now = ActiveFileId();
        if (now == *held) return;
        *held = now;
        // Runs after the new id is stored, so a nested event for it stays quiet.
        gone(ActiveFile());
    };
}

}  // namespace cvp::commands
