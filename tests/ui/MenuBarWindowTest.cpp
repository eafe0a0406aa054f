// The menu bar above the client area: every item runs its command, from the
// mouse and from the keys; Open Recent lists, opens and forgets; a window
// holding changes to its file asks before it closes or opens another.

#include <filesystem>
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "WindowTestSupport.h"
#include "WorkedBuilding.h"
#include "calculator/Assessment.h"
#include "ui/AssessmentActions.h"
#include "ui/RecentFiles.h"
#include "ui/WindowMenus.h"

using namespace lightning;

namespace {

using F = TextField;

std::string ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool WriteText(const QString& path, const std::string& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// The menu bar's item as a person finds it: the menu by its title, the item
// by its text, mnemonics left out.
QAction* MenuItem(MainWindow& window, const QString& menu, const QString& item)
{
    for (QAction* title : window.menus().menuBar()->actions()) {
        if (title->text().remove(QLatin1Char('&')) != menu || title->menu() == nullptr)
            continue;
        for (QAction* action : title->menu()->actions()) {
            if (action->text().remove(QLatin1Char('&')) == item)
                return action;
        }
    }
    return nullptr;
}

// Answers the next modal dialog with `answer`, once it is up, and keeps
// what it showed.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(QWidget*)> answer) : answer_(std::move(answer))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            if (!title.isNull()) return;
            title = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
            className = modal->metaObject()->className();
            answer_(modal);
        });
        timer_.start();
    }

    bool answered() const { return !title.isNull(); }

    QString title;
    QString text;
    QString className;

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
};

// Clicks a question's button, as a person would.
std::function<void(QWidget*)> Choose(QMessageBox::StandardButton button)
{
    return [button](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(button)->click();
        else
            modal->close();
    };
}

// Puts `path` into a file dialog and accepts it.
std::function<void(QWidget*)> ChooseFile(const QString& path)
{
    return [path](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Typed into its name field, as a person would.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        } else {
            modal->close();
        }
    };
}

// A file dragged onto the window and let go.
void Drop(QWidget& window, QMimeData& data)
{
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

std::function<void(QWidget*)> Dismiss()
{
    return [](QWidget* modal) { modal->close(); };
}

} // namespace

class MenuBarWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The recent files go to a settings folder of this test's own,
        // where QSettings (as earlier versions wrote them) finds them too.
        QVERIFY(settings_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings_.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    }

    void init()
    {
        QFile::remove(settings_.filePath(QStringLiteral("lightning-risk/lightning-risk.conf")));
        window_ = std::make_unique<MainWindow>();
        QVERIFY(test::ShowActive(*window_));
    }
    void cleanup() { window_.reset(); }

    void menus_hold_the_commands_with_their_keys()
    {
        QStringList shown;
        for (QAction* title : window_->menus().menuBar()->actions()) {
            QStringList items;
            for (QAction* action : title->menu()->actions()) {
                if (action->isSeparator())
                    items.append(QStringLiteral("-"));
                else
                    items.append(action->text() + (action->shortcut().isEmpty()
                                                       ? QString()
                                                       : QLatin1Char('\t') + action->shortcut().toString()));
            }
            shown.append(title->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | ")));
        }
        QCOMPARE(shown, (QStringList{
                            QStringLiteral("&File: &Open…\tCtrl+O | Open &Recent | - | &Save\tCtrl+S | "
                                           "Save &As…\tCtrl+Shift+S | - | &Export Report…\tCtrl+E | "
                                           "&Print Report…\tCtrl+P | - | &Quit\tCtrl+Q"),
                            QStringLiteral("&Edit: &Copy Results\tCtrl+Shift+C | Assessment &Details…\tCtrl+Shift+D"),
                            QStringLiteral("&Help: &Keyboard Shortcuts\tF1 | - | &About"),
                        }));
    }

    // Each item, chosen in its menu, does what it says: the dialog it asks
    // with comes up, or its effect is there.
    void each_item_runs_its_command_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialogTitle");
        QTest::newRow("Open") << "File" << "Open…" << "Open assessment";
        QTest::newRow("Save, no file yet") << "File" << "Save" << "Save assessment";
        QTest::newRow("Save As") << "File" << "Save As…" << "Save assessment";
        QTest::newRow("Export Report") << "File" << "Export Report…" << "Export report";
        QTest::newRow("Print Report") << "File" << "Print Report…" << "Print report";
        QTest::newRow("Assessment Details") << "Edit" << "Assessment Details…" << "Assessment details";
        QTest::newRow("About") << "Help" << "About" << "About lightning-risk";
    }
    void each_item_runs_its_command()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, dialogTitle);
        QAction* action = MenuItem(*window_, menu, item);
        QVERIFY(action != nullptr);
        DialogAnswer answer(Dismiss());
        action->trigger();
        QTRY_VERIFY(answer.answered());
        QCOMPARE(answer.title, dialogTitle);
    }

    // Through their file dialogs: Save As writes the file, Open reads it
    // back into a window started afresh.
    void save_as_and_open_through_their_dialogs()
    {
        const QString path = dir_.filePath(QStringLiteral("chosen.lrisk"));
        window_->control(Field::Height)->setFocus(Qt::TabFocusReason);
        test::Type(*window_, QStringLiteral("31"));
        {
            DialogAnswer answer(ChooseFile(path));
            MenuItem(*window_, QStringLiteral("File"), QStringLiteral("Save As…"))->trigger();
            QVERIFY(answer.answered());
        }
        QCOMPARE(ReadAssessment(ReadText(path)).inputs[F::Height], std::string("31"));

        window_ = std::make_unique<MainWindow>();
        QVERIFY(test::ShowActive(*window_));
        DialogAnswer answer(ChooseFile(path));
        MenuItem(*window_, QStringLiteral("File"), QStringLiteral("Open…"))->trigger();
        QVERIFY(answer.answered());
        QCOMPARE(std::string(window_->face().text(F::Height)), std::string("31"));
        QCOMPARE(window_->assessment().path(), path);
    }

    void copy_results_keyboard_shortcuts_and_quit_act_at_once()
    {
        QGuiApplication::clipboard()->clear();
        MenuItem(*window_, QStringLiteral("Edit"), QStringLiteral("Copy Results"))->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Risk")));

        MenuItem(*window_, QStringLiteral("Help"), QStringLiteral("Keyboard Shortcuts"))->trigger();
        auto* map = window_->findChild<QDialog*>(QStringLiteral("KeyboardShortcuts"));
        QVERIFY(map != nullptr);
        QTRY_VERIFY(map->isVisible());
        // The page shows every command's keys as the menus give them.
        const QString page = map->findChild<QTextBrowser*>()->toPlainText();
        for (const CommandSpec& spec : WindowCommandTable()) {
            for (const QKeySequence& keys : CommandKeys(spec))
                QVERIFY2(page.contains(keys.toString()), qPrintable(keys.toString()));
        }
        map->close();

        MenuItem(*window_, QStringLiteral("File"), QStringLiteral("Quit"))->trigger();
        QTRY_VERIFY(!window_->isVisible());
    }

    // Alt with the menu's letter opens it; the item's letter runs it. F1 and
    // Ctrl+Q answer from an edit, where the focus nearly always is.
    void the_keys_reach_the_menus()
    {
        test::Press(*window_, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* help = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(help != nullptr);
        QCOMPARE(help, window_->menus().menu(Menu::Help));
        DialogAnswer about(Dismiss());
        QTest::keyClick(help, Qt::Key_A);
        QTRY_VERIFY(about.answered());
        QCOMPARE(about.title, QStringLiteral("About lightning-risk"));
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        QVERIFY(test::ShowActive(*window_));
        test::Press(*window_, Qt::Key_F1);
        auto* map = window_->findChild<QDialog*>(QStringLiteral("KeyboardShortcuts"));
        QVERIFY(map != nullptr);
        QTRY_VERIFY(map->isVisible());
        map->close();

        QVERIFY(test::ShowActive(*window_));
        window_->control(Field::Height)->setFocus(Qt::TabFocusReason);
        test::Press(*window_, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!window_->isVisible());
    }

    void open_recent_lists_opens_and_forgets()
    {
        const QString first = dir_.filePath(QStringLiteral("first.lrisk"));
        const QString second = dir_.filePath(QStringLiteral("R&D.lrisk"));
        QVERIFY(WriteText(first, WriteAssessment(test::WorkedAssessment(CurrentRegionalMarks()))));
        QMenu* recent = window_->menus().recentMenu();
        window_->menus().menu(Menu::File)->popup(QPoint(0, 0));
        QTRY_VERIFY(window_->menus().menu(Menu::File)->isVisible());
        QVERIFY(!recent->isEnabled()); // nothing opened yet
        window_->menus().menu(Menu::File)->close();

        QVERIFY(window_->assessment().open(first));
        QVERIFY(window_->assessment().save(second));
        const auto listed = [&] {
            window_->assessment().fillRecent(recent);
            QStringList texts;
            for (QAction* action : recent->actions())
                texts.append(action->text());
            return texts;
        };
        const QString folder = QFileInfo(dir_.path()).canonicalFilePath();
        QCOMPARE(listed(), (QStringList{QStringLiteral("&1 ") + folder + QStringLiteral("/R&&D.lrisk"),
                                        QStringLiteral("&2 ") + folder + QStringLiteral("/first.lrisk")}));
        QVERIFY(recent->isEnabled());

        // Kept for the next start: what a new window lists.
        window_ = std::make_unique<MainWindow>();
        QVERIFY(test::ShowActive(*window_));
        recent = window_->menus().recentMenu();
        QCOMPARE(listed().size(), 2);

        // Chosen, the second opens and comes first.
        recent->actions().at(1)->trigger();
        QCOMPARE(window_->assessment().path(), folder + QStringLiteral("/first.lrisk"));
        QCOMPARE(std::string(window_->face().text(F::Length)), test::WorkedAssessment(CurrentRegionalMarks()).inputs[F::Length]);
        QVERIFY(listed().at(0).endsWith(QStringLiteral("/first.lrisk")));

        // A file no longer there: a message, and off the list; the window
        // keeps what it had.
        QVERIFY(QFile::remove(second));
        test::ErrorRecorder errors;
        recent->actions().at(1)->trigger();
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY2(errors.messages[0].find("is no longer there") != std::string::npos, errors.messages[0].c_str());
        QCOMPARE(listed(), QStringList{QStringLiteral("&1 ") + folder + QStringLiteral("/first.lrisk")});
        QCOMPARE(window_->assessment().path(), folder + QStringLiteral("/first.lrisk"));
    }

    // Names as a deep folder or a hostile settings file gives them: opened
    // by its keys, Open Recent stays a fraction of the screen wide, each
    // item ends with its file's name, and no control in a name acts on the
    // menu's text or its tips: they show as marks.
    void open_recent_shows_long_and_controlling_names_as_text()
    {
        const std::string folder = dir_.path().toStdString();
        std::string deep = folder;
        while (deep.size() < 5000)
            deep.append("/").append(200, 'd');
        deep.append("/warehouse.lrisk");
        RecentFiles::Add(deep);
        RecentFiles::Add(folder + "/RTL\u202Eksirl.lrisk");
        RecentFiles::Add(folder + "/\u2067\u200F\u061C\u2066\t\u200E.lrisk");

        test::Press(*window_, Qt::Key_F, Qt::AltModifier);
        QMenu* file = window_->menus().menu(Menu::File);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_R);
        QMenu* recent = window_->menus().recentMenu();
        QTRY_VERIFY(recent->isVisible());
        const int screen = recent->screen()->availableGeometry().width();
        qInfo("Open Recent: %d of the screen's %d pixels", recent->width(), screen);
        QVERIFY2(recent->width() <= screen / 2, qPrintable(QString::number(recent->width())));

        QStringList texts;
        for (QAction* item : recent->actions()) {
            texts.append(item->text());
            for (const QString& shown : {item->text(), item->toolTip()}) {
                for (const QChar c : shown)
                    QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format,
                             qPrintable(QStringLiteral("U+%1 in ").arg(c.unicode(), 4, 16, QLatin1Char('0')) + shown));
            }
        }
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts[0].endsWith(QStringLiteral("/‹U+2067›‹U+200F›‹U+061C›‹U+2066›‹U+0009›‹U+200E›.lrisk")),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].endsWith(QStringLiteral("/RTL‹U+202E›ksirl.lrisk")), qPrintable(texts[1]));
        QVERIFY2(texts[2].startsWith(QStringLiteral("&3 ")) && texts[2].endsWith(QStringLiteral("/warehouse.lrisk")),
                 qPrintable(texts[2]));
        QVERIFY(texts[2].contains(QStringLiteral("…")));
        // The whole name stays in the tip.
        QVERIFY(recent->actions().at(2)->toolTip().contains(QStringLiteral("dddd")));
        QTest::keyClick(recent, Qt::Key_Escape);
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());
    }

    // What the settings file holds is read as hostile: entries that are no
    // file names, repeats and more than the list keeps are passed over.
    void open_recent_reads_what_the_settings_hold_safely()
    {
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("lightning-risk"),
                               QStringLiteral("lightning-risk"));
            QList<QVariant> values = {42, QStringLiteral("text, not bytes"), QByteArray(), QByteArray("/a"),
                                      QByteArray("/a"), QByteArray("/b\0c", 4)};
            for (int i = 0; i < 20; ++i)
                values.append(QByteArray("/f") + QByteArray::number(i));
            settings.setValue(QStringLiteral("recentFiles"), values);
        }
        const std::vector<std::string> paths = RecentFiles::List();
        QCOMPARE(paths.size(), RecentFiles::Kept);
        QCOMPARE(paths[0], std::string("/a"));
        QCOMPARE(paths[1], std::string("/f0"));
    }

    void a_window_that_touched_no_file_closes_without_asking()
    {
        test::ModalWatchdog watchdog;
        window_->control(Field::Height)->setFocus(Qt::TabFocusReason);
        test::Type(*window_, QStringLiteral("12"));
        QVERIFY(window_->windowHandle()->close());
        QVERIFY(!window_->isVisible());
        QCOMPARE(watchdog.unexpected, 0);
    }

    void an_unchanged_file_closes_without_asking()
    {
        const QString path = dir_.filePath(QStringLiteral("same.lrisk"));
        Assessment computed = test::WorkedAssessment(CurrentRegionalMarks());
        computed.computed = true;
        QVERIFY(WriteText(path, WriteAssessment(computed)));
        QVERIFY(window_->assessment().open(path));
        QVERIFY(!window_->assessment().hasUnsavedChanges());
        // Compute Risks writes its figures back into the inputs (the
        // thunder days come back as "30 "); running it again, twice, is no
        // change of the user's.
        test::Press(*window_, Qt::Key_Return);
        test::Press(*window_, Qt::Key_Return);
        QVERIFY(!window_->assessment().hasUnsavedChanges());
        test::ModalWatchdog watchdog;
        QVERIFY(window_->windowHandle()->close());
        QCOMPARE(watchdog.unexpected, 0);
    }

    // Opened, the height changed, then closed: each answer does what it
    // says, and the file holds what it should after it.
    void closing_a_changed_file_asks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("heightOnFile");
        QTest::newRow("Cancel keeps the window") << int(QMessageBox::Cancel) << false << "8";
        QTest::newRow("Discard closes, file unchanged") << int(QMessageBox::Discard) << true << "8";
        QTest::newRow("Save closes, file saved") << int(QMessageBox::Save) << true << "812";
    }
    void closing_a_changed_file_asks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, heightOnFile);
        const QString path = dir_.filePath(QStringLiteral("warehouse.lrisk"));
        Assessment building = test::WorkedAssessment(CurrentRegionalMarks());
        building.inputs[F::Height] = std::string("8");
        QVERIFY(WriteText(path, WriteAssessment(building)));
        QVERIFY(window_->assessment().open(path));
        QVERIFY(!window_->assessment().hasUnsavedChanges());

        window_->control(Field::Height)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window_->windowHandle(), Qt::Key_End);
        test::Type(*window_, QStringLiteral("12"));
        QVERIFY(window_->assessment().hasUnsavedChanges());

        DialogAnswer question(Choose(static_cast<QMessageBox::StandardButton>(answer)));
        window_->windowHandle()->close();
        QVERIFY(question.answered());
        QCOMPARE(question.className, QStringLiteral("QMessageBox"));
        QCOMPARE(question.text, QStringLiteral("Save the changes to \"warehouse.lrisk\" before closing?"));
        QCOMPARE(!window_->isVisible(), closed);
        QCOMPARE(QString::fromStdString(ReadAssessment(ReadText(path)).inputs[F::Height]), heightOnFile);
        if (!closed) {
            // Kept, the window is active again with the focus where it was:
            // the keys reach it, even on a desktop with no window manager.
            QTRY_VERIFY(window_->isActiveWindow());
            QCOMPARE(QApplication::focusWidget(), window_->control(Field::Height));
        }
    }

    void changed_details_count_as_a_change()
    {
        const QString path = dir_.filePath(QStringLiteral("details.lrisk"));
        QVERIFY(WriteText(path, WriteAssessment(test::WorkedAssessment(CurrentRegionalMarks()))));
        QVERIFY(window_->assessment().open(path));
        DialogAnswer details([](QWidget* modal) {
            modal->findChild<QLineEdit*>()->setText(QStringLiteral("Warehouse 7"));
            qobject_cast<QDialog*>(modal)->accept();
        });
        MenuItem(*window_, QStringLiteral("Edit"), QStringLiteral("Assessment Details…"))->trigger();
        QVERIFY(details.answered());
        QVERIFY(window_->assessment().hasUnsavedChanges());
        // Quit asks as the close button does.
        QVERIFY(test::ShowActive(*window_));
        DialogAnswer question(Choose(QMessageBox::Cancel));
        test::Press(*window_, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(question.answered());
        QVERIFY(window_->isVisible());
    }

    // Save chosen, the file cannot be written: the error shows, the window
    // stays with its changes, and the old file is whole.
    void a_save_that_fails_on_close_keeps_the_window()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("gone.lrisk"));
        const std::string before = WriteAssessment(test::WorkedAssessment(CurrentRegionalMarks()));
        QVERIFY(WriteText(path, before));
        QVERIFY(window_->assessment().open(path));
        window_->control(Field::Width)->setFocus(Qt::TabFocusReason);
        test::Type(*window_, QStringLiteral("3"));
        // The file turned into a folder since: no save can go there.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("gone.lrisk")));

        test::ErrorRecorder errors;
        DialogAnswer question(Choose(QMessageBox::Save));
        window_->windowHandle()->close();
        QVERIFY(question.answered());
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY2(errors.messages[0].find("is not a regular file") != std::string::npos, errors.messages[0].c_str());
        QVERIFY(window_->isVisible());
        QVERIFY(window_->assessment().hasUnsavedChanges());
    }

    // Opening another file, by the menu or a drop, asks first; Cancel keeps
    // the window's assessment as it is.
    void opening_over_changes_asks_first()
    {
        const QString path = dir_.filePath(QStringLiteral("mine.lrisk"));
        const QString other = dir_.filePath(QStringLiteral("other.lrisk"));
        Assessment building = test::WorkedAssessment(CurrentRegionalMarks());
        QVERIFY(WriteText(path, WriteAssessment(building)));
        building.inputs[F::Height] = "99";
        QVERIFY(WriteText(other, WriteAssessment(building)));
        QVERIFY(window_->assessment().open(path));
        window_->control(Field::Length)->setFocus(Qt::TabFocusReason);
        test::Type(*window_, QStringLiteral("7"));
        const std::string typed(window_->face().text(F::Length));

        {
            DialogAnswer question(Choose(QMessageBox::Cancel));
            MenuItem(*window_, QStringLiteral("File"), QStringLiteral("Open…"))->trigger();
            QVERIFY(question.answered());
            QCOMPARE(question.text, QStringLiteral("Save the changes to \"mine.lrisk\" before opening another file?"));
        }
        {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(other)});
            DialogAnswer question(Choose(QMessageBox::Cancel));
            Drop(*window_, data);
            QVERIFY(question.answered());
        }
        QCOMPARE(std::string(window_->face().text(F::Length)), typed);
        QCOMPARE(window_->assessment().path(), path);

        // Discard, then the file chosen opens.
        DialogAnswer discard(Choose(QMessageBox::Discard));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        Drop(*window_, data);
        QVERIFY(discard.answered());
        QCOMPARE(std::string(window_->face().text(F::Height)), std::string("99"));
        QCOMPARE(window_->assessment().path(), other);
    }

private:
    QTemporaryDir settings_;
    QTemporaryDir dir_;
    std::unique_ptr<MainWindow> window_;
};

LIGHTNING_WINDOW_TEST_MAIN(MenuBarWindowTest)
#include "MenuBarWindowTest.moc"
