#pragma once
// Hand-made element records: the common 98-byte part and little-endian values, built from
// the record layouts byte by byte (not by the writers under test).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cvp::test {

class Bytes {
public:
    Bytes& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return raw(&v, 2); }
    Bytes& i32(std::int32_t v) { return raw(&v, 4); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& f64(double v) { return raw(&v, 8); }
    Bytes& v3d(double x, double y, double z) { return f64(x).f64(y).f64(z); }
    Bytes& v3f(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    Bytes& text(const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) b.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : ' ');
        return *this;
    }
    // The common part in the current layout: ID, type, Size, the range, display defaults.
    Bytes& common(std::int32_t id, std::uint8_t type, std::int32_t size, const double range[6],
                  std::uint8_t lineWidth = 1, std::int32_t complexId = 0) {
        i32(id).u8(type).u8(0).i32(complexId).u16(0).i32(size).i32(0);
        text("", 14).u16(1).u8(0).text("", 5);
        for (int i = 0; i < 6; ++i) f64(range[i]);
        return u8(0).f32(1.0f).u8(lineWidth).u16(0xFFFF);
    }
    std::vector<std::uint8_t> b;

private:
    Bytes& raw(const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);  // the test machine is little-endian
        b.insert(b.end(), c, c + n);
        return *this;
    }
};

}  // namespace cvp::test
