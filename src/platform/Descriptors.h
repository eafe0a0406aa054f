#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lightning {

// The three descriptors every program starts with.
inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

// Whether `fd` is open on a terminal.
bool IsTerminal(int fd) noexcept;

// Reads up to `size` bytes from `fd` into `buffer`, again when a signal
// interrupts the read. Gives the count read (0 only at the end), or -1
// with the reason, an errno value, in `error`.
long long ReadSome(int fd, char* buffer, std::size_t size, int& error) noexcept;

// Writes all of `bytes` to `fd`, again when a signal interrupts a write.
// Gives 0, or the errno value of the write that failed.
int WriteAll(int fd, std::string_view bytes) noexcept;

// A file opened for reading by OpenForReading: its descriptor, which the
// caller closes with CloseDescriptor, and its size when it is a regular
// file (-1 for a pipe or device); or, when it could not be opened, fd -1
// and the errno value in `error` (EISDIR for a folder).
struct OpenedFile {
    int fd = -1;
    long long size = -1;
    int error = 0;
};
OpenedFile OpenForReading(const std::string& path) noexcept;

void CloseDescriptor(int fd) noexcept;

} // namespace lightning
