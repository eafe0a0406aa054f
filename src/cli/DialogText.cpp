/*
 * Closes a message with a dot for the error dialog, going by its last byte.
 */
#include "cli/DialogText.h"

namespace lightning::cli {

std::string DialogText(std::string_view message)
{
    std::string text(message);
    // The empty test must come first, since back() on an empty string is undefined.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E)
        text += '.';
    return text;
}

} // namespace lightning::cli
