#pragma once

#include <functional>
#include <memory>

#include <QScrollArea>
#include <QWidget>

#include "calculator/CalculatorFace.h"
#include "calculator/ControlTable.h"
#include "ui/HintController.h"

namespace lightning {

class Announcer;
class AssessmentActions;
class StatusBar;
class WindowMenus;

// What the two buttons run. The window passes its own face to each.
struct WindowCommands {
    std::function<void(CalculatorFace&)> computeRisks; // "Compute Risks", Field::ComputeButton
    std::function<void(CalculatorFace&)> resetValues;  // "Reset Values", Field::ResetButton
};

// ComputeRisks and ResetValues with the process-wide regional marks.
WindowCommands StandardCommands();

// The calculator's one window, built from MainWindowControls(), with the
// menu bar above its client area. The client area scrolls when it is
// smaller than the layout, the status bar with it. An error that a command
// raises ends the command and goes to the shell as a CommandFailedEvent.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(WindowCommands commands = StandardCommands(), HintTiming hintTiming = {});
    ~MainWindow() override;

    CalculatorFace& face() { return *face_; }
    HintController& hints() { return *hints_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    QWidget* clientArea() const { return client_; }
    StatusBar* statusBar() const { return statusBar_; }
    AssessmentActions& assessment() { return *assessment_; }
    WindowMenus& menus() { return *menus_; }

    // The control that shows a field. Its objectName is the design name
    // of the field's row ("LabeledEdit9" for Field::Density); its parts,
    // reached through the control's own accessors (LabeledEdit::editLabel,
    // RadioGroup::item, StatusBar::panel), are named after it: ".EditLabel",
    // ".Item0", ".Panel0".
    QWidget* control(Field field) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A window holding changes to its file asks Save / Discard / Cancel.
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window opens as an assessment.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void setTabOrders();
    void connectCommands();
    void createMenus();
    // Where the menu bar ends: the client area starts below it.
    int menuBarHeight() const;
    void createWidget(const ControlSpec& spec, const QFont& windowFont);
    void runActiveButton(QWidget* focus);
    // The two buttons' click handlers, by the names the layout gives them.
    void BitBtn1Click();
    void Button1Click();
    // Runs a command on the window's face; false when it failed, which the
    // application has then been told of.
    bool run(const std::function<void(CalculatorFace&)>& command);
    void announceResult();

    WindowCommands commands_;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* client_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    Announcer* announcer_ = nullptr;
    HintController* hints_ = nullptr;
    std::unique_ptr<CalculatorFace> face_;
    AssessmentActions* assessment_ = nullptr;
    std::unique_ptr<WindowMenus> menus_;
};

// The window font: a sans-serif face close to the original, at the given
// pixel height.
QFont WindowFont(int pixelSize);

} // namespace lightning
