#pragma once
// `TSharedMemory`: a named shared buffer with its named mutex ("<name>_SMMutex"), shared by the
// planner and the log server. The client creates both (exclusively, mode 0600); the server opens
// them. Nobody waits on the mutex: it only marks the buffer as made by this protocol.
#include "platform/NamedObjects.h"

#include <cstdint>
#include <string>

namespace cvp {

class TSharedMemory {
public:
    TSharedMemory(std::string shareName, uint32_t size) : FShareName(std::move(shareName)), FSize(size) {}
    ~TSharedMemory() { CloseMemory(); }
    TSharedMemory(const TSharedMemory&) = delete;
    TSharedMemory& operator=(const TSharedMemory&) = delete;

    const std::string& ShareName() const { return FShareName; }
    uint32_t Size() const { return FSize; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    int32_t Timeout() const { return FTimeout; }
    bool IsOpen() const { return FHandle.IsOpen(); }

    // True when this call made the buffer and its mutex; false when they exist already, creation
    // failed, or a buffer is held already.
    bool CreateMemory();
    // Opens an existing buffer of exactly Size bytes and its mutex; true when both opened, else
    // `OpenError` says why.
    bool OpenMemory();
    const std::string& OpenError() const { return FOpenError; }
    // The bytes the buffer has now (another process of our user may have cut it).
    std::size_t CurrentSize() const { return FHandle.CurrentSize(); }
    // The whole buffer, zero-filled when aClear is set; null on failure.
    uint8_t* MapMemory(bool aClear);
    void UnMapMemory(void* aMapPtr);
    void CloseMemory();
    bool RequestOwnership() { return true; }
    bool ReleaseOwnership() { return true; }
    // Removes the names of the buffer and its mutex; open views stay valid.
    void Unlink() const;

private:
    std::string MutexName() const { return FShareName + "_SMMutex"; }

    std::string FShareName;
    uint32_t FSize;
    TNamedSharedMemory FHandle;
    TNamedMutex FMutex;
    bool FReadOnly = false;
    int32_t FTimeout = -1;
    std::string FOpenError;
};

}  // namespace cvp
