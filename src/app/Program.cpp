#include "app/Program.h"

#include <exception>
#include <optional>

#include <QMessageBox>
#include <QTimer>

#include "app/Application.h"
#include "app/WindowSystemCheck.h"
#include "model/FloatingPoint.h"
#include "numtext/RegionalMarks.h"
#include "ui/AssessmentActions.h"
#include "ui/MainWindow.h"

namespace lightning {

int RunProgram(int& argc, char** argv, const std::function<void(MainWindow&)>& onShown)
{
    // 1. The floating-point environment. The faults it leaves unmasked are
    //    turned into errors by the checked arithmetic, so there is nothing
    //    further to install for that.
    ResetFloatingPoint();
    // 2. The regional marks, before anything reads or writes a number.
    LoadRegionalMarks();
    // 3. The application object: title, icon, the event-loop guard. Without
    //    a window system it cannot start, and says so plainly.
    std::optional<WindowSystemCheck> check(std::in_place);
    Application application(argc, argv);
    check.reset();
    try {
        // 4. The window, from its layout; being the only one, it is the
        //    main window, and closing it ends the loop.
        MainWindow window;
        window.show();
        // `lightning-risk FILE`: the assessment opens once the loop runs,
        // so that a bad file shows its error dialog over the window.
        if (argc == 2) {
            const QString path = QString::fromLocal8Bit(argv[1]);
            QTimer::singleShot(0, &window, [&window, path] { window.assessment().open(path); });
        }
        if (onShown)
            onShown(window);
        // 5. The event loop. It returns 0 when the window has been closed.
        return Application::exec();
    } catch (const std::exception& error) {
        // Only an error before the loop runs gets here; the loop's own are
        // shown by the guard and never leave it.
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"), QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace lightning
