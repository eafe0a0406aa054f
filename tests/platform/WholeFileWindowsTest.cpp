// The Windows side of files written whole and of file identity: names with
// "\" and "/" and letters beyond ASCII, an existing file replaced with
// nothing left beside it, a read-only file refused, a writer that dies on
// the way, and one file known through its spellings. Run under Wine too.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "platform/WholeFile.h"
#include "platform/windows/WideText.h"

namespace lightning {
namespace {

using windows::Utf8;
using windows::Wide;

// A fresh folder of the test's own in the system's temporary folder, with
// "\" between names as a Windows program writes them; removed at the end.
class Folder {
public:
    // GetTempPathW gives a path that already ends in a backslash, so the name is appended
    // directly. It joins the process id, which keeps test processes running side by side apart,
    // and the tick count plus the attempt number.
    Folder()
    {
        wchar_t base[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, base);
        EXPECT_GT(length, 0u);
        for (unsigned attempt = 0; path_.empty() && attempt < 100; ++attempt) {
            const std::wstring name = std::wstring(base) + L"lightning-test-" +
                                      std::to_wstring(GetCurrentProcessId()) + L"-" +
                                      std::to_wstring(GetTickCount64() + attempt);
            // CreateDirectoryW fails when the name already exists, so success proves the folder is
            // new and empty. A taken name moves on to the next tick value, up to 100 tries; path_
            // stays empty until one works, and that also ends the loop.
            if (CreateDirectoryW(name.c_str(), nullptr))
                path_ = Utf8(name);
        }
        EXPECT_FALSE(path_.empty());
    }
    ~Folder() { Remove(Wide(path_)); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The name may itself hold a path below the folder, as in file("sub\\back.lrisk"); it is
    // joined as it stands, so a test controls which separators the code under test sees.
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    const std::string& path() const { return path_; }

private:
    // Empties the folder depth first and then removes it, because RemoveDirectoryW takes only an
    // empty folder. Results of the single calls are not checked; what could not be deleted stays
    // behind without failing the test.
    static void Remove(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // The search lists the folder itself and its parent too; descending into them
                // would loop or climb out of the test's folder.
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring inner = folder + L"\\" + name;
                // DeleteFileW refuses a read-only file, and a test here ends with one still in
                // place, so the attribute is cleared first.
                SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(inner);
                else
                    DeleteFileW(inner.c_str());
            } while (FindNextFileW(search, &found));
            // An open search handle keeps the folder in use, so it must be closed before the
            // folder can be removed.
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::string path_;
};

// What a folder holds, sorted, in UTF-8.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
    // A folder that cannot be searched looks the same as an empty one to the caller.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Utf8(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The system's own order depends on the file system. std::string compares bytes as unsigned
    // values, so a name starting with byte E9 comes after "sub", and capitals come before small
    // letters; expected lists must follow that order.
    std::sort(names.begin(), names.end());
    return names;
}

// Plain reads and writes through the system, not through the writer under
// test; "" for a file that cannot be read.
std::string Read(const std::string& path)
{
    // Only reading is shared, so the open fails while another handle has the file open for
    // writing. A successful read during a pending write therefore also shows that the target
    // itself is not being written.
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    char buffer[4096];
    DWORD count = 0;
    // At the end of the file ReadFile succeeds with a count of 0, so both conditions are needed.
    // An error on the way ends the loop as well and returns what was read so far.
    while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0)
        text.append(buffer, count);
    CloseHandle(file);
    return text;
}

// A failed ASSERT leaves only this helper, not the test that called it, which is also why it
// returns void: gtest's fatal checks need that. An existing file is emptied first by
// CREATE_ALWAYS.
void Write(const std::string& path, const std::string& text)
{
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    CloseHandle(file);
}

void MakeFolder(const std::string& path)
{
    ASSERT_TRUE(CreateDirectoryW(Wide(path).c_str(), nullptr)) << path;
}

// Turns the outcome of a write into text that can be compared: an empty string when nothing was
// thrown, otherwise the error's message. Exceptions of other types pass through and fail the test
// in gtest.
std::string WriteError(const std::string& path, std::string_view bytes)
{
    try {
        WriteWholeFile(path, bytes);
    } catch (const WholeFileError& error) {
        return error.what();
    }
    return {};
}

TEST(WholeFileWindows, a_file_is_written_whole_under_any_spelling_of_its_name_and_nothing_is_left_beside_it)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        // Each of the two rounds gets a fresh folder, so files of the first round cannot pass for
        // existing ones in the second.
        Folder folder;
        MakeFolder(folder.file("sub"));
        MakeFolder(folder.file("caf\xC3\xA9"));
        // The order of the cases matters: files stay in place, so the second case expects
        // back.lrisk from the first beside its own file. The last one looks at the top folder and
        // so lists the two subfolders as well.
        const struct Case {
            const char* name;
            std::string written;              // the name given to the writer
            std::string inFolder;             // the folder the file is in
            std::vector<std::string> holding; // what that folder holds after
        } cases[] = {
            {"backslashes", folder.file("sub\\back.lrisk"), folder.file("sub"), {"back.lrisk"}},
            {"forward slashes", folder.path() + "/sub/forward.lrisk", folder.file("sub"), {"back.lrisk", "forward.lrisk"}},
            {"letters beyond ASCII, folder and file", folder.file("caf\xC3\xA9\\Z\xC3\xBCrich.lrisk"),
             folder.file("caf\xC3\xA9"), {"Z\xC3\xBCrich.lrisk"}},
            {"a CJK name", folder.file("\xE9\x9B\xB7.lrisk"), folder.path(), {"caf\xC3\xA9", "sub", "\xE9\x9B\xB7.lrisk"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (existing) {
                // For the first case 15 bytes then replace 33, so a writer that did not drop the
                // old content would leave a tail and fail the comparison.
                Write(c.written, "old content, longer than the new\n");
                ASSERT_EQ(Read(c.written), "old content, longer than the new\n");
            }
            WriteWholeFile(c.written, std::string("new ") + c.name);
            EXPECT_EQ(Read(c.written), std::string("new ") + c.name);
            EXPECT_EQ(Names(c.inFolder), c.holding) << "nothing beside the file";
        }
    }
}

// Every length of a name a volume takes, 1 to 255 characters, is written
// new and over an existing file, with nothing left beside it: the new
// file's own name beside the target is short whatever the target's is.
// Before, it was the target's name and 8 more, past the limit for names of
// 248 and longer, and the write failed as "File not found". One of 256 is
// refused for what it is.
TEST(WholeFileWindows, a_name_of_any_length_the_system_takes_is_written_new_and_over_a_file)
{
    Folder folder;
    for (std::size_t length = 1; length <= 255; ++length) {
        SCOPED_TRACE("a name of " + std::to_string(length) + " characters");
        std::string name;
        // Gives a run of letters that starts elsewhere for each neighbouring length: 1 gives "b",
        // 3 gives "def". Letters alone also keep dots and spaces, which Windows treats specially
        // at the end of a name, out of the test.
        for (std::size_t i = 0; i < length; ++i)
            name += static_cast<char>('a' + (i + length) % 26);
        const std::string path = folder.file(name);
        EXPECT_EQ(WriteError(path, "first\n"), "");
        EXPECT_EQ(Read(path), "first\n");
        EXPECT_EQ(WriteError(path, "second\n"), "");
        EXPECT_EQ(Read(path), "second\n");
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{name}) << "nothing is left beside it";
        // The next round expects its own name to be the only one in the folder, so a file that
        // cannot be deleted stops the test here instead of failing all later lengths.
        ASSERT_TRUE(DeleteFileW(Wide(path).c_str()));
    }
    // Letters beyond ASCII up to 255 bytes of UTF-8, the most that Wine's
    // host system takes in a name (Windows itself counts 255 UTF-16 units).
    std::string wide = "x";
    // One byte for "x" and 127 letters of two bytes each make 255 bytes, but only 128 UTF-16
    // units.
    for (int i = 0; i < 127; ++i)
        wide += "\xC3\xA9";
    EXPECT_EQ(WriteError(folder.file(wide), "first\n"), "");
    EXPECT_EQ(WriteError(folder.file(wide), "second\n"), "");
    EXPECT_EQ(Read(folder.file(wide)), "second\n");
    ASSERT_TRUE(DeleteFileW(Wide(folder.file(wide)).c_str()));

