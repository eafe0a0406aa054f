/*
 * Builds the calculator's window from a table of control rows and routes its input. The
 * constructor creates the widgets in a scrolled client area, chains them for Tab, then adds the
 * face, the file actions and the menus, each step relying on the ones before. Clicks, Enter and
 * the file actions' callback end in the same compute handler, which runs the command on the face
 * and speaks the result only if it succeeded. Widgets are found again by object name, so the names
 * from the table are what connects the rows to the live controls. Geometry is set by hand in
 * resizeEvent and in the client area, without Qt layouts.
 */
#include "ui/MainWindow.h"

#include <algorithm>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSessionManager>
#include <QUrl>

#include "calculator/Commands.h"
#include "model/FactorTables.h"
#include "numtext/RegionalMarks.h"
#include "ui/Accessibility.h"
#include "ui/AssessmentActions.h"
#include "ui/AutoCompleteComboBox.h"
#include "ui/AutoSizeLabel.h"
#include "ui/CommandFailedEvent.h"
#include "ui/HelpDialogs.h"
#include "ui/LabeledEdit.h"
#include "ui/QtCalculatorFace.h"
#include "ui/RadioGroup.h"
#include "ui/StatusBar.h"
#include "ui/WindowMenus.h"

namespace lightning {

namespace {

QString Q(std::string_view text)
{
    // The length is passed on because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The scrollable client area. It is never smaller than the layout's extent,
// which labels that grow widen, and it keeps the status bar along its
// bottom edge at its full width.
class ClientArea : public QWidget {
public:
    ClientArea(QSize minimum, int statusHeight)
        : minimum_(minimum), statusHeight_(statusHeight)
    {
        setObjectName(QStringLiteral("ClientArea"));
        setMinimumSize(minimum);
    }

    void setStatusBar(QWidget* bar)
    {
        statusBar_ = bar;
        placeStatusBar();
    }

    void updateExtent()
    {
        // The extent is measured afresh each time, so the minimum can shrink again with its
        // children, though not below minimum_. QRect::right() is left + width - 1, hence the + 1:
        // a child at 10 with a width of 100 has right() 109 and needs 110 pixels. Hidden children
        // count too.
        QSize extent(0, 0);
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget == nullptr || widget == statusBar_ || widget->isWindow())
                continue;
            extent = extent.expandedTo(QSize(widget->geometry().right() + 1, widget->geometry().bottom() + 1));
        }
        const QSize wanted = minimum_.expandedTo(extent + QSize(0, statusHeight_));
        // The status bar's height is added below the lowest child, so the bar along the bottom
        // edge covers no control.
        if (wanted != minimumSize())
            setMinimumSize(wanted);
    }

protected:
    void childEvent(QChildEvent* event) override
    {
        QWidget::childEvent(event);
        // The added event can arrive while the child is still inside its QWidget constructor, when
        // a qobject_cast to its final class would fail; isWidgetType() already works then. Labels
        // that the controls create beside themselves are caught here as well.
        if (event->added() && event->child()->isWidgetType())
            event->child()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The parent is checked because a child moved elsewhere keeps this filter. The status bar
        // is left out since its geometry follows from this area's own size.
        if (watched->parent() == this && watched != statusBar_ &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            updateExtent();
        return QWidget::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeStatusBar();
    }

private:
    void placeStatusBar()
    {
        if (statusBar_ != nullptr)
            statusBar_->setGeometry(0, height() - statusHeight_, width(), statusHeight_);
    }

    QSize minimum_;
    int statusHeight_;
    QWidget* statusBar_ = nullptr;
};

bool IsEnterKey(const QKeyEvent& key)
{
    // The keypad's Enter carries KeypadModifier, which is masked out; with Shift, Ctrl or Alt held
    // the key does not count as Enter.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

WindowCommands StandardCommands()
{
    return {
        .computeRisks = [](CalculatorFace& face) { ComputeRisks(face); },
        .resetValues = [](CalculatorFace& face) { ResetValues(face); },
    };
}

QFont WindowFont(int pixelSize)
{
    QFont font;
    // Qt tries the families in this order and falls back on the style hint if neither is
    // installed. A pixel size, unlike a point size, does not change with the screen's logical
    // resolution, so the text keeps its proportion to the table's pixel coordinates.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

MainWindow::MainWindow(WindowCommands commands, HintTiming hintTiming) : commands_(std::move(commands))
{
    InstallAccessibleInterfaces();
    const WindowSpec& spec = MainWindowSpec();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Q(spec.caption));
    setFont(WindowFont(spec.fontPixelSize));
    setAccessibleName(Q(spec.caption));

    // Must exist before createControls(), which registers each widget's hint with it.
    hints_ = new HintController(this, Q(spec.hint), hintTiming);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("ScrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    createControls();
    setTabOrders();
    connectCommands();
    // The face is made once the controls exist, and the file actions after it because they take a
    // reference to it. The menus follow, since their handlers refer to the file actions.
    face_ = std::make_unique<QtCalculatorFace>(*this);

    // Open, save, details, copy, report: the menu bar above the client
    // area, their keys, and the window's context menu.
    assessment_ = new AssessmentActions(this, *face_, [this] { BitBtn1Click(); });
    createMenus();
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setAcceptDrops(true);

    // The frame's size is the client area's: the menu bar adds its own
    // height above it.
    move(spec.frame.left, spec.frame.top);
    resize(spec.frame.width, spec.frame.height + menuBarHeight());

    // The first control in tab order has the focus, its text selected.
    if (auto* first = qobject_cast<QLineEdit*>(control(TabChain(MainWindowControls()).front()))) {
        first->setFocus(Qt::OtherFocusReason);
        // Selected explicitly: the window is not shown yet, and the focus that comes with its
        // activation has a reason for which LabeledEdit leaves the selection alone.
        first->selectAll();
    }
}

// Defined here, where WindowMenus is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
MainWindow::~MainWindow() = default;

QWidget* MainWindow::control(Field field) const
{
    // Null until createWidget has given the widget its name, so the result depends on how far
    // construction has come.
    return findChild<QWidget*>(Q(Control(field).name));
}

void MainWindow::createControls()
{
    const WindowSpec& spec = MainWindowSpec();
    // A first pass finds the status bar's height, as the client area needs it before any widget is
    // created.
    int statusHeight = 0;
    for (const ControlSpec& control : MainWindowControls()) {
        if (control.kind == ControlKind::StatusBar)
            statusHeight = control.place.height;
    }
    auto* client = new ClientArea(QSize(spec.minClientWidth, spec.minClientHeight), statusHeight);
    client_ = client;
    scrollArea_->setWidget(client);

    const QFont windowFont = font();
    for (const ControlSpec& control : MainWindowControls())
        createWidget(control, windowFont);
    // The bar has to be known before the extent is measured, or it would count as an ordinary
    // control and its height would be added on top of itself. This last measurement replaces those
    // taken while the widgets were being created.
    client->setStatusBar(statusBar_);
    client->updateExtent();
}

void MainWindow::createWidget(const ControlSpec& spec, const QFont& windowFont)
{
    const WindowSpec& window = MainWindowSpec();
    // The parent is looked up by name, so its row must come before those of its children in the
    // table; otherwise the lookup gives null and the widget is made without a parent.
    QWidget* parent = spec.parent ? control(*spec.parent) : client_;
    const QRect place(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
    const QString caption = Q(spec.caption);
    QString hint = Q(spec.hint);
    QWidget* widget = nullptr;

    switch (spec.kind) {
    case ControlKind::Label: {
        auto* label = new AutoSizeLabel(caption, Q(spec.accessibleName), parent);
        widget = label;
        break;
    }
    case ControlKind::LabeledEdit: {
        const LabelPosition position =
            spec.labelPosition == LabelPosition::None ? LabelPosition::Above : spec.labelPosition;
        auto* edit = new LabeledEdit(caption, position, window.labelSpacing, parent);
        edit->editLabel()->setObjectName(Q(spec.name) + QStringLiteral(".EditLabel"));
        edit->setAccessibleName(caption);
        edit->setAccessibleDescription(hint);
        // The zero is written with the regional marks in force at this moment; nothing here
        // rewrites it if they change later.
        const QString initial = spec.initialKind == InitialText::ZeroText
                                    ? QString::fromStdString(ZeroText(CurrentRegionalMarks()))
                                    : Q(spec.initialText);
        edit->setText(initial);
        // The label is the edit's sibling, not its child. Registered without a hint, it shows the
        // window's; unregistered, it would take the hint of the container around it.
        hints_->addControl(edit->editLabel());
        widget = edit;
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new AutoCompleteComboBox(parent);
        if (spec.list != nullptr) {
            QStringList items;
            items.reserve(static_cast<qsizetype>(spec.list->items.size()));
            for (const FactorItem& item : spec.list->items)
                items.append(Q(item.text));
            combo->addItems(items);
            // The index can be set only once the items are there. The list's own hint then
            // replaces the row's, and as a combo box has no caption, the hint serves as its
            // accessible name too.
            combo->setCurrentIndex(spec.list->startIndex);
            hint = Q(spec.list->hint);
        }
        combo->setAccessibleName(hint);
        combo->setAccessibleDescription(hint);
        widget = combo;
        break;
    }
    case ControlKind::GroupBox: {
        auto* group = new QGroupBox(caption, parent);
        group->setFocusPolicy(Qt::NoFocus);
        group->setAccessibleName(caption);
        widget = group;
        break;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(caption, parent);
        box->setAccessibleName(caption);
        widget = box;
        break;
    }
    case ControlKind::RadioGroup: {
        QStringList items;
        for (std::string_view item : spec.items)
            items.append(Q(item));
        auto* group = new RadioGroup(caption, items, window.radioItem, parent);
        group->setItemIndex(spec.itemIndex);
        group->setAccessibleName(caption);
        for (int i = 0; i < group->count(); ++i) {
            group->item(i)->setObjectName(Q(spec.name) + QStringLiteral(".Item%1").arg(i));
            // With no hint of their own the items show the window's hint, while the rest of the
            // group shows the group's.
            hints_->addControl(group->item(i));
        }
        widget = group;
        break;
    }
    case ControlKind::BitBtn:
    case ControlKind::Button: {
        auto* button = new QPushButton(caption, parent);
        button->setAutoDefault(false);
        // Outside a QDialog, Qt does not press the default button for other focused controls; that
        // is done by eventFilter through runActiveButton.
        button->setDefault(spec.kind == ControlKind::BitBtn);
        button->setAccessibleName(caption);
        widget = button;
        break;
    }
    case ControlKind::StatusBar: {
        statusBar_ = new StatusBar(window.statusPanelWidth, parent);
        announcer_ = new Announcer(statusBar_);
        for (int i = 0; i < 2; ++i)
            statusBar_->panel(i)->setObjectName(Q(spec.name) + QStringLiteral(".Panel%1").arg(i));
        widget = statusBar_;
        break;
    }
    }

    widget->setObjectName(Q(spec.name));
    switch (spec.font) {
    case ControlFont::Regular:
        break;
    case ControlFont::Bold: {
        // Built from the window's font rather than the widget's current one, which may already
        // carry settings inherited from its parent. Regular sets nothing and leaves the font to
        // that inheritance.
        QFont bold = windowFont;
        bold.setBold(true);
        widget->setFont(bold);
        break;
    }
    case ControlFont::OwnRegular:
    case ControlFont::StatusBar:
        widget->setFont(windowFont);
        break;
    }
    // A label takes only its position from the table and its size from its text, so this must come
    // after the font is set. The status bar gets no geometry here because the client area places
    // it.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->move(place.topLeft());
        label->adjustSize();
    } else if (spec.kind != ControlKind::StatusBar) {
        widget->setGeometry(place);
    }
    hints_->addControl(widget, hint);
}

void MainWindow::setTabOrders()
{
    std::vector<QWidget*> chain;
    for (const Field field : TabChain(MainWindowControls())) {
        QWidget* widget = control(field);
        if (auto* group = qobject_cast<RadioGroup*>(widget)) {
            // Every item stands in the chain; only the chosen one accepts
            // the focus from Tab.
            for (int i = 0; i < group->count(); ++i)
                chain.push_back(group->item(i));
        } else if (widget != nullptr) {
            chain.push_back(widget);
        }
    }
    // Each pair starts with the widget that ended the one before, as setTabOrder needs to build a
    // single chain. A chain of none or one leaves the loop unentered.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // Only widgets in the tab chain are filtered, so Enter and the shortcut handling in
    // eventFilter apply to these. An editable combo box needs the filter on its line edit as well,
    // since that is where typed keys arrive.
    for (QWidget* widget : chain) {
        widget->installEventFilter(this);
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit() != nullptr)
            combo->lineEdit()->installEventFilter(this);
    }
}

void MainWindow::connectCommands()
{
    auto* compute = qobject_cast<QPushButton*>(control(Field::ComputeButton));
    auto* reset = qobject_cast<QPushButton*>(control(Field::ResetButton));
    connect(compute, &QPushButton::clicked, this, &MainWindow::BitBtn1Click);
    connect(reset, &QPushButton::clicked, this, &MainWindow::Button1Click);
}

void MainWindow::createMenus()
{
    // The lambdas capture this local reference by reference, which binds them to the
    // AssessmentActions object itself, so they stay valid after this function returns.
    AssessmentActions& files = *assessment_;
    const WindowMenus::Handlers handlers = {
        {Command::Open, [&files] { files.openChosen(); }},
        {Command::Save, [&files] { files.saveToPath(); }},
        {Command::SaveAs, [&files] { files.saveChosen(); }},
        {Command::ExportReport, [&files] { files.exportChosen(); }},
        {Command::PrintReport, [&files] { files.printReport(); }},
        {Command::Quit, [this] { close(); }},
        {Command::CopyResults, [&files] { files.copyResults(); }},
        {Command::AssessmentDetails, [&files] { files.editDetails(); }},
        {Command::KeyboardShortcuts, [this] { ShowKeyboardShortcuts(this); }},
        {Command::About, [this] { ShowAbout(this); }},
    };
    menus_ = std::make_unique<WindowMenus>(this, handlers, [&files](QMenu* menu) { files.fillRecent(menu); });
    // The session ending closes the window as its close button does; Qt
    // asks each program before the session goes.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        // Without leave to ask, nothing is written over the file unasked.
        if (!assessment_->hasUnsavedChanges() || !session.allowsInteraction())
            return;
        // Reached only with unsaved changes and with leave to interact, which is requested only
        // when there are such changes. release() gives that leave back once the question is
        // answered, and cancel() then stops the session from ending if the user declined.
        const bool mayEnd = assessment_->mayDiscard(QStringLiteral("the session ends"));
        session.release();
        if (!mayEnd)
            session.cancel();
    });
}

int MainWindow::menuBarHeight() const
{
    // heightForWidth allows for a bar that wraps onto more rows in a narrow window; when it gives
    // no positive height, the size hint stands in. Needs menus_, so createMenus() has to run
    // before the first call.
    return menus_->menuBar()->heightForWidth(width()) > 0 ? menus_->menuBar()->heightForWidth(width())
                                                          : menus_->menuBar()->sizeHint().height();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The Quit command calls close() and so passes through this question too.
    if (assessment_->mayDiscard(QStringLiteral("closing")))
        event->accept();
    else
        event->ignore();
}

void MainWindow::BitBtn1Click()
{
    // The file actions are told before and after the run, and also when it failed; the
    // announcement is made only for a run that went through, so a stale result is not read out.
    assessment_->computeRisksStarting();
    const bool ranThrough = run(commands_.computeRisks);
    assessment_->computeRisksRan(ranThrough);
    if (ranThrough)
        announceResult();
}

void MainWindow::Button1Click()
{
    run(commands_.resetValues);
    assessment_->valuesReset();
}

bool MainWindow::run(const std::function<void(CalculatorFace&)>& command)
{
    // Calling an empty std::function would throw. A window built without this command returns
    // false here, and no failure is reported.
    if (!command)
        return false;
    return RunReportingFailure([&] { command(*face_); });
}

// The verdict and the risk, for those who cannot see them turn up in
// colour: "Lightning Rod NOT needed! Risk 0.00001415".
void MainWindow::announceResult()
{
    QString text;
    const auto add = [&](const QString& part) {
        if (part.isEmpty())
            return;
        // A part that already ends in "!" or "." is followed by a space alone; after any other
        // ending a full stop is put in, so "Done" and "Risk 2" become "Done. Risk 2".
        if (!text.isEmpty())
            text += text.endsWith(u'!') || text.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ");
        text += part;
    };
    add(statusBar_->panel(0)->text().trimmed());
    add(statusBar_->panel(1)->text().trimmed());
    const QString risk = QString::fromStdString(std::string(face_->text(TextField::Risk))).trimmed();
    // Without a value the caption is left out too, so that it is not spoken alone.
    if (!risk.isEmpty())
        add(Q(TextFieldCaption(TextField::Risk)) + u' ' + risk);
    announcer_->announce(text);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // An edit would take the window's own keys for its editing: Ctrl+E
    // moves its cursor to the end of the line on this desktop. The
    // window's commands come first.
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : menus_->actions()) {
            if (action->shortcuts().contains(pressed)) {
                // Returning true keeps the event from the edit, and leaving it ignored tells Qt
                // that no widget claims the key, so the matching shortcut fires. An accepted event
                // would arrive as an ordinary key press instead.
                event->ignore();
                return true;
            }
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* combo = qobject_cast<AutoCompleteComboBox*>(watched);
    // The key may have come to the combo box's line edit, whose parent is the combo box.
    if (combo == nullptr && watched->parent() != nullptr)
        combo = qobject_cast<AutoCompleteComboBox*>(watched->parent());
    // Asked before the Enter check, so that an Enter which closes the open list does not start a
    // computation as well.
    if (combo != nullptr && combo->takeListClosingKey(key->key()))
        return true; // it closed the open list, and that is all it does
    if (IsEnterKey(*key)) {
        runActiveButton(QApplication::focusWidget());
        // Consumed, so that the focused control does not act on the same Enter a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// The one local file a drag carries, as the bytes of its name, or "". A
// file URL spells the name's bytes with percent escapes; taken back from
// them, a name that is no UTF-8 ("lat%E9.lrisk") stays the file's own
// instead of turning into a replacement character.
std::string DroppedFile(const QMimeData* data)
{
    // isLocalFile() looks only at the scheme, so a file URL naming a server passes too. Two or
    // more files give "", which refuses the drag.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    const QUrl& url = data->urls().front();
    // The fully encoded path is plain ASCII, so toLatin1() loses nothing before the escapes are
    // turned back into bytes.
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty()) // file://server/share/name
        path.prepend(("//" + url.host()).toUtf8());
    return path.toStdString();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here is refused by Qt, and no drop follows.
    if (!DroppedFile(event->mimeData()).empty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::string path = DroppedFile(event->mimeData());
    if (path.empty())
        return;
    event->acceptProposedAction();
    assessment_->openFile(path);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int bar = menuBarHeight();
    menus_->menuBar()->setGeometry(0, 0, width(), bar);
    // A window lower than its menu bar would give a negative height: 20 - 25 becomes 0. When the
    // area is smaller than the client's minimum size, the scroll bars appear.
    scrollArea_->setGeometry(0, bar, width(), std::max(0, height() - bar));
}

// Enter clicks the active button: a focused push button is active itself,
// otherwise the default button "Compute Risks" is.
void MainWindow::runActiveButton(QWidget* focus)
{
    auto* reset = qobject_cast<QPushButton*>(control(Field::ResetButton));
    // The null check matters if the reset button was not found: two null pointers would compare
    // equal, and the click would go through a null pointer.
    if (focus != nullptr && focus == reset) {
        reset->click();
        return;
    }
    if (auto* compute = qobject_cast<QPushButton*>(control(Field::ComputeButton)))
        compute->click();
}

} // namespace lightning
