#include "cli/ByteStreams.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// The named new file that a signal must not leave behind. A signal handler
// may only touch plain memory, so the name is kept in a fixed buffer.
char PendingTemporary[4096];
volatile std::sig_atomic_t HasPendingTemporary = 0;

extern "C" void RemovePendingTemporary(int signal)
{
    if (HasPendingTemporary)
        ::unlink(PendingTemporary);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Every signal that ends the program and can be caught. One that the
// program was started with ignored (nohup, a shell's SIGPIPE) stays ignored.
void GuardAgainstSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                             SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                             SIGSYS}) {
        struct sigaction old{};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
            struct sigaction action{};
            action.sa_handler = RemovePendingTemporary;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
    }
}

// Names the new file for the handler to remove; false when it is too long
// to be kept.
bool SetPendingTemporary(const std::string& temporary)
{
    HasPendingTemporary = 0;
    if (temporary.size() >= sizeof PendingTemporary)
        return false;
    std::memcpy(PendingTemporary, temporary.c_str(), temporary.size() + 1);
    HasPendingTemporary = 1;
    return true;
}

// ".risks.csv.Xq3Zk9" beside "risks.csv": a name no file has yet, for a
// moment.
std::string TemporaryName(const std::string& folder, const std::string& base)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long state = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                                      static_cast<unsigned long long>(std::time(nullptr));
    std::string name = folder + "." + base + ".";
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        name += Letters[(state >> 33) % (sizeof Letters - 1)];
    }
    return name;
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
    folder_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    base_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    GuardAgainstSignals();
    // A file with no name until it is whole: nothing is left behind however
    // the program ends, SIGKILL and a power cut included.
    // It is named in the end through /proc, which must be there.
    if (::access("/proc/self/fd", X_OK) == 0)
        fd_ = ::open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        unnamed_ = true;
    } else {
        // Not every file system has unnamed files: a named one, which a
        // caught signal removes.
        temporary_ = folder_ + "." + base_ + ".XXXXXX";
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            temporary_.clear();
            Fail("write", name_, error);
        }
        SetPendingTemporary(temporary_);
    }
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
    if (unnamed_)
        linkUnnamed();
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

void OutputFile::linkUnnamed()
{
    // A link cannot replace a file, so the whole file gets a name of its own
    // first and is then renamed over the target, as a named one would be.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(folder_, base_);
        SetPendingTemporary(name);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = std::move(name);
            unnamed_ = false;
            return;
        }
        const int error = errno;
        HasPendingTemporary = 0;
        if (error != EEXIST) {
            discard();
            Fail("write", name_, error);
        }
    }
    discard();
    Fail("write", name_, EEXIST);
}

void OutputFile::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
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
