#pragma once
// `Format(fmt, args...)`: the classic Delphi formatter over UTF-8 strings.
//   %[index:][-][width][.precision]type, with `*` for width or precision taken from the arguments
//   and "%%" for a percent sign. Types (case-insensitive):
//   d  integer (precision: minimum digits)        u  unsigned integer      x  upper-case hex
//   s  string, char (precision: maximum characters)
//   f  fixed (2 decimals by default)              n  like f with thousand separators
//   m  money (CurrencyDecimals, CurrencyString)   e  scientific, "1.50000000000000E+003"
//   g  shortest of fixed and scientific (15 significant digits by default)   p  pointer
// Width and precision count characters (code points). Decimal ties round away from zero.
// A bad format, a missing argument or an argument of the wrong kind raises `EConvertError`.
#include "platform/Exception.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace cvp {

CVP_DECLARE_EXCEPTION(EConvertError, Exception);

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string CurrencyString;  // empty: none
    uint8_t CurrencyFormat = 3;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t CurrencyDecimals = 2;
};

// The process's settings (invariant: "." and ","), used by Format and by number parsing.
const TFormatSettings& FormatSettings();

// One argument of Format; built implicitly from numbers, strings, characters and pointers.
class TFormatArg {
public:
    enum class Kind { Int, UInt, Float, String, Pointer };

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TFormatArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            FKind = Kind::Int;
            FInt = v;
        } else {
            FKind = Kind::UInt;
            FUInt = v;
        }
        FBits = sizeof(T) * 8;
    }
    TFormatArg(bool) = delete;  // Booleans are not formattable; convert them explicitly.
    TFormatArg(char c) : FKind(Kind::String), FStr(&FChar, 1), FChar(c) {}
    TFormatArg(double v) : FKind(Kind::Float), FFloat(v) {}
    TFormatArg(float v) : FKind(Kind::Float), FFloat(v) {}
    TFormatArg(long double v) : FKind(Kind::Float), FFloat(static_cast<double>(v)) {}
    TFormatArg(const char* s) : FKind(Kind::String), FStr(s ? s : "") {}
    TFormatArg(std::string_view s) : FKind(Kind::String), FStr(s) {}
    TFormatArg(const std::string& s) : FKind(Kind::String), FStr(s) {}
    TFormatArg(const void* p) : FKind(Kind::Pointer), FPtr(p) {}
    TFormatArg(std::nullptr_t) : FKind(Kind::Pointer), FPtr(nullptr) {}

    TFormatArg(const TFormatArg& o)
        : FKind(o.FKind),
          FInt(o.FInt),
          FUInt(o.FUInt),
          FFloat(o.FFloat),
          FStr(o.FStr),
          FPtr(o.FPtr),
          FBits(o.FBits),
          FChar(o.FChar) {
        if (FKind == Kind::String && o.FStr.data() == &o.FChar) FStr = std::string_view(&FChar, 1);
    }
    TFormatArg& operator=(const TFormatArg&) = delete;

    Kind GetKind() const { return FKind; }
    int64_t Int() const { return FInt; }
    uint64_t UInt() const { return FUInt; }
    double Float() const { return FFloat; }
    std::string_view Str() const { return FStr; }
    const void* Ptr() const { return FPtr; }
    int Bits() const { return FBits; }

private:
    Kind FKind;
    int64_t FInt = 0;
    uint64_t FUInt = 0;
    double FFloat = 0;
    std::string_view FStr;
    const void* FPtr = nullptr;
    int FBits = 64;
    char FChar = 0;
};

std::string FormatArgs(std::string_view fmt, std::initializer_list<TFormatArg> args,
                       const TFormatSettings& settings = FormatSettings());

template <class... Args>
std::string Format(std::string_view fmt, const Args&... args) {
    return FormatArgs(fmt, {TFormatArg(args)...});
}

// Float text in the process's format settings: "12.5", "-3", "1e5" parse; "12.5x", "" do not.
bool TryStrToFloat(std::string_view text, double& value);

}  // namespace cvp
