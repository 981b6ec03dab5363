#pragma once
// Hints to the system about memory the program holds; a hint the system does not take changes
// nothing but speed.
#include <cstddef>

namespace cvp {

// Asks for the large pages of the system (2 MB) within bytes at p, for memory that is written
// through once and kept: one fault a large page instead of one a small page. The parts of the
// range outside whole large pages keep small ones.
void PreferLargePages(void* p, std::size_t bytes);

// Has the system give the pages of the range now, as a write would, without changing a byte: the
// faults of fresh memory are taken on the calling thread instead of by a later write. A system
// without it leaves them to the writes.
void FaultInPages(void* p, std::size_t bytes);

}  // namespace cvp
