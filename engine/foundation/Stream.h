#pragma once
// Byte streams with a position, for the engine's files, undo history and blobs:
// plain transfers (`Read`, `Write`) move up to the requested count and answer how many bytes
// moved; exact transfers (`ReadBuffer`, `WriteBuffer`) move all of them or raise `EReadError`
// / `EWriteError`. `TMemoryStream` keeps its bytes in memory, `TFileStream` works on a file.
#include "platform/Exception.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EStreamError, Exception);
CVP_DECLARE_EXCEPTION(EReadError, EStreamError);
CVP_DECLARE_EXCEPTION(EWriteError, EStreamError);
CVP_DECLARE_EXCEPTION(EFOpenError, EStreamError);
CVP_DECLARE_EXCEPTION(EFCreateError, EStreamError);

// Why a read that wants more bytes than the stream holds fails (`EReadError`).
inline constexpr const char* ReadPastEndText = "данные кончаются раньше, чем нужно для чтения";

class TStream {
public:
    virtual ~TStream() = default;
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Position() const = 0;
    // Clamped to 0..Size.
    virtual void SetPosition(std::int64_t pos) = 0;
    virtual std::int64_t Size() const = 0;

    void ReadBuffer(void* buffer, std::size_t count);
    // A memory stream takes the bytes without a call through the stream's table.
    void WriteBuffer(const void* buffer, std::size_t count);
    // Bytes between the position and the end.
    std::int64_t Remaining() const { return Size() - Position(); }
    // The next count bytes where they lie, the position moved past them: only a memory stream
    // answers; null for other streams and when fewer than count bytes remain (nothing moves then).
    // The bytes stay valid until the stream is written to.
    const std::uint8_t* ReadInPlace(std::size_t count);
    // Appends the next count bytes to bytes: all of them, or EReadError. Streams that hold their
    // bytes in memory append nothing then and copy without clearing the new room first.
    virtual void ReadAppend(std::vector<std::uint8_t>& bytes, std::size_t count);

protected:
    TStream() = default;
    explicit TStream(bool inMemory) : FInMemory(inMemory) {}

private:
    void ReadBufferSlow(void* buffer, std::size_t count);
    void WriteBufferSlow(const void* buffer, std::size_t count);
    bool FInMemory = false;  // a TMemoryStream
};

class TMemoryStream final : public TStream {
public:
    TMemoryStream() : TStream(true) {}
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : TStream(true), FBytes(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return static_cast<std::int64_t>(FPos); }
    void SetPosition(std::int64_t pos) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
    void ReadAppend(std::vector<std::uint8_t>& bytes, std::size_t count) override;

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    void Clear();
    // Room for bytes in all: writes up to that size move none of the bytes held. Only the room
    // written to is taken from the system, so a generous reserve costs address space alone; a
    // large room is taken in large pages where the system has them.
    void Reserve(std::size_t bytes);
    std::size_t Capacity() const { return FBytes.capacity(); }

private:
    friend class TStream;
    // Bytes past the end are appended as they are, without clearing their room first.
    void Put(const std::uint8_t* p, std::size_t count) {
        const std::size_t over = std::min(count, FBytes.size() - FPos);
        if (over) std::memcpy(FBytes.data() + FPos, p, over);
        if (over < count) FBytes.insert(FBytes.end(), p + over, p + count);
        FPos += count;
    }
    const std::uint8_t* TakeInPlace(std::size_t count) {
        if (FBytes.size() - FPos < count || FBytes.empty()) return nullptr;
        const std::uint8_t* p = FBytes.data() + FPos;
        FPos += count;
        return p;
    }

    std::vector<std::uint8_t> FBytes;
    std::size_t FPos = 0;
};

inline const std::uint8_t* TStream::ReadInPlace(std::size_t count) {
    return FInMemory ? static_cast<TMemoryStream*>(this)->TakeInPlace(count) : nullptr;
}

inline void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (FInMemory) {
        if (count) static_cast<TMemoryStream*>(this)->Put(static_cast<const std::uint8_t*>(buffer), count);
        return;
    }
    WriteBufferSlow(buffer, count);
}

inline void TStream::ReadBuffer(void* buffer, std::size_t count) {
    // Nothing to read: buffer may be null (an empty array's data).
    if (count == 0) return;
    if (const std::uint8_t* p = ReadInPlace(count)) {
        std::memcpy(buffer, p, count);
        return;
    }
    ReadBufferSlow(buffer, count);
}

class TFileStream : public TStream {
public:
    enum TMode { fmOpenRead, fmOpenReadWrite, fmCreate };
    // fmCreate makes the file anew (replacing one of that name) and raises `EFCreateError`;
    // the open modes need an existing file and raise `EFOpenError`.
    TFileStream(const std::filesystem::path& fileName, TMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t pos) override;
    std::int64_t Size() const override;

private:
    enum TLastOp { opNone, opRead, opWrite };
    void Switch(TLastOp op);
    std::FILE* FFile = nullptr;
    TLastOp FLastOp = opNone;
};

// Little-endian forms of integers and IEEE reals of 1, 2, 4 or 8 bytes.
template <class T>
using TLEBits = std::conditional_t<
    sizeof(T) == 8, std::uint64_t,
    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;

template <class T>
T LoadLE(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        TLEBits<T> u;
        std::memcpy(&u, p, sizeof u);
        return std::bit_cast<T>(u);
    } else {
        std::uint64_t u = 0;
        for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i) u = (u << 8) | p[i];
        return std::bit_cast<T>(static_cast<TLEBits<T>>(u));
    }
}

template <class T>
void StoreLE(std::uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::little) {
        const TLEBits<T> u = std::bit_cast<TLEBits<T>>(v);
        std::memcpy(p, &u, sizeof u);
    } else {
        const auto u = static_cast<std::uint64_t>(std::bit_cast<TLEBits<T>>(v));
        for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

// Exact transfers of one little-endian value; `EReadError` / `EWriteError` otherwise.
template <class T>
T ReadValue(TStream& s) {
    if (const std::uint8_t* p = s.ReadInPlace(sizeof(T))) return LoadLE<T>(p);
    std::uint8_t b[sizeof(T)];
    s.ReadBuffer(b, sizeof b);
    return LoadLE<T>(b);
}

template <class T>
void WriteValue(TStream& s, T v) {
    std::uint8_t b[sizeof(T)];
    StoreLE(b, v);
    s.WriteBuffer(b, sizeof b);
}

// The first n values of a, little-endian, zeros for those past its end: one transfer.
template <class T>
void WriteValues(TStream& s, const std::vector<T>& a, std::size_t n) {
    const std::size_t have = std::min(n, a.size());
    if (std::endian::native == std::endian::little && have == n) {
        if (n) s.WriteBuffer(a.data(), n * sizeof(T));
        return;
    }
    std::vector<std::uint8_t> raw(n * sizeof(T));
    for (std::size_t i = 0; i < have; ++i) StoreLE(raw.data() + i * sizeof(T), a[i]);
    if (n) s.WriteBuffer(raw.data(), raw.size());
}

}  // namespace cvp
