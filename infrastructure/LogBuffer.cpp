/*
 * Carries log records and option sets through a shared ring of bytes from a writer to a reader
 * without a lock. The writer waits until the bytes ahead are zero, fills in the fields and sets
 * the state byte last, which publishes the record. The reader looks at that byte, decodes the
 * record, hands it to OnValue or OnSettings and zeroes it, which gives the space back. A record
 * may run past kLogBufferEnd; a wrap marker behind it then sends the reader to kLogFirstRecord,
 * where the writer has gone on too.
 */
#include "infrastructure/LogBuffer.h"

#include "platform/Utf8.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace cvp {

namespace {

// Writes the low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The byte at p as both processes see it.
std::atomic_ref<uint8_t> Byte(uint8_t* p) { return std::atomic_ref<uint8_t>(*p); }

// The reader offset at buffer offset 0 (aligned: the buffer starts a mapping).
std::atomic_ref<uint32_t> ReaderOffsetWord(uint8_t* buffer) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(buffer));
}

// The atomic word is loaded in the host's byte order; the copy through bytes gives the
// little-endian value on a host of either order.
uint32_t FromLE(uint32_t stored) {
    uint8_t b[4];
    std::memcpy(b, &stored, 4);
    return LoadLE32(b);
}

uint32_t ToLE(uint32_t v) {
    uint8_t b[4];
    StoreLE32(b, v);
    uint32_t stored;
    std::memcpy(&stored, b, 4);
    return stored;
}

// Words of the buffer (aligned: the buffer starts a mapping), for the long runs of zero checks and
// zeroing; the bytes before the first and after the last whole word one by one.
std::atomic_ref<uint64_t> Word(uint8_t* buffer, uint32_t offset) {
    return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(buffer + offset));
}

// Bytes up to the first multiple of 8, then whole words, then the remaining bytes. From 13 to 30
// it checks bytes 13 to 15, the word at 16 and bytes 24 to 29. An empty range counts as zero.
bool AllZero(uint8_t* buffer, uint32_t from, uint32_t to) {
    uint32_t i = from;
    for (; i < to && (i & 7) != 0; ++i)
        if (Byte(buffer + i).load(std::memory_order_acquire) != 0) return false;
    for (; i + 8 <= to; i += 8)
        if (Word(buffer, i).load(std::memory_order_acquire) != 0) return false;
    for (; i < to; ++i)
        if (Byte(buffer + i).load(std::memory_order_acquire) != 0) return false;
    return true;
}

// The release stores pair with the acquire loads in AllZero: a writer that sees these zeros also
// knows that the reader's earlier accesses are done. The range is split as in AllZero.
void ZeroBytes(uint8_t* buffer, uint32_t from, uint32_t to) {
    uint32_t i = from;
    for (; i < to && (i & 7) != 0; ++i) Byte(buffer + i).store(0, std::memory_order_release);
    for (; i + 8 <= to; i += 8) Word(buffer, i).store(0, std::memory_order_release);
    for (; i < to; ++i) Byte(buffer + i).store(0, std::memory_order_release);
}

}  // namespace

// The size calculations and PutString both take the length from here, so the space waited for and
// the bytes written agree even when a text is cut.
uint32_t LogFieldLength(std::string_view s, uint32_t limit) {
    return static_cast<uint32_t>(utf8::WholePrefix(s, limit));
}

// ---- writer ----------------------------------------------------------------------------------

TLogBufferWriter::TLogBufferWriter(uint8_t* buffer, uint32_t position) : FBuffer(buffer), FPos(position) {
    // A position outside the record area falls back to the first record. kLogBufferEnd itself is
    // valid, since Finish wraps only beyond it.
    if (FPos < kLogFirstRecord || FPos > kLogBufferEnd) FPos = kLogFirstRecord;
}

