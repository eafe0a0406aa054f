#include "platform/WholeFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileIdentity.h"
#include "platform/TerminalText.h"

namespace lightning {

namespace {

// The named new files that a caught signal must not leave behind. A signal
// handler may only touch plain memory, so the names are kept in fixed
// buffers; a name that does not fit, or one beyond the slots, is not
// guarded (it is still removed on every failure the program sees).
constexpr int GuardSlots = 8;
char PendingName[GuardSlots][4096];
volatile std::sig_atomic_t PendingUsed[GuardSlots] = {};

extern "C" void RemovePendingNames(int signal)
{
    for (int slot = 0; slot < GuardSlots; ++slot)
        if (PendingUsed[slot])
            ::unlink(PendingName[slot]);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Every signal that ends the program and can be caught. One that the
// program was started with ignored (nohup, a shell's SIGPIPE) stays
// ignored, and one the program handles itself keeps its handler.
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
            action.sa_handler = RemovePendingNames;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
    }
}

// Hands `name` to the signal handler; the slot, or -1 when it cannot keep it.
int Guard(const std::string& name)
{
    GuardAgainstSignals();
    if (name.size() >= sizeof PendingName[0])
        return -1;
    for (int slot = 0; slot < GuardSlots; ++slot) {
        if (!PendingUsed[slot]) {
            std::memcpy(PendingName[slot], name.c_str(), name.size() + 1);
            PendingUsed[slot] = 1;
            return slot;
        }
    }
    return -1;
}

void Unguard(int& slot)
{
    if (slot >= 0)
        PendingUsed[slot] = 0;
    slot = -1;
}

// The new file's own name beside its target, for a moment: the prefix and
// six random letters, ".lightning-risk-Xq3Zk9", whatever the target is
// called. Of a fixed length well under the system's 255 bytes of a name,
// so that a target whose own name is as long as that can still be
// replaced, and one that is left behind is known for ours.
constexpr char TemporaryPrefix[] = ".lightning-risk-";

std::string TemporaryName(const std::string& folder)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long state = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                                      static_cast<unsigned long long>(std::time(nullptr));
    std::string name = folder + TemporaryPrefix;
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        name += Letters[(state >> 33) % (sizeof Letters - 1)];
    }
    return name;
}

// The permissions a newly created file gets: 0666 less the umask. The
// umask is read from /proc where it shows, since setting it to read it
// back would, for that moment, give files that other threads create no
// mask at all.
mode_t NewFileMode()
{
    mode_t mask = 0;
    bool known = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!known && std::fgets(line, sizeof line, status) != nullptr) {
            unsigned int value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value & 0777);
                known = true;
            }
        }
        std::fclose(status);
    }
    if (!known) {
        mask = ::umask(0);
        ::umask(mask);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

WholeFile::WholeFile(const std::string& path) : path_(path)
{
    if (path.empty())
        fail(ENOENT);
    struct stat status{};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode))
            fail(EISDIR);
        // A device, pipe or socket is written as it is: a new file renamed
        // over it would replace it. Non-blocking, so that a pipe with no
        // reader fails here instead of waiting for one.
        fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            if (errno == ENXIO && S_ISFIFO(status.st_mode))
                throw WholeFileError("cannot write \"" + TerminalText(path) +
                                     "\": it is a pipe that no program is reading");
            fail(errno);
        }
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            fail(error);
        }
        direct_ = true;
        return;
    }

    // A link's target is written, created if it is missing; the link stays.
    target_ = FollowLinks(path);
    mode_t mode = 0;
    if (::stat(target_.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            fail(S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
        existed_ = true;
        mode = status.st_mode & 0777;
    } else {
        if (errno != ENOENT)
            fail(errno);
        if (target_.back() == '/')
            fail(EISDIR);
        mode = NewFileMode();
    }
    const std::size_t slash = target_.rfind('/');
    folder_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    base_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);

    // Named in the end through /proc, which must be there.
    if (::access("/proc/self/fd", X_OK) == 0)
        fd_ = ::open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        unnamed_ = true;
    } else {
        // Not every file system has unnamed files: a named one, which a
        // caught signal removes.
        temporary_ = folder_ + TemporaryPrefix + "XXXXXX";
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            temporary_.clear();
            fail(error);
        }
        guard_ = Guard(temporary_);
    }
    // The umask applies to O_TMPFILE and mkostemp gives 0600: the mode is
    // set as it is meant.
    if (::fchmod(fd_, mode) != 0)
        fail(errno);
}

WholeFile::~WholeFile()
{
    discard();
}

void WholeFile::fail(int error)
{
    discard();
    throw WholeFileError("cannot write \"" + TerminalText(path_) + "\": " + std::strerror(error));
}

void WholeFile::write(std::string_view bytes)
{
    if (fd_ < 0 || prepared_)
        fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void WholeFile::commit()
{
    prepare(false);
    place();
}

void WholeFile::prepare(bool ownName)
{
    if (fd_ < 0 || prepared_)
        fail(EBADF);
    prepared_ = true;
    if (direct_)
        return;
    // On the disk before it has a name: a crash after the rename must not
    // leave the name on an empty or partial file.
    if (::fsync(fd_) != 0)
        fail(errno);
    if (!unnamed_ || (!existed_ && !ownName))
        return;
    // A link cannot replace a file, so the new file gets a name of its own
    // first and is then renamed over the target.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(folder_);
        guard_ = Guard(name);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = std::move(name);
            unnamed_ = false;
            return;
        }
        const int error = errno;
        Unguard(guard_);
        if (error != EEXIST)
            fail(error);
    }
    fail(EEXIST);
}

void WholeFile::place()
{
    if (fd_ < 0 || !prepared_)
        fail(EBADF);
    if (direct_) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            fail(errno);
        return;
    }
    if (unnamed_) {
        // A name nothing had: linked straight to the whole file.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            unnamed_ = false;
            ::close(fd_);
            fd_ = -1;
            return;
        }
        // Another writer made the file in the meantime: replaced like any
        // existing file.
        if (errno != EEXIST)
            fail(errno);
        existed_ = true;
        prepared_ = false;
        prepare(true);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(errno);
    Unguard(guard_);
    temporary_.clear();
    // Synced already, so closing cannot lose what was written.
    ::close(fd_);
    fd_ = -1;
}

void WholeFile::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    Unguard(guard_);
}

} // namespace lightning
