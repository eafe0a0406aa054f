// The window's settings file (the recent files) on the real file system: a
// link to a regular file stays a link and its target gets the settings;
// anything else in its place (a FIFO, a device, a folder, a link to one) is
// neither opened for writing nor replaced, and the window starts and quits
// all the same, saying so once. The settings read and write as QSettings
// (what earlier versions used) reads and writes them, and a file that
// claims more than it holds costs no more than it holds.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include <QDeadlineTimer>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "WorkedBuilding.h"
#include "app/Application.h"
#include "app/Program.h"
#include "calculator/Assessment.h"
#include "ui/AssessmentActions.h"
#include "ui/MainWindow.h"
#include "ui/RecentFiles.h"
#include "ui/WindowMenus.h"

using namespace lightning;

namespace {

// Set in the environment of the window's child run.
constexpr const char* ChildVariable = "LIGHTNING_SETTINGS_FILE_CHILD";
const QString Said = QStringLiteral("the window goes on without reading or saving its settings");

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

QList<QVariant> AsVariants(const std::vector<std::string>& paths)
{
    QList<QVariant> values;
    for (const std::string& path : paths)
        values.append(QByteArray::fromStdString(path));
    return values;
}

// What an earlier version of the window, reading through QSettings, listed
// from the settings file `file`.
std::vector<std::string> EarlierList(const std::filesystem::path& file)
{
    std::vector<std::string> paths;
    const QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    for (const QVariant& value : settings.value(QStringLiteral("recentFiles")).toList()) {
        if (value.typeId() != QMetaType::QByteArray)
            continue;
        const std::string path = value.toByteArray().toStdString();
        if (path.empty() || path.find('\0') != std::string::npos ||
            std::find(paths.begin(), paths.end(), path) != paths.end())
            continue;
        paths.push_back(path);
        if (paths.size() == RecentFiles::Kept)
            break;
    }
    return paths;
}

// The file an earlier version wrote for `paths`, in a folder of its own.
std::string EarlierFile(const std::vector<std::string>& paths)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("earlier.conf"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("recentFiles"), AsVariants(paths));
    }
    return ReadBytes(file.toStdString());
}

struct Ran {
    bool ended = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The whole program as main() starts it, with the settings in `config`,
// opening `file`: once its window shows, it opens the File menu (which
// reads Open Recent's list), prints how many files it lists and quits by
// Ctrl+Q. Bounded, though it never waits that long: a window that blocks
// on its settings is killed and the run reported as not ended.
Ran RunWindow(const std::filesystem::path& config, const std::string& file)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
    child.setProcessEnvironment(environment);
    child.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                {QString::fromStdString(file)});
    Ran ran;
    if (!child.waitForStarted(60000))
        return ran;
    ran.ended = child.waitForFinished(120000);
    if (!ran.ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    ran.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    ran.out = QString::fromUtf8(child.readAllStandardOutput());
    ran.err = QString::fromUtf8(child.readAllStandardError());
    return ran;
}

