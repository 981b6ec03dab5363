// Byte forms shared by the cell records: length-prefixed ANSI texts and attribute lists read
// inside the bounds of the record that holds them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/KM3TAttrList.h"
#include "engine/foundation/Stream.h"

namespace cvp {

// Code points of Text, as a length field of the cell records counts them (held to limit).
std::int64_t AnsiLength(const std::string& Text, std::int64_t limit);
// Reads an attribute list from the next bytes of Stream, never past the record end at
// recordEnd; raises EReadError for a list that does not fit. Answers the bytes read.
int ReadAttrListBounded(TStream& Stream, std::int64_t recordEnd, TKM3TAttrList& list, int version);

}  // namespace cvp
