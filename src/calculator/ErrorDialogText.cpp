/*
 * Ends a message with a period if its last byte is above 0x2E: "zero" gets one, while a closing
 * quote, a period or an empty message stays as it is.
 */
#include "calculator/ErrorDialogText.h"

namespace lightning {

std::string ErrorDialogText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E)
        text += '.';
    return text;
}

} // namespace lightning