// The 28 bytes are the state, the level, two byte counts and the thread id at 4 bytes each, plus 8
// for the time. A thread name "main" and a text "hello" need 28 + 4 + 5 = 37. A field added to
// WriteRecord must be added here.
uint32_t TLogBufferWriter::Need(const TLogInfo& info) {
    return 28 + LogFieldLength(info.ThreadName, kLogMaxThreadName) + LogFieldLength(info.Value, kLogMaxText);
}

bool TLogBufferWriter::HasSpace(uint32_t need) const {
    // Every byte the record (and a wrap marker behind it) will take must have been consumed: the
    // reader zeroes a record and clears its state byte last, so a record that is still being read
    // never looks free, whatever the reader offset says already.
    uint32_t span = need + (FPos + need > kLogBufferEnd ? 4 : 0);
    if (!AllZero(FBuffer, FPos, FPos + span)) return false;
    auto reader = static_cast<int32_t>(FromLE(ReaderOffsetWord(FBuffer).load(std::memory_order_acquire)));
    int64_t r = reader, w = FPos;
    // Either the reader is at or behind the writer, or it is ahead after a wrap and the record
    // must end before it. With w = 100 and need = 37, r = 80 and r = 137 pass, r = 120 does not.
    return r <= w || r >= w + need;
}

// Tries at once, then about every millisecond. The time is checked after a try, so even a timeout
// of 0 gets a second try after the first sleep.
bool TLogBufferWriter::WaitForSpace(uint32_t need, int timeoutMs) const {
    if (HasSpace(need)) return true;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (HasSpace(need)) return true;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
    }
}

// Checks no bounds: the caller must have waited for the space. Plain writes are enough because the
// reader touches these bytes only after it has seen the state byte set.
void TLogBufferWriter::PutInt(int32_t v) {
    StoreLE32(FBuffer + FPos, static_cast<uint32_t>(v));
    FPos += 4;
}

// Writes the byte count and then the bytes, with no terminator. The limit must be the one used
// when the space was calculated.
void TLogBufferWriter::PutString(const std::string& s, uint32_t limit) {
    uint32_t n = LogFieldLength(s, limit);
    PutInt(static_cast<int32_t>(n));
    std::memcpy(FBuffer + FPos, s.data(), n);
    FPos += n;
}

void TLogBufferWriter::Finish(uint32_t recordStart) {
    if (FPos > kLogBufferEnd) {
        // The marker goes in before the record is published, so a reader that has seen the record
        // complete finds the marker right behind it.
        Byte(FBuffer + FPos).store(lrsWrap, std::memory_order_release);
        FPos = kLogFirstRecord;
    }
    // The release store makes all the fields visible to a reader that loads this byte with
    // acquire; nothing of the record may be written after it.
    Byte(FBuffer + recordStart).store(lrsComplete, std::memory_order_release);
}

