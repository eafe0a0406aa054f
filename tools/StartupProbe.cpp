// Start-up to the first painted window, and peak memory, of the program and
// of the floor: a bare Qt window with one label, built the same way.
//   LIGHTNING_LAUNCH_NS=$(date +%s%N) startup_probe program|bare
// prints "<mode> <milliseconds from launch to first paint> <peak RSS in KiB>"
// and ends. scripts/measure-startup runs both side by side.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/Program.h"
#include "ui/MainWindow.h"

namespace {

long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Reports once the window has painted for the first time, then closes it.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::string mode) : window_(window), mode_(std::move(mode))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first paint of any part of the window: its children may cover
        // it whole, so that it never paints itself.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !seen_ && widget != nullptr && widget->window() == window_) {
            seen_ = true;
            // After the paint has been handled and flushed.
            QTimer::singleShot(0, window_, [this] { report(); });
        }
        return false;
    }

private:
    void report()
    {
        const long long launch = std::atoll(std::getenv("LIGHTNING_LAUNCH_NS") ? std::getenv("LIGHTNING_LAUNCH_NS") : "0");
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s %.1f %ld\n", mode_.c_str(), launch > 0 ? (NowNs() - launch) / 1e6 : -1.0, usage.ru_maxrss);
        std::fflush(stdout);
        window_->close();
    }

    QWidget* window_;
    std::string mode_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "program";
    if (mode == "program") {
        FirstPaint* probe = nullptr;
        // The program sees only its own name, as when started bare: the
        // mode is this tool's, not a file for it to open.
        int programArgc = 1;
        const int code = lightning::RunProgram(programArgc, argv, [&](lightning::MainWindow& window) {
            probe = new FirstPaint(&window, mode);
        });
        delete probe;
        return code;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setFont(lightning::WindowFont(11));
    window.setWindowTitle(QStringLiteral("floor"));
    auto* label = new QLabel(QStringLiteral("73 de QX0ZZT"), &window);
    label->move(24, 8);
    window.move(192, 124);
    window.resize(527, 279);
    window.show();
    FirstPaint probe(&window, mode);
    return QApplication::exec();
}