    // The 256 characters counted in the message are those of the last name alone, not of the whole
    // path, which is longer.
    const std::string tooLong = folder.file(std::string(256, 'z'));
    EXPECT_EQ(WriteError(tooLong, "new\n"), "cannot write \"" + tooLong +
                                               "\": the name is too long: 256 characters, where the file system "
                                               "allows 255");
    // The earlier files were all deleted, so an empty folder shows that the refused write left no
    // partial file either.
    EXPECT_TRUE(Names(folder.path()).empty());
}

// A refusal must change nothing: the message, the content, the attribute and the folder's list are
// each checked, since a writer could clear the attribute or leave its new file behind and still
// report the error.
TEST(WholeFileWindows, a_read_only_file_is_refused_and_kept)
{
    Folder folder;
    const std::string path = folder.file("frozen.lrisk");
    Write(path, "old\n");
    ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteError(path, "new\n"), "cannot write \"" + path + "\": the file is read-only");
    EXPECT_EQ(Read(path), "old\n");
    EXPECT_EQ(GetFileAttributesW(Wide(path).c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"frozen.lrisk"});
}

TEST(WholeFileWindows, a_failure_leaves_the_old_file_and_nothing_beside_it)
{
    Folder folder;
    Write(folder.file("kept.txt"), "old\n");
    MakeFolder(folder.file("dir"));
    const struct Case {
        const char* name;
        std::string path;
        std::string reason; // the message's end; "" for the system's own words
    } cases[] = {
        {"a folder", folder.file("dir"), "it is a folder"},
        {"a name ending in a backslash", folder.file("new\\"), ""},
        {"a missing folder", folder.file("missing\\new.txt"), ""},
        {"a file taken for a folder", folder.file("kept.txt\\new.txt"), ""},
        {"no name", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = WriteError(c.path, "new\n");
        const std::string start = "cannot write \"" + c.path + "\": ";
        // This has to be fatal: the substr calls below start at start.size() and would throw
        // std::out_of_range on a shorter message, such as the empty one of a write that went
        // through.
        ASSERT_EQ(message.substr(0, start.size()), start);
        if (!c.reason.empty()) {
            EXPECT_EQ(message.substr(start.size()), c.reason);
        } else {
            EXPECT_GT(message.size(), start.size()) << "a reason after the name";
        }
    }
    {
        // The inner block ends this writer's life without a commit, so the checks after it see
        // what its destructor leaves: the old content, and no new file in the list.
        WholeFile dropped(folder.file("kept.txt"));
        dropped.write("never committed\n");
        EXPECT_EQ(Read(folder.file("kept.txt")), "old\n") << "untouched while the new file is written";
    }
    EXPECT_EQ(Read(folder.file("kept.txt")), "old\n");
    EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"dir", "kept.txt"}));
}

