#include "cli/ByteStreams.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/Quoted.h"

namespace lightning::cli {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& name, int error)
{
    throw FileError(std::string("cannot ") + what + " " + name + ": " + std::strerror(error));
}

std::size_t ReadSome(int fd, char* buffer, std::size_t size, const std::string& name)
{
    while (true) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            Fail("read", name, errno);
    }
}

void WriteAll(int fd, std::string_view bytes, const std::string& name)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Fail("write", name, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// The new file an interrupt must not leave behind. A signal handler may
// only touch plain memory, so the name is kept in a fixed buffer.
char PendingTemporary[4096];
volatile std::sig_atomic_t HasPendingTemporary = 0;

extern "C" void RemovePendingTemporary(int signal)
{
    if (HasPendingTemporary)
        ::unlink(PendingTemporary);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void GuardAgainstInterrupts(const std::string& temporary)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old{};
            if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
                struct sigaction action{};
                action.sa_handler = RemovePendingTemporary;
                sigemptyset(&action.sa_mask);
                sigaction(signal, &action, nullptr);
            }
        }
    }
    HasPendingTemporary = 0;
    if (temporary.size() < sizeof PendingTemporary) {
        std::memcpy(PendingTemporary, temporary.c_str(), temporary.size() + 1);
        HasPendingTemporary = 1;
    }
}

} // namespace

std::size_t DescriptorSource::read(char* buffer, std::size_t size)
{
    return ReadSome(fd_, buffer, size, name_);
}

void DescriptorSink::write(std::string_view bytes)
{
    WriteAll(fd_, bytes, name_);
}

InputFile::InputFile(const std::string& path) : path_(Quoted(path))
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        Fail("read", path_, errno);
    struct stat status{};
    if (::fstat(fd_, &status) != 0) {
        const int error = errno;
        ::close(fd_);
        Fail("read", path_, error);
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(fd_);
        Fail("read", path_, EISDIR);
    }
    if (S_ISREG(status.st_mode))
        size_ = static_cast<long long>(status.st_size);
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size)
{
    const std::size_t got = ReadSome(fd_, buffer, size, path_);
    position_ += static_cast<long long>(got);
    return got;
}

OutputFile::OutputFile(const std::string& path) : name_(Quoted(path))
{
    if (path.empty())
        Fail("write", name_, ENOENT);
    mode_t mode = 0;
    struct stat status{};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            Fail("write", name_, EISDIR);
        if (!S_ISREG(status.st_mode)) {
            // A device, pipe or socket (/dev/null, /dev/stdout) is written
            // as it is: a new file renamed over it would replace it.
            fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0)
                Fail("write", name_, errno);
            return;
        }
        // An existing file, maybe behind links: the new file takes its
        // place and its permissions, and the links stay links.
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr)
            Fail("write", name_, errno);
        target_ = real;
        std::free(real);
        mode = status.st_mode & 0777;
    } else {
        if (path.back() == '/')
            Fail("write", name_, EISDIR);
        target_ = path;
        // The mode a newly created file would have had.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = static_cast<mode_t>(0666 & ~mask);
    }
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    temporary_ = folder + "." + base + ".XXXXXX";
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        Fail("write", name_, error);
    }
    GuardAgainstInterrupts(temporary_);
    ::fchmod(fd_, mode);
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::write(std::string_view bytes)
{
    if (fd_ < 0)
        Fail("write", name_, EBADF);
    WriteAll(fd_, bytes, name_);
}

void OutputFile::commit()
{
    if (fd_ < 0)
        Fail("write", name_, EBADF);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        const int error = errno;
        discard();
        Fail("write", name_, error);
    }
    if (temporary_.empty()) // written in place
        return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        Fail("write", name_, error);
    }
    HasPendingTemporary = 0;
    temporary_.clear();
}

void OutputFile::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        HasPendingTemporary = 0;
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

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

char* BufferedSink::room(std::size_t size)
{
    if (size_ + size > capacity_) {
        flush();
        if (size > capacity_) {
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
    size_ = 0;
}

std::size_t StringSource::read(char* buffer, std::size_t size)
{
    const std::size_t count = std::min({size, chunk_, text_.size() - position_});
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
    return count;
}

} // namespace lightning::cli