bool TLogBufferWriter::WriteRecord(const TLogInfo& info, int timeoutMs) {
    // On a timeout neither the buffer nor FPos has changed, so the same record can be tried again.
    if (!WaitForSpace(Need(info), timeoutMs)) return false;
    uint32_t start = FPos;
    FPos += 4;  // the state, 0 until the record is complete
    PutInt(info.Level);
    PutString(info.ThreadName, kLogMaxThreadName);
    PutInt(static_cast<int32_t>(info.ThreadID));
    PutString(info.Value, kLogMaxText);
    // The time travels as its raw 64 bits, low half first, and ReadAvailable joins the halves in
    // the same order.
    uint64_t bits;
    std::memcpy(&bits, &info.Time, 8);
    PutInt(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    PutInt(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
    Finish(start);
    return true;
}

// A record may start as late as kLogBufferEnd, so a set that with its marker is longer than the
// space behind that point is refused at once, without waiting.
bool TLogBufferWriter::WriteOptions(const TLogFileOptions& options, int timeoutMs) {
    std::vector<TLogOptionProperty> entries = options.Save();
    std::string className = options.ClassName();
    // The state and the -1 take 8 bytes, the count of the class name 4 and the closing 0 another
    // 4. Each entry then adds 8 for its kind and the count of its name.
    uint32_t need = 8 + 4 + LogFieldLength(className, kLogMaxText) + 4;
    for (const auto& e : entries) {
        need += 8 + LogFieldLength(e.Name, kLogMaxText);
        if (e.Kind == TLogOptionProperty::tkString || e.Kind == TLogOptionProperty::tkUString)
            need += 4 + LogFieldLength(e.Text, kLogMaxText);
        else
            need += 4;
    }
    // The record and a wrap marker must fit behind kLogBufferEnd.
    if (need + 4 > kLogBufferSize - kLogBufferEnd || !WaitForSpace(need, timeoutMs)) return false;
    uint32_t start = FPos;
    FPos += 4;
    // Stands where a log record has its level; the reader takes a negative value there as the sign
    // of an options record.
    PutInt(-1);
    PutString(className, kLogMaxText);
    for (const auto& e : entries) {
        PutInt(e.Kind);
        PutString(e.Name, kLogMaxText);
        switch (e.Kind) {
            case TLogOptionProperty::tkInteger:
            case TLogOptionProperty::tkChar:
            case TLogOptionProperty::tkEnumeration:
            case TLogOptionProperty::tkSet:
            case TLogOptionProperty::tkWChar: PutInt(e.Ordinal); break;
            case TLogOptionProperty::tkString:
            case TLogOptionProperty::tkUString: PutString(e.Text, kLogMaxText); break;
            default: break;
        }
    }
    // A kind of 0 ends the list, as the entries are not counted in advance.
    PutInt(0);
    Finish(start);
    return true;
}

// ---- reader ----------------------------------------------------------------------------------

namespace {

// Bounds-checked reading of one record; a field that cannot be read leaves what is wrong with it
// in Why, named by the field's name.
class TRecordCursor {
public:
    TRecordCursor(const uint8_t* buffer, uint32_t pos) : FBuffer(buffer), FPos(pos) {}
    uint32_t Pos() const { return FPos; }
    const std::string& Why() const { return FWhy; }
    bool Int(int32_t& v, const char* field) {
        // Subtracting from the constant keeps the test free of overflow. After a successful read
        // FPos is at most kLogBufferSize, which the subtraction in String relies on.
        if (FPos > kLogBufferSize - 4) return Fail(std::string(field) + " runs past the buffer end");
        v = static_cast<int32_t>(LoadLE32(FBuffer + FPos));
        FPos += 4;
        return true;
    }
    bool String(std::string& s, const char* field, uint32_t limit = kLogMaxText) {
        int32_t n;
        if (!Int(n, field)) return false;
        // Tested before the cast to unsigned, which would turn -1 into 4294967295 and report it as
        // above the limit.
        if (n < 0) return Fail(std::string(field) + " has a negative byte count (" + std::to_string(n) + ")");
        if (static_cast<uint32_t>(n) > limit)
            return Fail(std::string(field) + " has a byte count of " + std::to_string(n) + ", above the limit of " +
                        std::to_string(limit));
        if (static_cast<uint32_t>(n) > kLogBufferSize - FPos)
            return Fail(std::string(field) + " of " + std::to_string(n) + " bytes runs past the buffer end");
        s.assign(reinterpret_cast<const char*>(FBuffer + FPos), static_cast<std::size_t>(n));
        FPos += static_cast<uint32_t>(n);
        return true;
    }

private:
    bool Fail(std::string why) {
        FWhy = std::move(why);
        return false;
    }
    const uint8_t* FBuffer;
    uint32_t FPos;
    std::string FWhy;
};

bool HasIntValue(int32_t kind) {
    return kind == TLogOptionProperty::tkInteger || kind == TLogOptionProperty::tkChar ||
           kind == TLogOptionProperty::tkEnumeration || kind == TLogOptionProperty::tkSet ||
           kind == TLogOptionProperty::tkWChar;
}

}  // namespace

TLogBufferReader::TLogBufferReader(uint8_t* buffer, uint32_t position) : FBuffer(buffer), FCurrent(position) {}

// Takes records until it meets a free state byte and then returns true, also when there was
// nothing to read. False means damage, with FError telling where and what.
bool TLogBufferReader::ReadAvailable() {
    if (Damaged()) return false;
    // Leaves FCurrent and the record's bytes untouched, so the damaged record is not consumed.
    auto damaged = [this](uint32_t at, const std::string& what) {
        FError = "Damaged log record at offset " + std::to_string(at) + ": " + what;
        return false;
    };
    for (;;) {
        uint32_t start = FCurrent;
        if (start < kLogFirstRecord || start > kLogBufferSize - 4)
            return damaged(start, "the record starts outside the buffer");
        // The acquire load pairs with the release store in Finish; only after it may the fields be
        // read.
        uint8_t state = Byte(FBuffer + start).load(std::memory_order_acquire);
        if (state > lrsWrap) return damaged(start, "the record state is not known");
        // The writer puts a wrap marker only where a record ended beyond kLogBufferEnd.
        if (state == lrsWrap && start <= kLogBufferEnd)
            return damaged(start, "a wrap marker in the middle of the buffer");
        if (state == lrsWrap) {
            // The marker's byte has to be zero again, or HasSpace would refuse a later record that
            // covers it. The published reader offset stays as it is until the next record is
            // consumed.
            Byte(FBuffer + start).store(0, std::memory_order_release);
            FCurrent = kLogFirstRecord;
            continue;
        }
        // The record is free or still being written; FCurrent stays here, so the next call looks
        // at the same byte again.
        if (state == lrsFree) return true;
        TRecordCursor c(FBuffer, start + 4);
        int32_t level;
        if (!c.Int(level, "the level")) return damaged(start, c.Why());
        if (level < 0) {
            TLogOptionsRecord record;
            if (!c.String(record.ClassName, "the option class name")) return damaged(start, c.Why());
            for (;;) {
                TLogOptionProperty p;
                if (!c.Int(p.Kind, "an option entry")) return damaged(start, c.Why());
                if ((p.Kind & 0xFF) == 0) break;
                bool isText = p.Kind == TLogOptionProperty::tkString || p.Kind == TLogOptionProperty::tkUString;
                if (!HasIntValue(p.Kind) && !isText) return damaged(start, "an option entry of an unknown kind");
                bool ok = c.String(p.Name, "an option's name") &&
                          (isText ? c.String(p.Text, "an option's text") : c.Int(p.Ordinal, "an option's value"));
                if (!ok) return damaged(start, c.Why());
                record.Properties.push_back(std::move(p));
            }
            if (OnSettings) OnSettings(record);
        } else {
            // The same FRecord is filled for each log record, so its contents last only until the
            // next one is decoded.
            TLogInfo& info = FRecord;
            info.Level = static_cast<TuLogLevel>(level & 0xFF);
            int32_t tid, lo, hi;
            if (!c.String(info.ThreadName, "the thread name") || !c.Int(tid, "the thread id") ||
                !c.String(info.Value, "the text") || !c.Int(lo, "the time") || !c.Int(hi, "the time"))
                return damaged(start, c.Why());
            info.ThreadID = static_cast<uint32_t>(tid);
            // The low half goes through uint32_t first; a negative lo would otherwise be
            // sign-extended and overwrite the high half with ones.
            uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32 | static_cast<uint32_t>(lo);
            std::memcpy(&info.Time, &bits, 8);
            if (OnValue) OnValue(info);
        }
        // The record carries no total length, so its end is known only from where the cursor
        // stopped. The handlers have run by now, before any of its bytes are released.
        uint32_t end = c.Pos();
        // Consume: zero the rest, publish the next offset, clear the state byte last.
        ZeroBytes(FBuffer, start + 1, end);
        ReaderOffsetWord(FBuffer).store(ToLE(end), std::memory_order_release);
        Byte(FBuffer + start).store(0, std::memory_order_release);
        FCurrent = end;
    }
}

}  // namespace cvp