TEST(WholeFileWindows, a_device_is_written_as_it_is)
{
    // A device cannot be replaced by a new file taking its name, so these go another way than
    // ordinary targets. Nothing can be read back from NUL; the test asks only that the write does
    // not throw, in either case and in the "\\.\" form.
    for (const char* device : {"NUL", "nul", "\\\\.\\NUL"}) {
        SCOPED_TRACE(device);
        EXPECT_NO_THROW(WriteWholeFile(device, "gone\n"));
    }
}

TEST(WholeFiles, on_windows_files_that_are_one_whole_take_their_names_together_or_not_at_all)
{
    Folder folder;
    const std::vector<std::string> names = {"r.md", "r-activity.svg", "r-choices.svg"};
    for (const std::string& name : names)
        Write(folder.file(name), "old " + name);

    // One that cannot be written (read-only) stops the whole before any
    // file changes.
    ASSERT_TRUE(SetFileAttributesW(Wide(folder.file(names[2])).c_str(), FILE_ATTRIBUTE_READONLY));
    {
        // The refusal comes from add, not from commit: two files are already written when the
        // third throws. The block then destroys the set uncommitted, and all three names must
        // still hold their old text.
        WholeFiles files;
        files.add(folder.file(names[0])).write("new text");
        files.add(folder.file(names[1])).write("new picture");
        EXPECT_THROW(files.add(folder.file(names[2])), WholeFileError);
    }
    for (const std::string& name : names)
        EXPECT_EQ(Read(folder.file(name)), "old " + name);
    // Without this the second half, which replaces the same three files, would be refused in the
    // same way.
    ASSERT_TRUE(SetFileAttributesW(Wide(folder.file(names[2])).c_str(), FILE_ATTRIBUTE_NORMAL));

    WholeFiles files;
    for (const std::string& name : names)
        files.add(folder.file(name)).write("new " + name);
    // One set may mix names that exist with names that do not; this one has nothing to replace.
    files.add(folder.file("r-new.svg")).write("a new name");
    files.commit();
    for (const std::string& name : names)
        EXPECT_EQ(Read(folder.file(name)), "new " + name);
    EXPECT_EQ(Read(folder.file("r-new.svg")), "a new name");
    // In byte order "-" comes before ".", so r.md is last.
    EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"r-activity.svg", "r-choices.svg", "r-new.svg", "r.md"}))
        << "nothing beside the files";
}

