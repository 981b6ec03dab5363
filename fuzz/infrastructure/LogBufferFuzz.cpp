// The shared log buffer as the log server reads it, filled with outside bytes: the first four
// bytes choose where the reader starts, the rest lies there (going on at the front of the buffer
// when it reaches the end, as the ring does). Every record read is turned into its line, every
// options record into its option object.
#include "infrastructure/LogBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace cvp;

namespace {

struct TArena {
    alignas(4096) uint8_t Bytes[kLogBufferSize];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* arena = new TArena{};
    uint8_t* buffer = arena->Bytes;
    std::memset(buffer, 0, kLogBufferSize);
    if (size < 4) return 0;
    uint32_t start = 0;
    std::memcpy(&start, data, 4);
    start = kLogFirstRecord + start % (kLogBufferSize - kLogFirstRecord);
    uint32_t at = start;
    for (size_t i = 4; i < size; ++i) {
        buffer[at] = data[i];
        if (++at == kLogBufferSize) at = kLogFirstRecord;
    }
    TLogBufferReader reader(buffer, start);
    reader.OnValue = [](const TLogInfo& info) { (void)info.AsString(); };
    reader.OnSettings = [](const TLogOptionsRecord& record) {
        if (auto options = CreateLogFileOptions(record.ClassName))
            for (const auto& p : record.Properties) options->Load(p);
    };
    // A second pass reads nothing new after damage, and what was consumed is zero.
    bool ok = reader.ReadAvailable();
    if (!ok && reader.ReadAvailable()) std::abort();
    return 0;
}
