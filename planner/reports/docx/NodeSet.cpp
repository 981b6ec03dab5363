#include "planner/reports/docx/NodeSet.h"

namespace cvp {

std::size_t TNodeSet::Home(const void* p) const {
    // Fibonacci hashing: the multiply spreads the aligned low bits over the high ones used.
    const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (FSlots.size() - 1);
}

std::size_t TNodeSet::count(const void* p) const {
    if (FCount == 0 || p == nullptr) return 0;
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(p);; i = (i + 1) & mask) {
        if (FSlots[i] == p) return 1;
        if (FSlots[i] == nullptr) return 0;
    }
}

void TNodeSet::insert(const void* p) {
    if (p == nullptr) return;
    if (2 * (FCount + 1) > FSlots.size()) Grow();
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(p);; i = (i + 1) & mask) {
        if (FSlots[i] == p) return;
        if (FSlots[i] == nullptr) {
            FSlots[i] = p;
            ++FCount;
            return;
        }
    }
}

void TNodeSet::erase(const void* p) {
    if (FCount == 0 || p == nullptr) return;
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = Home(p);
    while (FSlots[i] != p) {
        if (FSlots[i] == nullptr) return;
        i = (i + 1) & mask;
    }
    // Backward shift: each later entry of the run moves into the hole unless its home lies
    // cyclically after the hole, so no look-up stops at the hole early.
    for (std::size_t j = (i + 1) & mask; FSlots[j] != nullptr; j = (j + 1) & mask) {
        const std::size_t home = Home(FSlots[j]);
        if (((j - home) & mask) >= ((j - i) & mask)) {
            FSlots[i] = FSlots[j];
            i = j;
        }
    }
    FSlots[i] = nullptr;
    --FCount;
}

void TNodeSet::clear() {
    FSlots.clear();
    FCount = 0;
}

void TNodeSet::Grow() {
    std::vector<const void*> old(FSlots.empty() ? 64 : 2 * FSlots.size(), nullptr);
    old.swap(FSlots);
    FCount = 0;
    for (const void* p : old)
        if (p != nullptr) insert(p);
}

}  // namespace cvp