// The writer of the next test, run in a process of its own and killed
// there; only started by that test, which names it.
TEST(WholeFileWindows, DISABLED_killed_writer)
{
    // Both variables are set by the parent test. Run without them, GetEnvironmentVariableW returns
    // 0 and the test fails, so the process does not end with the code 9 that the parent waits for.
    wchar_t name[4096] = {};
    wchar_t mode[8] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LIGHTNING_KILLED_WRITER", name, 4096), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"LIGHTNING_KILLED_WHEN", mode, 8), 0u);
    const std::string path = Utf8(name);
    // "open" dies with a single file written but not committed; any other value dies with a set of
    // two files added and not committed.
    if (std::wstring(mode) == L"open") {
        WholeFile file(path);
        file.write(std::string(std::size_t{1} << 20, 'x'));
        // TerminateProcess runs no destructors, so the writer's own cleanup cannot help; only what
        // the system does when the process's handles close can. The code 9 tells the parent that
        // this point was reached.
        TerminateProcess(GetCurrentProcess(), 9);
    } else {
        WholeFiles files;
        files.add(path).write(std::string(std::size_t{1} << 20, 'x'));
        files.add(path + "-picture.svg").write("<svg/>");
        TerminateProcess(GetCurrentProcess(), 9);
    }
}

// Starts this same test program again for each of four combinations, new or existing file and
// "open" or "whole", lets the child kill itself in the middle of writing, and compares the folder
// with its list from before.
TEST(WholeFileWindows, a_writer_killed_on_the_way_leaves_nothing_and_the_old_file_whole)
{
    wchar_t self[MAX_PATH + 1] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH + 1), 0u);
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        for (const char* when : {"open", "whole"}) {
            SCOPED_TRACE(when);
            Folder folder;
            const std::string path = folder.file("r\xC3\xA9sum\xC3\xA9.pdf");
            if (existing)
                Write(path, "old\n");
            const std::vector<std::string> before = Names(folder.path());
            // The child gets these through the environment, which CreateProcessW passes on when
            // its environment argument is null. The path has letters beyond ASCII, so the wide
            // call carries it unchanged.
            ASSERT_TRUE(SetEnvironmentVariableW(L"LIGHTNING_KILLED_WRITER", Wide(path).c_str()));
            ASSERT_TRUE(SetEnvironmentVariableW(L"LIGHTNING_KILLED_WHEN", Wide(when).c_str()));
            // The quotes keep a program path with spaces in one piece. The filter names just the
            // one disabled test, which would not run without the flag before it. The string is not
            // const because CreateProcessW may write into its command line.
            std::wstring command = L"\"" + std::wstring(self) +
                                   L"\" --gtest_also_run_disabled_tests --gtest_filter=WholeFileWindows.DISABLED_killed_writer";
            // The child's own report goes nowhere: its end is what counts.
            SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
            // The handle must be inheritable, and CreateProcessW must be told to pass handles on,
            // or the child could not use it as its standard streams.
            const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               &inherited, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(nowhere, INVALID_HANDLE_VALUE);
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
            PROCESS_INFORMATION process{};
            const BOOL started =
                CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
            // The child holds its own copy by now, so the parent's can go; closing it before the
            // check also covers a start that failed.
            CloseHandle(nowhere);
            ASSERT_TRUE(started);
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            // gtest ends with 0 when its tests pass and 1 when one fails, so 9 can be told from a
            // child that never reached its kill.
            EXPECT_EQ(code, 9u) << "killed, not ended by a failure";
            EXPECT_EQ(Names(folder.path()), before) << "nothing is left behind";
            if (existing) {
                EXPECT_EQ(Read(path), "old\n");
            }
        }
    }
    // The variables belong to the whole test process and would otherwise be passed to later
    // children.
    SetEnvironmentVariableW(L"LIGHTNING_KILLED_WRITER", nullptr);
    SetEnvironmentVariableW(L"LIGHTNING_KILLED_WHEN", nullptr);
}

