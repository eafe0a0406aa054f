#pragma once

// Start-up to the first painted window, and peak memory, as the two start-up
// probes (startup_probe, bare_qt_window) report them:
//   LIGHTNING_LAUNCH_NS=$(date +%s%N) PROBE
// prints "<mode> <milliseconds from launch to first paint> <peak RSS in KiB>
// <milliseconds of processor time, user and system, until then>" once the
// window has painted, and closes it. On a machine shared with other jobs
// the processor time moves less than the time on the clock. Tests use the
// watch alone, to look at a process once its window has painted.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <utility>

#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace lightning::probe {

inline long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Calls `painted` once, after the window has painted for the first time
// (the whole window, flushed).
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> painted) : window_(window), painted_(std::move(painted))
    {
        qApp->installEventFilter(this);
    }

protected:
    QWidget* window() const { return window_; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first paint of any part of the window: its children may cover
        // it whole, so that it never paints itself.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !seen_ && widget != nullptr && widget->window() == window_) {
            seen_ = true;
            // After the paint has been handled and flushed.
            QTimer::singleShot(0, window_, painted_);
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> painted_;
    bool seen_ = false;
};

// Reports once the window has painted for the first time, then closes it.
class FirstPaint : public FirstPaintWatch {
public:
    FirstPaint(QWidget* window, std::string mode)
        : FirstPaintWatch(window, [this] { report(); }), mode_(std::move(mode))
    {
    }

private:
    void report()
    {
        const char* launchText = std::getenv("LIGHTNING_LAUNCH_NS");
        const long long launch = std::atoll(launchText != nullptr ? launchText : "0");
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + time.tv_usec / 1e3; };
        std::printf("%s %.1f %ld %.1f\n", mode_.c_str(),
                    launch > 0 ? static_cast<double>(NowNs() - launch) / 1e6 : -1.0, usage.ru_maxrss,
                    ms(usage.ru_utime) + ms(usage.ru_stime));
        std::fflush(stdout);
        window()->close();
    }

    std::string mode_;
};

} // namespace lightning::probe
