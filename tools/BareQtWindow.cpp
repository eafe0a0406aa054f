// The floor of the start-up measurement: a bare Qt 6 window with one label,
// in the window's font, a program of its own that links Qt Widgets and
// nothing else, so that every library, initialiser and resource the real
// program adds counts against it (scripts/measure-startup).

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "FirstPaint.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    // The window's font (lightning::WindowFont), spelt out: this program
    // takes nothing of ours.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("floor"));
    auto* label = new QLabel(QStringLiteral("73 de QX0ZZT"), &window);
    label->move(24, 8);
    window.move(192, 124);
    window.resize(527, 279);
    window.show();
    lightning::probe::FirstPaint probe(&window, "bare");
    return QApplication::exec();
}