TEST(FileIdentityWindows, one_file_through_its_spellings_and_none_through_another)
{
    Folder folder;
    MakeFolder(folder.file("Sub"));
    Write(folder.file("Sub\\Caf\xC3\xA9.lrisk"), "a\n");
    Write(folder.file("other.lrisk"), "b\n");
    const std::string file = folder.file("Sub\\Caf\xC3\xA9.lrisk");
    std::string forward = file;
    // Every separator is turned, those of the temporary folder's path included.
    std::replace(forward.begin(), forward.end(), '\\', '/');
    // Wine looks names up without regard to case, as Windows does.
    const std::string otherCase = folder.file("SUB\\caf\xC3\xA9.LRISK");
    // The two answers differ on purpose. SameFile needs something that exists, so a missing file
    // is not even the same as itself; SameTarget asks whether two writes would land in one place,
    // so it accepts the missing file and rejects a folder, which cannot be written as a file.
    const struct Case {
        const char* name;
        std::string a, b;
        bool sameFile, sameTarget;
    } cases[] = {
        {"backslashes and slashes", file, forward, true, true},
        {"another case", file, otherCase, true, true},
        {"through ..", file, folder.file("Sub\\..\\Sub\\.\\Caf\xC3\xA9.lrisk"), true, true},
        {"another file", file, folder.file("other.lrisk"), false, false},
        {"a missing file, to be written", folder.file("missing.lrisk"), folder.file("missing.lrisk"), false, true},
        {"a file and its folder", file, folder.file("Sub"), false, false},
        {"a folder", folder.file("Sub"), folder.file("sub"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameFile(c.a, c.b), c.sameFile);
        EXPECT_EQ(SameTarget(c.a, c.b), c.sameTarget);
    }

    // Names still to be written: one name in one folder, whatever the case.
    EXPECT_TRUE(SameTarget(folder.file("Sub\\New.md"), folder.path() + "/sub/NEW.md"));
    // The last names are equal but the folders differ, so comparing names alone would not be
    // enough.
    EXPECT_FALSE(SameTarget(folder.file("Sub\\New.md"), folder.file("New.md")));
    EXPECT_FALSE(SameTarget("NUL", "NUL")) << "a device is written by as many as name it";

    // Opened through the forward slashes and then compared with the spelling in another case, so a
    // match can only come from the file behind the descriptor, not from its text.
    const int fd = _wopen(Wide(forward).c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(SameFileAsDescriptor(otherCase, fd));
    EXPECT_FALSE(SameFileAsDescriptor(folder.file("other.lrisk"), fd));
    _close(fd);
    // -1 is what a failed open returns; it must give a plain no rather than an error.
    EXPECT_FALSE(SameFileAsDescriptor(file, -1));
    // The path comes back spelled as given, forward slashes included.
    EXPECT_EQ(FollowLinks(forward), forward);
}

TEST(FileIdentityWindows, only_a_regular_file_is_read_up_to_one_byte_past_its_limit)
{
    Folder folder;
    Write(folder.file("Z\xC3\xBCrich.lrisk"), "0123456789");
    EXPECT_EQ(ReadRegularFile(folder.file("Z\xC3\xBCrich.lrisk"), 100), "0123456789");
    // With a limit of 4 the ten bytes are cut to five. The extra byte lets a caller tell a file
    // that is too long from one that just fits, without reading it all.
    EXPECT_EQ(ReadRegularFile(folder.path() + "/Z\xC3\xBCrich.lrisk", 4), "01234") << "one past the limit";
    // The expected reasons carry no file name, unlike the writer's messages. No pipe of that name
    // is created here, yet the reason is the kind of path and not a missing file.
    const struct Case {
        const char* name;
        std::string path;
        std::string reason; // "" for the system's own words
    } cases[] = {
        {"a folder", folder.path(), "is a folder"},
        {"a device", "NUL", "is not a regular file"},
        {"a named pipe", "\\\\.\\pipe\\lightning-nothing", "is not a regular file"},
        {"a missing file", folder.file("missing.lrisk"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadRegularFile(c.path, 100);
            // Reached only when nothing was thrown, which is a failure for every case in the
            // table.
            ADD_FAILURE() << "read";
        } catch (const FileReadError& error) {
            if (c.reason.empty()) {
                EXPECT_GT(std::string(error.what()).size(), 0u);
            } else {
                EXPECT_EQ(std::string(error.what()), c.reason);
            }
        }
    }
}

} // namespace
} // namespace lightning
