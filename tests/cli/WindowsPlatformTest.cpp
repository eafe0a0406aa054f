// The Windows side of the platform layer, in this process: files opened by
// UTF-8 names, the errno values of files that cannot be read, bytes
// through a pipe unchanged, and a named locale's marks.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <string>
#include <windows.h>

#include "platform/Descriptors.h"
#include "platform/LocaleSymbols.h"

namespace lightning {
namespace {

// A folder of the test's own under the system's temporary folder, made and
// removed with the system's own calls, not the ones under test.
class Folder {
public:
    Folder()
    {
        wchar_t base[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, base);
        path_ = std::wstring(base) + L"lightning-platform-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~Folder()
    {
        for (const std::wstring& name : made_)
            DeleteFileW(name.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    // Makes the file `name` (UTF-16) holding `bytes`; gives its full name.
    std::wstring make(const std::wstring& name, const std::string& bytes)
    {
        const std::wstring full = path_ + L"\\" + name;
        const HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        made_.push_back(full);
        return full;
    }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    std::vector<std::wstring> made_;
};

std::string Utf8Of(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[7]; // small, so that a read ends inside the text
    int error = 0;
    long long got = 0;
    while ((got = ReadSome(fd, buffer, sizeof buffer, error)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(got, 0) << "error " << error;
    return text;
}

TEST(WindowsDescriptors, open_a_file_by_its_utf8_name_with_either_separator)
{
    Folder folder;
    const std::string bytes = "line\r\nline\n\x1a after Ctrl+Z\n";
    const std::wstring full = folder.make(L"\u00e9t\u00e9 \u20ac \U0001F600.csv", bytes);
    std::string slashed = Utf8Of(full);
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    for (const std::string& name : {Utf8Of(full), slashed}) {
        SCOPED_TRACE(name);
        const OpenedFile file = OpenForReading(name);
        ASSERT_GE(file.fd, 0) << "error " << file.error;
        EXPECT_EQ(file.size, static_cast<long long>(bytes.size()));
        EXPECT_EQ(ReadAll(file.fd), bytes);
        CloseDescriptor(file.fd);
    }
}

TEST(WindowsDescriptors, give_the_errno_value_of_a_file_that_cannot_be_read)
{
    Folder folder;
    const std::string base = Utf8Of(folder.path());
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {base + "\\missing.csv", ENOENT},
        {base + "\\missing folder\\a.csv", ENOENT},
        {base, EISDIR},
        {base + "\\", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenedFile file = OpenForReading(c.path);
        EXPECT_EQ(file.fd, -1);
        EXPECT_EQ(file.error, c.error);
    }
}

TEST(WindowsDescriptors, pass_bytes_through_a_pipe_unchanged)
{
    int ends[2];
    ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
    const std::string bytes = std::string("a\nb\r\nc\x1a\xc3\xa9\0z", 12);
    EXPECT_EQ(WriteAll(ends[1], bytes), 0);
    EXPECT_FALSE(IsTerminal(ends[1]));
    CloseDescriptor(ends[1]);
    EXPECT_EQ(ReadAll(ends[0]), bytes);
    CloseDescriptor(ends[0]);
}

TEST(WindowsLocaleSymbols, read_a_locale_named_the_posix_way_as_it_comes)
{
    const struct {
        const char* name;
        const wchar_t* windowsName;
    } cases[] = {
        {"de_DE.UTF-8", L"de-DE"},
        {"en_US.UTF-8", L"en-US"},
        {"fr_FR@euro", L"fr-FR"},
        {"pt_BR", L"pt-BR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto symbols = LocaleNumericSymbols(c.name);
        ASSERT_TRUE(symbols.has_value());
        wchar_t decimal[16];
        wchar_t group[16];
        ASSERT_GT(GetLocaleInfoEx(c.windowsName, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, decimal, 16), 0);
        ASSERT_GT(GetLocaleInfoEx(c.windowsName, LOCALE_STHOUSAND | LOCALE_NOUSEROVERRIDE, group, 16), 0);
        EXPECT_EQ(symbols->decimal, Utf8Of(decimal));
        EXPECT_EQ(symbols->group, Utf8Of(group));
    }
    // The C locale as POSIX has it; a name Windows does not know is none.
    const auto c = LocaleNumericSymbols("C");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->decimal, ".");
    EXPECT_EQ(c->group, "");
    EXPECT_FALSE(LocaleNumericSymbols("xx_NOWHERE.UTF-8").has_value());
}

} // namespace
} // namespace lightning
