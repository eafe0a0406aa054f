#include "platform/SessionBus.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lightning {

namespace {

// A descriptor closed however the probe ends.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value of an address, with its %XX escapes undone; nothing for a bad
// escape, which a client refuses too.
std::optional<std::string> Unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size())
            return std::nullopt;
        const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The socket address of one "unix:" entry ("path=" or "abstract="), or
// nothing when it has neither (or is no unix: entry).
std::optional<sockaddr_un> UnixSocketAddress(std::string_view entry)
{
    constexpr std::string_view Unix = "unix:";
    if (!entry.starts_with(Unix))
        return std::nullopt;
    entry.remove_prefix(Unix.size());
    while (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = pair.substr(0, equals);
        if (key != "path" && key != "abstract")
            continue;
        const std::optional<std::string> value = Unescaped(pair.substr(equals + 1));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The abstract name goes after a zero byte.
        const std::size_t offset = key == "abstract" ? 1 : 0;
        if (!value || value->empty() || value->size() + offset >= sizeof address.sun_path)
            return std::nullopt;
        std::memcpy(address.sun_path + offset, value->data(), value->size());
        return address;
    }
    return std::nullopt;
}

socklen_t AddressLength(const sockaddr_un& address)
{
    const bool abstract = address.sun_path[0] == '\0';
    const std::size_t name = abstract ? 1 + std::strlen(address.sun_path + 1) : std::strlen(address.sun_path);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name);
}

// Sends the authentication's first bytes and waits for the reply until
// `deadline`.
BusAnswer AwaitReply(int fd, std::chrono::steady_clock::time_point deadline)
{
    // The zero byte every client sends first, then a request for the
    // mechanisms, which a daemon answers ("REJECTED EXTERNAL ...") without
    // looking at who asks.
    constexpr std::string_view Hello("\0AUTH\r\n", 7);
    if (::send(fd, Hello.data(), Hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(Hello.size()))
        return BusAnswer::Answered; // gone already: a client fails at once too
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return BusAnswer::Silent;
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue; // the deadline is checked above
        // A reply, a hang-up or an error: whichever, a client is not left
        // waiting.
        return BusAnswer::Answered;
    }
}

} // namespace

std::string RuntimeSessionBusAddress()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != ::getuid())
        return {};
    std::string address = "unix:path=";
    // Escaped as an address value is: all but the plainest bytes as %XX.
    constexpr char Digits[] = "0123456789abcdef";
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("-_/.\\*", c) != nullptr) {
            address += c;
        } else {
            address += '%';
            address += Digits[byte >> 4];
            address += Digits[byte & 15];
        }
    }
    return address;
}

BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string_view list = addresses;
    while (!list.empty()) {
        const std::size_t semicolon = list.find(';');
        const std::string_view entry = list.substr(0, semicolon);
        list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
        if (entry.empty())
            continue;
        const std::optional<sockaddr_un> address = UnixSocketAddress(entry);
        if (!address)
            return BusAnswer::NotProbed;
        // Non-blocking: a daemon that has stopped taking connections leaves
        // a blocking connect waiting once its queue is full.
        Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0)
            return BusAnswer::NotProbed;
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), AddressLength(*address)) != 0) {
            if (errno == EAGAIN || errno == EINPROGRESS)
                return BusAnswer::Silent;
            continue; // as a client, the next address
        }
        return AwaitReply(socket.get(), deadline);
    }
    return BusAnswer::Unreachable;
}

} // namespace lightning
