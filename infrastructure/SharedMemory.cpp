/*
 * Pairs a shared buffer with its named mutex so that both open or neither does: when the mutex
 * fails, the buffer is closed again. Mapping is a separate step after CreateMemory or OpenMemory.
 */
#include "infrastructure/SharedMemory.h"

#include <cerrno>
#include <cstring>

namespace cvp {

bool TSharedMemory::CreateMemory() {
    if (FHandle.IsOpen()) return false;
    if (!FHandle.Create(FShareName, FSize)) return false;
    if (!FMutex.Create(MutexName(), false)) {
        FHandle.Close();
        // This call made the name, so it is removed; left behind, it would block the next
        // exclusive create.
        TNamedSharedMemory::Unlink(FShareName);
        return false;
    }
    return true;
}

bool TSharedMemory::OpenMemory() {
    FOpenError.clear();
    if (FHandle.IsOpen()) {
        FOpenError = "it is open already";
        return false;
    }
    if (!FHandle.Open(FShareName, FReadOnly)) {
        FOpenError = std::strerror(errno);
        return false;
    }
    // A buffer of another size is refused, since callers address it by fixed offsets up to FSize.
    if (FHandle.Size() != FSize) {
        FOpenError = "it has " + std::to_string(FHandle.Size()) + " bytes instead of " + std::to_string(FSize);
        FHandle.Close();
        return false;
    }
    if (!FMutex.Open(MutexName())) {
        FOpenError = "its mutex " + MutexName() + " cannot be opened: " + std::strerror(errno);
        FHandle.Close();
        return false;
    }
    return true;
}

uint8_t* TSharedMemory::MapMemory(bool aClear) {
    auto* view = static_cast<uint8_t*>(FHandle.Map());
    // A read-only view is never cleared, as writing to it would crash.
    if (view && aClear && !FReadOnly) std::memset(view, 0, FSize);
    return view;
}

void TSharedMemory::UnMapMemory(void*) {
    // The one view lives as long as the handle; CloseMemory unmaps it.
}

void TSharedMemory::CloseMemory() {
    FMutex.Close();
    FHandle.Close();
}

void TSharedMemory::Unlink() const {
    TNamedSharedMemory::Unlink(FShareName);
    TNamedMutex::Unlink(MutexName());
}

}  // namespace cvp
