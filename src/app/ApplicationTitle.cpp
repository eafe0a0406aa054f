/*
 * Narrows a view of the path to the bare name, then copies it to change case.
 */
#include "app/ApplicationTitle.h"

namespace lightning {

std::string ApplicationTitle(std::string_view programPath)
{
    std::string_view name = programPath;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // The first dot counts, even a leading one: "/opt/.risk" gives an empty title.
    if (const auto dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);

    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        const char c = title[i];
        if (c >= 'A' && c <= 'Z')
            title[i] = static_cast<char>(c - 'A' + 'a');
    }
    return title;
}

} // namespace lightning
