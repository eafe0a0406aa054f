// Random bytes as the window's settings file. The recent files' value is
// read from it as the window reads it, then a list of names taken from the
// input is set in it and read back.
//
// What fails a run: a crash, any sanitizer report (an allocation sized by a
// count in the file shows as one), a read that gives more names than the
// window keeps without being asked to stop, or a list set in the file that
// reads back as another list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/IniSettings.h"

namespace {

[[noreturn]] void Fail()
{
    __builtin_trap();
}

constexpr std::string_view Key = "recentFiles";

std::vector<std::string> Read(std::string_view file, std::size_t most)
{
    std::vector<std::string> items;
    if (const std::optional<std::string_view> value = lightning::ini::GeneralValue(file, Key))
        lightning::ini::ForEachByteArray(*value, [&](const std::string& item) {
            items.push_back(item);
            return items.size() < most;
        });
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (Read(input, 8).size() > 8)
        Fail();

    // The last bytes, split at '|', as the names to keep; the file before.
    const std::size_t cut = input.rfind('#');
    const std::string_view file = cut == std::string_view::npos ? input : input.substr(0, cut);
    std::vector<std::string> names;
    if (cut != std::string_view::npos) {
        std::string_view rest = input.substr(cut + 1);
        for (std::size_t bar; names.size() < 9 && (bar = rest.find('|')) != std::string_view::npos;
             rest.remove_prefix(bar + 1))
            names.emplace_back(rest.substr(0, bar));
        if (names.size() < 9)
            names.emplace_back(rest);
    }
    const std::string written =
        lightning::ini::WithGeneralValue(file, Key, lightning::ini::ByteArrayList(names));
    if (Read(written, names.size() + 1) != names)
        Fail();
    return 0;
}
