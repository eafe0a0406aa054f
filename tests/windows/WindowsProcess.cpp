/*
 * Starts programs through the Win32 calls for the tests and gives back their exit codes and
 * output. RunAndWait ties each standard stream to a file and stays until the program ends, while
 * PipedProcess keeps pipes to its input and output so that the caller can act while it runs. Both
 * take UTF-8 text, turn it into UTF-16 with Wide and build the command line with CommandLine; a
 * failed start throws through Fail. A piped program is normally written to, then has its input
 * closed, is read to the end and only then waited for, since it may need the end of its input to
 * finish and room in the output pipe to go on.
 */
#include "WindowsProcess.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>

namespace lightning::test::windows {

// The first conversion only measures and the second fills the string. The length is passed, so no
// terminator is counted: "é", two bytes, gives one wchar_t. A length of zero is an error to
// MultiByteToWideChar, hence the early return.
std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The way back from Wide, in the same two steps. For CP_UTF8 the last two arguments have to be
// null, or the call fails.
std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

namespace {

// One argument as CommandLineToArgvW reads it back: inside quotes, a run
// of backslashes is literal unless a quote follows it, where it is doubled
// and the quote escaped; a run at the closing quote is doubled too.
std::wstring Quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    // The loop has no condition of its own because the end can be reached inside it, after a run
    // of backslashes that still has to be written.
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            // One backslash before a quote gives 1 * 2 + 1 = 3 backslashes and the quote, read
            // back as one backslash and a quote.
            quoted.append(backslashes * 2 + 1, L'\\');
            quoted.push_back(L'"');
        } else {
            quoted.append(backslashes, L'\\');
            quoted.push_back(*it);
        }
    }
    quoted.push_back(L'"');
    return quoted;
}

// Used for comparing names only; the environment block keeps the spelling of each entry.
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// This process's environment with `changes` added or replacing the
// variables of the same name (names are case-blind on Windows).
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::vector<std::wstring> names;
    // The "=" keeps a change of PATH from also removing PATHEXT, which begins with the same
    // letters.
    for (const auto& change : changes)
        names.push_back(Lower(Wide(change.first)) + L"=");
    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        // The strings lie one after another, each with its own terminator, and an empty one ends
        // them; the step goes past the text and its terminator.
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring text = Lower(entry);
            const bool replaced = std::any_of(names.begin(), names.end(),
                                              [&](const std::wstring& name) { return text.starts_with(name); });
            if (!replaced)
                block.append(entry).push_back(L'\0');
        }
        FreeEnvironmentStringsW(strings);
    }
    for (const auto& [name, value] : changes)
        block.append(Wide(name + "=" + value)).push_back(L'\0');
    // A second zero ends the block: A=1 and B=2 are laid out as A=1, zero, B=2, zero, zero.
    block.push_back(L'\0');
    return block;
}

// The message carries the thread's last error as it stands now, as in "opening x failed: error 2".
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + " failed: error " + std::to_string(GetLastError()));
}

} // namespace

// For C:\p.exe with the arguments a and b c, the line is "C:\p.exe" a "b c".
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments)
{
    // The program's own name is read to the closing quote, without escapes.
    std::wstring line = L"\"" + Wide(program) + L"\"";
    for (const std::string& argument : arguments)
        line += L" " + Quoted(Wide(argument));
    return line;
}

std::string CliProgram()
{
    // The path is fixed when the tests are built. One that begins with a slash is seen through
    // Wine's drive Z:, so /work/p.exe becomes Z:\work\p.exe.
    std::string path = LIGHTNING_CLI_PROGRAM;
    if (path.starts_with("/")) {
        std::replace(path.begin(), path.end(), '/', '\\');
        path = "Z:" + path;
    }
    return path;
}

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, const ProcessSetup& setup)
{
    // TRUE makes the handles inheritable, without which the child could not use them.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handles[3] = {nullptr, nullptr, nullptr};
    for (int fd = 0; fd < 3; ++fd) {
        // The handle stays null, so the child starts without this stream.
        if (setup.closed[fd])
            continue;
        // Input must exist; output is emptied or created, unless it is appended to, when it must
        // exist too. The wide sharing lets the program open, replace or delete the same file while
        // these handles are open.
        handles[fd] = fd == 0 ? CreateFileW(Wide(setup.files[fd]).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                              : CreateFileW(Wide(setup.files[fd]).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                                            setup.append[fd] ? OPEN_EXISTING : CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handles[fd] == INVALID_HANDLE_VALUE)
            Fail("opening " + setup.files[fd]);
        // As cmd opens ">>": for writing, at the end of what the file holds.
        if (setup.append[fd] && !SetFilePointerEx(handles[fd], LARGE_INTEGER{}, nullptr, FILE_END))
            Fail("going to the end of " + setup.files[fd]);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    // CreateProcessW may write into the command line it is given, so it gets a string of its own.
    std::wstring line = CommandLine(program, arguments);
    std::wstring environment = EnvironmentBlock(setup.environment);
    PROCESS_INFORMATION started{};
    // Without CREATE_UNICODE_ENVIRONMENT the UTF-16 block would be read as ANSI text.
    const BOOL ok = CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &started);
    // The child has its own copies by now; these are closed whether or not it started.
    for (HANDLE handle : handles)
        if (handle != nullptr)
            CloseHandle(handle);
    if (!ok)
        Fail("starting " + program);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // Codes above the range of int turn negative: 0xC0000005 becomes -1073741819.
    return static_cast<int>(code);
}

PipedProcess::PipedProcess(const std::string& program, const std::vector<std::string>& arguments, unsigned long flags)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &input_, &inherited, 0) || !CreatePipe(&output_, &childOutput, &inherited, 0))
        Fail("CreatePipe");
    // This process's ends stay here.
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    // Had the child a copy of input_, its input would still have a writer after closeInput and
    // would never end.
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    // What the child writes to standard error is thrown away.
    HANDLE null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = null;
    std::wstring line = CommandLine(program, arguments);
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                   nullptr, &startup, &started);
    // While this process held childOutput, readAll would never see the end of the output.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (null != INVALID_HANDLE_VALUE)
        CloseHandle(null);
    if (!ok)
        Fail("starting " + program);
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    id_ = started.dwProcessId;
}

// The order matters: the end of its input lets a waiting child finish, and closing the output
// makes a blocked write fail, so that wait can return.
PipedProcess::~PipedProcess()
{
    closeInput();
    if (output_ != nullptr)
        CloseHandle(output_);
    if (process_ != nullptr) {
        wait();
        CloseHandle(process_);
    }
}

// Blocks while the pipe is full, and gives false once the child's end is closed. Pieces are at
// most 65,536 bytes, so 260,054 bytes go as three full ones and one of 63,446.
bool PipedProcess::write(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
        if (!WriteFile(input_, bytes.data() + done, chunk, &written, nullptr))
            return false;
        done += written;
    }
    return true;
}

// Clearing the handle makes a second call harmless, as when the destructor follows a test that
// closed the input itself.
void PipedProcess::closeInput()
{
    if (input_ != nullptr) {
        CloseHandle(input_);
        input_ = nullptr;
    }
}

// Reading ends when ReadFile fails, as it does once the last write handle is closed and the pipe
// is empty. Bytes are kept as they come, with no change of line ends.
std::string PipedProcess::readAll()
{
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(output_, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    return text;
}

// The process handle stays open until the destructor, so waiting again returns at once with the
// same code.
unsigned long PipedProcess::wait()
{
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

} // namespace lightning::test::windows
