#pragma once
// The baseline of the store benchmarks: one plain pass over bytes, summing them in 8-byte words.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cvp::bench {

inline std::uint64_t SumWords(const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, b + i, 8);
        sum += w;
    }
    return sum;
}

}  // namespace cvp::bench