int ChildMain(int argc, char** argv)
{
    return RunProgram(argc, argv, [](MainWindow& window) {
        QTimer::singleShot(0, &window, [&window] {
            std::printf("shown\n");
            std::fflush(stdout);
            // The File menu fills Open Recent as it opens.
            auto* file = qobject_cast<QMenu*>(window.menus().recentMenu()->parentWidget());
            file->popup(window.mapToGlobal(QPoint(0, 0)));
            std::printf("listed %d\n", static_cast<int>(window.menus().recentMenu()->actions().size()));
            std::fflush(stdout);
            file->close();
            window.activateWindow();
            if (!QTest::qWaitForWindowActive(&window))
                std::printf("never active\n");
            QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        });
    });
}

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        where_ = folder_->path().toStdString();
        config_ = where_ / "config";
        settings_ = config_ / "lightning-risk" / "lightning-risk.conf";
        std::filesystem::create_directories(settings_.parent_path());
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.string()));
        assessment_ = (where_ / "worked.lrisk").string();
        WriteBytes(assessment_, WriteAssessment(test::WorkedAssessment()));
    }

    void the_settings_are_where_qsettings_kept_them()
    {
        const QSettings earlier(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("lightning-risk"),
                                QStringLiteral("lightning-risk"));
        QCOMPARE(earlier.fileName().toStdString(), settings_.string());
        RecentFiles::Add("/a.lrisk");
        QCOMPARE(EarlierList(settings_), std::vector<std::string>{"/a.lrisk"});
    }

    // Names of every awkward kind, read from what QSettings wrote and
    // written as QSettings writes them, byte for byte, so that an earlier
    // version reads them back.
    void lists_read_and_write_as_qsettings_does_data()
    {
        QTest::addColumn<QByteArrayList>("paths");
        QTest::newRow("one") << QByteArrayList{"/home/me/a.lrisk"};
        QTest::newRow("two") << QByteArrayList{"/home/me/a.lrisk", "/home/me/b.lrisk"};
        QTest::newRow("quotes, commas, semicolons, equals")
            << QByteArrayList{"/a, b.lrisk", "/c;d=e \"f\".lrisk", "/g\\h'i?.lrisk"};
        QTest::newRow("one with a comma") << QByteArrayList{"/a, b; c=d.lrisk"};
        QTest::newRow("blanks and controls")
            << QByteArrayList{"/ lead\ttab\nline\rret\x01\x7f\x1b[2J .lrisk", "/end "};
        QTest::newRow("UTF-8 and no UTF-8") << QByteArrayList{"/Blitz Übersicht.lrisk", "/lat\xe9\xff.lrisk"};
        QTest::newRow("hex digits after escapes") << QByteArrayList{"/\x01" "1bcf\xc3\xa9" "ab.lrisk", "/\x7f" "F"};
        // 49 bytes: the list of one streams its length as \0\0\0 and '1'.
        QTest::newRow("a length that is a digit") << QByteArrayList{"/" + QByteArray(43, 'x') + ".lrisk"};
        QTest::newRow("long") << QByteArrayList{"/" + QByteArray(5000, 'y'), "/z"};
        QTest::newRow("at-signs") << QByteArrayList{"/@ByteArray(x).lrisk", "/@Variant(y)"};
    }
    void lists_read_and_write_as_qsettings_does()
    {
        QFETCH(QByteArrayList, paths);
        std::vector<std::string> list;
        for (const QByteArray& path : paths)
            list.push_back(path.toStdString());

        // What an earlier version wrote reads as it listed it.
        WriteBytes(settings_, EarlierFile(list));
        QCOMPARE(RecentFiles::List(), list);
        QCOMPARE(EarlierList(settings_), list);

        // Written afresh by this version: the same bytes as QSettings
        // writes, which it reads back.
        std::filesystem::remove(settings_);
        for (auto path = list.rbegin(); path != list.rend(); ++path)
            RecentFiles::Add(*path);
        QCOMPARE(ReadBytes(settings_), EarlierFile(list));
        QCOMPARE(EarlierList(settings_), list);
        QCOMPARE(RecentFiles::List(), list);
    }

    // Files as a person or another program may have written them: read as
    // QSettings reads them, entry for entry.
    void hand_written_settings_read_as_qsettings_reads_them_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no group") << QByteArray("recentFiles=@ByteArray(/a), @ByteArray(/b)\n");
        QTest::newRow("[general], blanks, CRLF")
            << QByteArray("  [general]  \r\n  recentFiles  =  @ByteArray(/a)  ,  @ByteArray(/b)  \r\n");
        QTest::newRow("byte order mark, raw UTF-8")
            << QByteArray("\xef\xbb\xbf[General]\nrecentFiles=@ByteArray(/\xc3\xa9), @ByteArray(/b)\n");
        QTest::newRow("the last one counts")
            << QByteArray("recentFiles=@ByteArray(/z), @ByteArray(/y)\n[General]\n"
                          "recentFiles=@ByteArray(/a), @ByteArray(/b)\n");
        QTest::newRow("another group's key is no list")
            << QByteArray("[General]\nrecentFiles=@ByteArray(/a), @ByteArray(/b)\n[Other]\n"
                          "recentFiles=@ByteArray(/x), @ByteArray(/y)\n");
        QTest::newRow("comments") << QByteArray("; recentFiles=@ByteArray(/x), @ByteArray(/y)\n[General]\n"
                                                "recentFiles=@ByteArray(/a;b), @ByteArray(/c) ; x\n"
                                                "recentFiles2=@ByteArray(/d), @ByteArray(/e)\n");
        QTest::newRow("quoted and run together")
            << QByteArray("[General]\nrecentFiles=\"@ByteArray(/a;b)\", \"@ByteArray(/c\" \"d)\", "
                          "\"@ByteArray(/e)\" x, @ByteArray(/f=g)\n");
        QTest::newRow("escapes") << QByteArray("[General]\nrecentFiles=@ByteArray(/a\\x41\\101\\q\\\\), "
                                               "@ByteArray(/c\\\"\\x), @ByteArray(\\x2f\\x41\\x)\n");
        QTest::newRow("a line continued")
            << QByteArray("[General]\nrecentFiles=@ByteArray(/a), \\\n @ByteArray(/b), @ByteArray(/c)\n");
        QTest::newRow("a quote left open") << QByteArray(
            "[General]\nrecentFiles=@ByteArray(/a), \"@ByteArray(/b\nother=1\n");
        QTest::newRow("text, not bytes") << QByteArray("[General]\nrecentFiles=/a, /b, @ByteArray(/c)\n");
        QTest::newRow("one byte array, no list") << QByteArray("[General]\nrecentFiles=@ByteArray(/a)\n");
        QTest::newRow("a trailing comma") << QByteArray("[General]\nrecentFiles=@ByteArray(/a),\n");
        QTest::newRow("empties, repeats, more than eight")
            << QByteArray("recentFiles=@ByteArray(), @ByteArray(/a), @ByteArray(/a), @ByteArray(/n\\0ul), "
                          "@ByteArray(/1), @ByteArray(/2), @ByteArray(/3), @ByteArray(/4), @ByteArray(/5), "
                          "@ByteArray(/6), @ByteArray(/7), @ByteArray(/8), @ByteArray(/9)\n");
        QTest::newRow("a streamed list of two, one text")
            << QByteArray("recentFiles=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x2\\0\\0\\0\\f\\0\\0\\0\\x2/a"
                          "\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x62)\n");
        QTest::newRow("a streamed list, one short")
            << QByteArray("recentFiles=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x3\\0\\0\\0\\f\\0\\0\\0\\x2/a"
                          "\\0\\0\\0\\f\\0\\0\\0\\x2/b)\n");
        QTest::newRow("a streamed byte array, no list")
            << QByteArray("recentFiles=@Variant(\\0\\0\\0\\f\\0\\0\\0\\x2/a)\n");
        QTest::newRow("no list") << QByteArray("recentFiles=@Invalid()\n");
        QTest::newRow("nothing") << QByteArray("");
    }
    void hand_written_settings_read_as_qsettings_reads_them()
    {
        QFETCH(QByteArray, file);
        WriteBytes(settings_, file.toStdString());
        QCOMPARE(RecentFiles::List(), EarlierList(settings_));
    }

    // A count or a length read from the file sizes nothing: the list is
    // read as far as the file holds it, and one that claims more than it
    // holds is no list (as QSettings, which reads it whole, finds it).
    void counts_that_claim_more_than_the_file_holds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("listed");
        // 59 bytes: a list of 0xFFFFFFFF entries, one of them there.
        QTest::newRow("4294967295 entries") << QByteArray("[General]\nrecentFiles=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n")
                                            << QByteArrayList{};
        QTest::newRow("4294967295 entries, one there")
            << QByteArray("[General]\nrecentFiles=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff\\0\\0\\0\\f\\0\\0\\0\\x2/a)\n")
            << QByteArrayList{};
        QTest::newRow("a byte array of 4294967280 bytes")
            << QByteArray("[General]\nrecentFiles=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\f\\xff\\xff\\xff\\xf0/a)\n")
            << QByteArrayList{};
        QByteArray manyCommas = "recentFiles=@ByteArray(/a)" + QByteArray(500000, ',') + "@ByteArray(/b)\n";
        QTest::newRow("half a million empty entries") << manyCommas << QByteArrayList{"/a", "/b"};
        QByteArray manyEntries = "recentFiles=";
        for (int i = 0; i < 60000; ++i)
            manyEntries += "@ByteArray(/" + QByteArray::number(i % 10) + "), ";
        QTest::newRow("sixty thousand entries, ten names")
            << manyEntries + "\n"
            << QByteArrayList{"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7"};
        QTest::newRow("over a megabyte") << "recentFiles=@ByteArray(/a), @ByteArray(/" + QByteArray(1 << 20, 'x') + ")\n"
                                         << QByteArrayList{};
    }
    void counts_that_claim_more_than_the_file_holds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, listed);
        WriteBytes(settings_, file.toStdString());
        std::vector<std::string> expected;
        for (const QByteArray& path : listed)
            expected.push_back(path.toStdString());
        QCOMPARE(RecentFiles::List(), expected);
        // Opening a file starts the list afresh, the file written whole,
        // unless it is too large to be read: then it is left as it is.
        RecentFiles::Add("/opened.lrisk");
        if (file.size() > (1 << 20)) {
            QCOMPARE(ReadBytes(settings_), file.toStdString());
        } else {
            expected.insert(expected.begin(), "/opened.lrisk");
            if (expected.size() > RecentFiles::Kept)
                expected.resize(RecentFiles::Kept);
            QCOMPARE(RecentFiles::List(), expected);
            QCOMPARE(EarlierList(settings_), expected);
        }
    }

    // What else the file holds, this version's or another's, stays.
    void the_rest_of_the_file_is_kept()
    {
        WriteBytes(settings_, "; kept by hand\n[General]\nzoom=2\nrecentFiles=@ByteArray(/old), @ByteArray(/older)\n"
                              "[Window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nstate=\"a, b\"\n");
        RecentFiles::Add("/new.lrisk");
        QCOMPARE(RecentFiles::List(), (std::vector<std::string>{"/new.lrisk", "/old", "/older"}));
        const QSettings earlier(QString::fromStdString(settings_.string()), QSettings::IniFormat);
        QCOMPARE(earlier.value(QStringLiteral("zoom")).toString(), QStringLiteral("2"));
        QCOMPARE(earlier.value(QStringLiteral("Window/geometry")).toByteArray(), QByteArray("\x01\xd9\xd0\xcb"));
        QCOMPARE(earlier.value(QStringLiteral("Window/state")).toString(), QStringLiteral("a, b"));
        QCOMPARE(EarlierList(settings_), (std::vector<std::string>{"/new.lrisk", "/old", "/older"}));
        QVERIFY(ReadBytes(settings_).starts_with("; kept by hand\n[General]\n"));
    }

    // A list set in a file whose [General] line runs on, in an open quote
    // or past an escaped line end, is still a line of its own: this
    // version and QSettings read the new list.
    void a_list_set_in_any_file_reads_back_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("[General] in an open quote") << QByteArray("[General]\"\nzoom=1\n");
        QTest::newRow("[General] past an escaped CR") << QByteArray("[general](\\\r\nx=(@Va\\\r\r1\n");
        QTest::newRow("[General] past an escaped LF") << QByteArray("[General]\\\n\nzoom=1\n");
        QTest::newRow("CRLF") << QByteArray("[General]\r\nzoom=1\r\n");
    }
    void a_list_set_in_any_file_reads_back()
    {
        QFETCH(QByteArray, file);
        WriteBytes(settings_, file.toStdString());
        RecentFiles::Add("/new.lrisk");
        RecentFiles::Add("/newer.lrisk");
        const std::vector<std::string> expected = {"/newer.lrisk", "/new.lrisk"};
        QCOMPARE(RecentFiles::List(), expected);
        QCOMPARE(EarlierList(settings_), expected);
    }

    // The whole program, its settings file each thing a dotfile manager or
    // a mistake may leave in its place: it starts, lists, opens a file and
    // quits, and the thing is as it was; a link to a regular file stays a
    // link and its target holds the list.
    void the_window_leaves_what_is_no_regular_file_alone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usable");
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a link to a FIFO") << "link to fifo" << false;
        QTest::newRow("a link to /dev/null's device") << "link to a device" << false;
        QTest::newRow("a link to a link to /dev/null's device") << "link to link to a device" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a link to a regular file") << "link to file" << true;
        QTest::newRow("a link to a name not made yet") << "dangling link" << true;
        QTest::newRow("a regular file") << "file" << true;
    }
    void the_window_leaves_what_is_no_regular_file_alone()
    {
        QFETCH(QString, kind);
        QFETCH(bool, usable);
        const std::filesystem::path other = where_ / "dotfiles" / "lightning-risk.conf";
        std::filesystem::create_directories(other.parent_path());
        // The character device: a node of the test's own for /dev/null's
        // device where the test may make one (as root, which could also
        // replace the machine's /dev/null if the window were wrong), else
        // /dev/null itself, which a user who cannot make nodes cannot
        // replace either.
        const std::filesystem::path ownDevice = where_ / "null";
        const bool madeDevice = ::mknod(ownDevice.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        const std::string device = madeDevice ? ownDevice.string() : std::string("/dev/null");
        struct stat deviceBefore{};
        QCOMPARE(::stat(device.c_str(), &deviceBefore), 0);
        QVERIFY(S_ISCHR(deviceBefore.st_mode));
        const std::string kept = "[General]\nzoom=2\n";
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(settings_.c_str(), 0600), 0);
        } else if (kind == "link to fifo") {
            QCOMPARE(::mkfifo(other.c_str(), 0600), 0);
            std::filesystem::create_symlink(other, settings_);
        } else if (kind == "link to a device") {
            std::filesystem::create_symlink(device, settings_);
        } else if (kind == "link to link to a device") {
            std::filesystem::create_symlink(device, other);
            std::filesystem::create_symlink("../../dotfiles/lightning-risk.conf", settings_);
        } else if (kind == "folder") {
            std::filesystem::create_directory(settings_);
        } else if (kind == "link to file") {
            WriteBytes(other, kept);
            std::filesystem::create_symlink(other, settings_);
        } else if (kind == "dangling link") {
            std::filesystem::create_symlink(other, settings_);
        } else {
            WriteBytes(settings_, kept);
        }
        const std::filesystem::file_status before = std::filesystem::symlink_status(settings_);
        const std::filesystem::path linkedTo =
            std::filesystem::is_symlink(before) ? std::filesystem::read_symlink(settings_) : std::filesystem::path();

        const Ran ran = RunWindow(config_, assessment_);
        QVERIFY2(ran.ended, qPrintable("the window never quit: " + ran.out + ran.err));
        QCOMPARE(ran.exitCode, 0);
        QVERIFY2(ran.out.contains(QStringLiteral("shown\n")), qPrintable(ran.out));
        QVERIFY2(!ran.out.contains(QStringLiteral("never active")), qPrintable(ran.out));
        // The file it opened is listed when it could be kept.
        QVERIFY2(ran.out.contains(usable ? QStringLiteral("listed 1\n") : QStringLiteral("listed 0\n")),
                 qPrintable(ran.out));
        QCOMPARE(ran.err.count(Said), usable ? 0 : 1);

        // The name is what it was, and so is what a link leads to.
        const std::filesystem::file_status after = std::filesystem::symlink_status(settings_);
        if (kind == "file")
            QVERIFY(std::filesystem::is_regular_file(after));
        else
            QCOMPARE(int(after.type()), int(before.type()));
        if (!linkedTo.empty())
            QCOMPARE(std::filesystem::read_symlink(settings_), linkedTo);
        struct stat deviceAfter{};
        QCOMPARE(::stat(device.c_str(), &deviceAfter), 0);
        QVERIFY(S_ISCHR(deviceAfter.st_mode));
        QCOMPARE(deviceAfter.st_ino, deviceBefore.st_ino);
        QCOMPARE(deviceAfter.st_rdev, deviceBefore.st_rdev);
        if (kind == "fifo" || kind == "link to fifo")
            QVERIFY(std::filesystem::is_fifo(kind == "fifo" ? settings_ : other));
        if (kind == "folder")
            QVERIFY(std::filesystem::is_empty(settings_));
        if (usable) {
            const std::filesystem::path file = kind == "file" ? settings_ : other;
            QVERIFY(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
            QCOMPARE(EarlierList(file), std::vector<std::string>{assessment_});
            if (kind != "dangling link") {
                const QSettings earlier(QString::fromStdString(file.string()), QSettings::IniFormat);
                QCOMPARE(earlier.value(QStringLiteral("zoom")).toString(), QStringLiteral("2"));
            }
            // Written whole: nothing left beside it.
            QCOMPARE(int(std::distance(std::filesystem::directory_iterator(file.parent_path()), {})), 1);
        }
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::filesystem::path where_;
    std::filesystem::path config_;
    std::filesystem::path settings_;
    std::string assessment_;
};

int main(int argc, char** argv)
{
    if (std::getenv(ChildVariable) != nullptr)
        return ChildMain(argc, argv);
    Application app(argc, argv);
    SettingsFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsFileTest.moc"
