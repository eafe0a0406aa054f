#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/WholeFile.h"

namespace lightning::cli {

// A file that cannot be opened, read or written: "cannot read
// \"in.csv\": No such file or directory". The command line stops with exit
// code 2 on it.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 only at the end. Throws FileError.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // All of `bytes`, or throws FileError.
    virtual void write(std::string_view bytes) = 0;
};

// An open descriptor, not owned: standard input or output. One that was
// closed when the program started (the null device holds its number) fails
// every read or write as a closed descriptor does, "Bad file descriptor":
// a batch that read nothing, or whose results went nowhere, did not run.
class DescriptorSource final : public ByteSource {
public:
    DescriptorSource(int fd, std::string name, bool closed = false) : fd_(fd), name_(std::move(name)), closed_(closed)
    {
    }
    std::size_t read(char* buffer, std::size_t size) override;

private:
    int fd_;
    std::string name_;
    bool closed_;
};

class DescriptorSink final : public ByteSink {
public:
    DescriptorSink(int fd, std::string name, bool closed = false) : fd_(fd), name_(std::move(name)), closed_(closed) {}
    void write(std::string_view bytes) override;

private:
    int fd_;
    std::string name_;
    bool closed_;
};

// A named file for reading; a directory or a missing file throws FileError
// on opening.
class InputFile final : public ByteSource {
public:
    explicit InputFile(const std::string& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t read(char* buffer, std::size_t size) override;
    // The size of a regular file, for progress; -1 for anything else.
    long long size() const { return size_; }
    long long position() const { return position_; }
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    std::string path_;
    long long size_ = -1;
    long long position_ = 0;
};

// A named file written whole or not at all, as a sink: the platform's
// WholeFile (platform/WholeFile.h says exactly what holds when), with its
// failures as FileError. Without commit() the old file stays as it was.
class OutputFile final : public ByteSink {
public:
    explicit OutputFile(const std::string& path);

    void write(std::string_view bytes) override;
    void commit();

private:
    std::unique_ptr<WholeFile> file_;
};

// Collects small writes and passes them on in blocks of about blockSize
// bytes. Writers that know a bound of what they write can also write in
// place: room(n) gives space for n bytes, advance(end) keeps what went in.
// Nothing is passed on until a block fills or flush() is called.
class BufferedSink final : public ByteSink {
public:
    explicit BufferedSink(ByteSink& target, std::size_t blockSize = std::size_t{1} << 16);
    ~BufferedSink() override = default;
    BufferedSink(const BufferedSink&) = delete;
    BufferedSink& operator=(const BufferedSink&) = delete;

    void write(std::string_view bytes) override;
    char* room(std::size_t size);
    void advance(char* end);
    void flush();

private:
    ByteSink& target_;
    std::size_t blockSize_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::unique_ptr<char[]> data_;
};

// In memory, for tests and for texts built before they are shown.
class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string text, std::size_t chunk = 1 << 16) : text_(std::move(text)), chunk_(chunk) {}
    std::size_t read(char* buffer, std::size_t size) override;

private:
    std::string text_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

class StringSink final : public ByteSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

} // namespace lightning::cli
