#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lightning {

// A file's name as a menu or a tip may show it, for both windows. Names
// come from the user's settings or registry and from whatever made the
// file: they are shown, never obeyed.

// How many columns an Open Recent item's name may take, as Windows
// programs bound theirs: room for a folder or two and the file's name,
// far from the screen's width.
inline constexpr std::size_t RecentItemColumns = 60;

// `path` (UTF-8) with every character that would act instead of showing
// written as a visible mark: the bidirectional controls (U+202A to U+202E,
// U+2066 to U+2069, U+200E, U+200F, U+061C), the other invisible format
// characters (U+200B zero width space, U+FEFF, tags, ...), line and
// paragraph separators and the C0 and C1 controls, tab included, each as
// "‹U+202E›". A byte that is no UTF-8 is U+FFFD. The rest is kept.
std::string VisiblePath(std::string_view path);

// VisiblePath(path), in at most `columns` columns (a wide East Asian letter
// takes two, a mark its length): a longer name loses the middle of its
// folders to "…", keeping its first folders and its file's name
// ("/home/me/…/roofs/warehouse.lrisk"); a file's name too long for that
// loses its own middle, keeping its end ("/home/me/very-lo…ng-name.lrisk").
std::string ShortenedPath(std::string_view path, std::size_t columns);

// The text of Open Recent's item at `place` (0 for the first): its number
// as the mnemonic, then the shortened name with each '&' doubled, shown
// and not taken for a mnemonic: "&1 /home/me/R&&D.lrisk".
std::string RecentMenuText(std::size_t place, std::string_view path);

} // namespace lightning
