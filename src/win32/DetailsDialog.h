#pragma once

// The assessment's details in a small modal form of their own, as the Linux
// window's Assessment Details… shows them: four one-line fields and the
// notes, OK and Cancel. Windows only.

#include <windows.h>

#include "calculator/Assessment.h"

namespace lightning::win32 {

// The form's title, by which the window's tests find it.
inline constexpr wchar_t DetailsDialogTitle[] = L"Assessment details";

// Shows the form over `owner`, its texts in `font`, sized for `dpi`; true,
// with `details` edited, when OK closed it. A line break in a one-line
// field becomes a blank; the notes keep theirs. Every text is kept as
// typed: nothing in it is read as markup or a mnemonic.
bool EditDetails(HWND owner, HFONT font, UINT dpi, AssessmentDetails& details);

} // namespace lightning::win32
