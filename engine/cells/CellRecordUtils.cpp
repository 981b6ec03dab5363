/*
 * Gives a capped text length, and parses an attribute list from a private copy of the record's
 * remaining bytes.
 */
#include "engine/cells/CellRecordUtils.h"

#include <algorithm>
#include <vector>

#include "platform/Utf8.h"

namespace cvp {

std::int64_t AnsiLength(const std::string& Text, std::int64_t limit) {
    return std::min<std::int64_t>(static_cast<std::int64_t>(utf8::Length(Text)), limit);
}

int ReadAttrListBounded(TStream& Stream, std::int64_t recordEnd, TKM3TAttrList& list, int version) {
    const std::int64_t at = Stream.Position();
    const std::int64_t left = recordEnd - at;
    if (left <= 0) throw EReadError("the attribute list lies past the record's end");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
    Stream.ReadBuffer(bytes.data(), bytes.size());
    TMemoryStream window(std::move(bytes));
    TKM3TAttrList read;
    read.ReadFromStream(window, version);
    // The copy took the whole rest of the record, so the stream returns to just after the list:
    // from 100 with 30 bytes parsed, to 130.
    Stream.SetPosition(at + window.Position());
    list = std::move(read);
    return static_cast<int>(window.Position());
}

}  // namespace cvp
