/*
 * Moves bytes between callers and descriptors, files or memory, turning platform error numbers and
 * WholeFileError into FileError so that callers catch one type. Descriptor reads and writes go
 * through two local helpers that end in Fail on error. An OutputFile needs commit() after its last
 * write, and a BufferedSink needs flush(), because its destructor passes nothing on.
 */
#include "cli/ByteStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/Quoted.h"
#include "platform/Descriptors.h"

namespace lightning::cli {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& name, int error)
{
    throw FileError(std::string("cannot ") + what + " " + name + ": " + std::strerror(error));
}

std::size_t ReadSome(int fd, char* buffer, std::size_t size, const std::string& name)
{
    int error = 0;
    const long long got = lightning::ReadSome(fd, buffer, size, error);
    if (got < 0)
        Fail("read", name, error);
    return static_cast<std::size_t>(got);
}

void WriteAll(int fd, std::string_view bytes, const std::string& name)
{
    if (const int error = lightning::WriteAll(fd, bytes); error != 0)
        Fail("write", name, error);
}

} // namespace

std::size_t DescriptorSource::read(char* buffer, std::size_t size)
{
    if (closed_)
        Fail("read", name_, EBADF);
    return ReadSome(fd_, buffer, size, name_);
}

void DescriptorSink::write(std::string_view bytes)
{
    if (closed_)
        Fail("write", name_, EBADF);
    WriteAll(fd_, bytes, name_);
}

InputFile::InputFile(const std::string& path) : path_(Quoted(path))
{
    const OpenedFile file = OpenForReading(path);
    // Throwing here skips the destructor, which is fine as no descriptor was opened.
    if (file.fd < 0)
        Fail("read", path_, file.error);
    fd_ = file.fd;
    size_ = file.size;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        CloseDescriptor(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size)
{
    const std::size_t got = ReadSome(fd_, buffer, size, path_);
    position_ += static_cast<long long>(got);
    return got;
}

OutputFile::OutputFile(const std::string& path)
{
    try {
        file_ = std::make_unique<WholeFile>(path);
    } catch (const WholeFileError& error) {
        throw FileError(error.what());
    }
}

void OutputFile::write(std::string_view bytes)
{
    try {
        file_->write(bytes);
    } catch (const WholeFileError& error) {
        throw FileError(error.what());
    }
}

void OutputFile::commit()
{
    try {
        file_->commit();
    } catch (const WholeFileError& error) {
        throw FileError(error.what());
    }
}

// Members are initialised in declaration order, so blockSize_ must stay declared before capacity_,
// and capacity_ before data_.
BufferedSink::BufferedSink(ByteSink& target, std::size_t blockSize)
    : target_(target), blockSize_(std::max<std::size_t>(blockSize, 1)), capacity_(blockSize_ * 2),
      data_(new char[capacity_])
{
}

void BufferedSink::write(std::string_view bytes)
{
    char* at = room(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    advance(at + bytes.size());
}

// advance() keeps size_ below blockSize_, so a request of up to one block fits without a flush.
// With 65536-byte blocks, 60000 held and 80000 asked exceed 131072: the held bytes go out and the
// buffer is reused. The pointer holds only until the next call that may reallocate.
char* BufferedSink::room(std::size_t size)
{
    if (size_ + size > capacity_) {
        flush();
        if (size > capacity_) {
            // The flush above emptied the buffer, so replacing it loses nothing.
            capacity_ = size;
            data_.reset(new char[capacity_]);
        }
    }
    return data_.get() + size_;
}

void BufferedSink::advance(char* end)
{
    size_ = static_cast<std::size_t>(end - data_.get());
    if (size_ >= blockSize_)
        flush();
}

void BufferedSink::flush()
{
    if (size_ > 0)
        target_.write(std::string_view(data_.get(), size_));
    // Not reached when the target throws, so the bytes stay held.
    size_ = 0;
}

std::size_t StringSource::read(char* buffer, std::size_t size)
{
    // Ten bytes with chunk 4 come as 4, 4, 2, then 0 for the end.
    const std::size_t count = std::min({size, chunk_, text_.size() - position_});
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
    return count;
}

} // namespace lightning::cli
