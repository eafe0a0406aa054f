#pragma once

#include <string>
#include <string_view>

namespace lightning {

// The application's title, derived from the path of the program file: the
// file name after the last '/', cut at its first '.', every character but
// the first in lower case. "/opt/RISK.EXE" gives "Risk",
// "lightning.calc.exe" gives "lightning", "/usr/bin/lightning-risk" gives
// "lightning-risk". Only ASCII letters change case; other bytes stay.
std::string ApplicationTitle(std::string_view programPath);

} // namespace lightning
