#pragma once

#include <string>
#include <string_view>

#include "model/Number.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// Writes a number by a fixed format "%[-][width].[precision]f" ("F" too):
// blanks pad to the width, after the text with "-", before it without;
// no group marks. With decimal mark ',': ("%-05.3f", 0.04) gives "0,040",
// ("%-03.0f", 2.5) gives "3  ", ("%-6.2f", 0.125) gives "0,13  ",
// ("%-05.3f", 1.5e20) gives "1,5E020". Infinities and NaN give "INF",
// "-INF" and "NAN". A format of another shape throws lightning::Exception.
std::string WriteFixedText(std::string_view format, Number x, const RegionalMarks& marks);
std::string WriteFixedText(std::string_view format, Number x);

// A fixed format read once, for writing many numbers by it without reading
// the format again: ParseFixedFormat("%-05.3f") is left-aligned, width 5,
// precision 3. A format of another shape throws as WriteFixedText does.
struct FixedFormat {
    bool leftAligned = false;
    int width = 0;
    int precision = 2;
};
FixedFormat ParseFixedFormat(std::string_view format);

// Appends what WriteFixedText writes to `out`, reusing its memory.
void AppendFixedText(std::string& out, const FixedFormat& format, Number x, const RegionalMarks& marks);

// Writes a number rounded to a whole number by a picture of "#", "0" and
// ",": at least as many digits as places from the first "0" on, and group
// marks when the picture holds a ",". With marks "." and ",":
// ("##,##0", 1234567.5) gives "1,234,568"; ("##,##0", -0.4) gives "0";
// ("##,##0", 1.5e18) gives "1.5E18". A picture with other characters throws
// lightning::Exception.
std::string WritePictureText(std::string_view picture, Number x, const RegionalMarks& marks);
std::string WritePictureText(std::string_view picture, Number x);

// A picture read once: the digits it asks for at least, and whether it
// groups. A picture with other characters throws as WritePictureText does.
struct PictureFormat {
    int minimumDigits = 0;
    bool grouped = false;
};
PictureFormat ParsePictureFormat(std::string_view picture);

// Appends what WritePictureText writes to `out`, reusing its memory.
void AppendPictureText(std::string& out, const PictureFormat& picture, Number x, const RegionalMarks& marks);

} // namespace lightning
