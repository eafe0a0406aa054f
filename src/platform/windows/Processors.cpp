#include "platform/Processors.h"

#include <bit>
#include <cstdint>
#include <windows.h>

namespace lightning {

int UsableProcessors()
{
    // The mask covers the process's processor group; a process starts in
    // one group and its threads stay there unless it moves them.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
        const int count = std::popcount(static_cast<std::uint64_t>(process));
        if (count > 0)
            return count;
    }
    return 1;
}

} // namespace lightning
