#pragma once
// The byte form of the shared log buffer and its two sides: `TLogBufferWriter` (the planner) and
// `TLogBufferReader` (the log server).
//
// Buffer (little-endian, no gaps): offset 0 the reader offset (int32, written by the reader only),
// from offset 4 records one after the other. Record: state (int32: 0 free or being written,
// 1 complete, 2 wrap marker: the next record is at offset 4), level (int32: 0..7, or -1 for the
// options record), then for a log record ThreadName (string), ThreadID (uint32), Value (string),
// Time (IEEE double, TDateTime); for the options record the option class name (string), entries
// (kind int32, name string, value: int32 for kinds 1, 2, 3, 6, 9, string for kinds 5 and 18) and a
// closing 0. String: int32 byte count n, then n bytes of UTF-8.
//
// Synchronisation without a lock, through byte atomics: the writer sets the state's first byte to 1
// last (release); the reader consumes a record, zeroes it, stores the offset of the next record
// (release) and clears the state byte last. The writer takes room only where every byte is zero
// and the reader offset allows it.
#include "infrastructure/CvLogs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

constexpr uint32_t kLogBufferSize = 0x200000;
// A record that ends beyond this offset is followed by a wrap marker.
constexpr uint32_t kLogBufferEnd = 0x1FD800;
constexpr uint32_t kLogFirstRecord = 4;
// Texts are cut to at most this many bytes, at a character's boundary; the reader takes no
// longer one. The source that the facade puts before a text (its category and a space) is cut to
// kLogMaxSource bytes first, and the text to what is left, so that a long source leaves the text
// all but kLogMaxSource bytes.
constexpr uint32_t kLogMaxText = 8192;
constexpr uint32_t kLogMaxSource = 512;
// Thread names are cut shorter, so that the largest record and its wrap marker fit behind
// kLogBufferEnd.
constexpr uint32_t kLogMaxThreadName = 1024;

// The bytes of s that a field of at most limit bytes carries: all of them, or as many as fit
// without cutting a UTF-8 character in two (a text always arrives as valid UTF-8 as it was sent).
uint32_t LogFieldLength(std::string_view s, uint32_t limit);

enum TLogRecordState : uint8_t { lrsFree = 0, lrsComplete = 1, lrsWrap = 2 };

// The option object as the options record carries it.
struct TLogOptionsRecord {
    std::string ClassName;
    std::vector<TLogOptionProperty> Properties;
};

class TLogBufferWriter {
public:
    // buffer: kLogBufferSize bytes; position: where the next record goes.
    explicit TLogBufferWriter(uint8_t* buffer, uint32_t position = kLogFirstRecord);

    uint32_t Position() const { return FPos; }
    // The room a log record takes: 28 bytes of fixed fields and its (cut) texts.
    static uint32_t Need(const TLogInfo& info);
    bool HasSpace(uint32_t need) const;
    // Waits for space in steps of 1 ms up to timeoutMs, then writes the record; false when no
    // space came.
    bool WriteRecord(const TLogInfo& info, int timeoutMs);
    // The same for the options record of the option object; false also when it is too large.
    bool WriteOptions(const TLogFileOptions& options, int timeoutMs);

private:
    bool WaitForSpace(uint32_t need, int timeoutMs) const;
    void PutInt(int32_t v);
    void PutString(const std::string& s, uint32_t limit);
    void Finish(uint32_t recordStart);

    uint8_t* FBuffer;
    uint32_t FPos;
};

class TLogBufferReader {
public:
    explicit TLogBufferReader(uint8_t* buffer, uint32_t position = kLogFirstRecord);

    std::function<void(const TLogInfo&)> OnValue;
    std::function<void(const TLogOptionsRecord&)> OnSettings;

    // Reads every complete record, consuming each; stops at a record that is not complete yet.
    // False when a damaged record (a count or offset outside the buffer) stopped it: the reader
    // then reads nothing more. An exception from a handler leaves the record unconsumed.
    bool ReadAvailable();
    bool Damaged() const { return !FError.empty(); }
    const std::string& Error() const { return FError; }
    uint32_t Position() const { return FCurrent; }

private:
    uint8_t* FBuffer;
    uint32_t FCurrent;
    std::string FError;
    TLogInfo FRecord;  // reused record by record, so its texts keep their room
};

}  // namespace cvp
