#pragma once

// A FIFO with a writer waiting to hand over `content`. A program that opens
// it for reading the blocking way gets the content and its end, so a test
// of one that must refuse a FIFO fails at once instead of hanging when it
// reads it after all; one that refuses it leaves the writer waiting, and
// the destructor lets it go.

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lightning::test {

class FifoWriter {
public:
    FifoWriter(std::string path, std::string content) : path_(std::move(path))
    {
        // The writer may find its reader gone; that is no reason to die.
        std::signal(SIGPIPE, SIG_IGN);
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_)
            writer_ = std::thread([this, content = std::move(content)] {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd < 0)
                    return;
                for (std::size_t done = 0; done < content.size();) {
                    const ssize_t count = ::write(fd, content.data() + done, content.size() - done);
                    if (count <= 0)
                        break;
                    done += static_cast<std::size_t>(count);
                }
                ::close(fd);
            });
    }
    ~FifoWriter()
    {
        if (!made_)
            return;
        // A reader of our own ends the writer's wait in open; the content
        // fits the pipe's buffer, so its write does not wait either.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer_.join();
        if (fd >= 0)
            ::close(fd);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    std::thread writer_;
};

} // namespace lightning::test
