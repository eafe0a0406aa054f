// `lightning-risk FILE`: the whole program, started with an assessment file,
// shows its inputs and, the file being computed, the figures of its run.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "WorkedBuilding.h"
#include "app/Program.h"
#include "calculator/Assessment.h"
#include "ui/AssessmentActions.h"
#include "ui/MainWindow.h"

int main(int /*argc*/, char** argv)
{
    using lightning::TextField;
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("worked.lrisk")).toStdString();
    lightning::Assessment worked = lightning::test::WorkedAssessment();
    worked.computed = true;
    std::ofstream(path) << lightning::WriteAssessment(worked);

    // The program's name and the file: the toolkit's options are no
    // arguments of the program (they come from the environment).
    std::vector<char*> arguments{argv[0], const_cast<char*>(path.c_str())};
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    std::string height, risk, opened;
    const int exitCode = lightning::RunProgram(count, arguments.data(), [&](lightning::MainWindow& window) {
        QTimer::singleShot(300, &window, [&] {
            height = std::string(window.face().text(TextField::Height));
            risk = std::string(window.face().text(TextField::Risk));
            opened = window.assessment().path().toStdString();
            window.windowHandle()->close();
        });
    });
    std::printf("exit code %d, height \"%s\", risk \"%s\", file \"%s\"\n", exitCode, height.c_str(), risk.c_str(),
                opened.c_str());
    const bool underPoint = risk == "0.00001415", underComma = risk == "0,00001415";
    return exitCode == 0 && height == "5" && (underPoint || underComma) && opened == path ? 0 : 1;
}
