#pragma once

#include <cstddef>
#include <string_view>

namespace lightning {

// The code point of `character`, one whole character of UTF-8 whose
// length the caller has checked (1 to 4 bytes): "é" gives U+00E9. A single
// byte is its own code point, so one byte of an 8-bit set reads as Latin-1.
inline char32_t Utf8CodePoint(std::string_view character)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
    switch (character.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

} // namespace lightning
