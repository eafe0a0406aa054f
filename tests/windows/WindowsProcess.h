#pragma once

// Starting a program on Windows for the tests: arguments quoted so that
// CommandLineToArgvW (which the program reads them with) gives back each
// one whole, UTF-8 names and texts made UTF-16 at the call, standard
// streams to files or pipes. Windows only.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace lightning::test::windows {

// UTF-16 of UTF-8 text and back, by the system's own converter (not the
// program's, which some of these tests check).
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

// The command line that CommandLineToArgvW reads back as `program`
// followed by `arguments`, each unchanged.
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments);

// The built lightning-risk-cli.exe as a Windows path: a path of the build
// machine's ("/work/...") is made a path of Wine's drive Z:.
std::string CliProgram();

struct ProcessSetup {
    std::array<std::string, 3> files; // standard input, output, error
    std::array<bool, 3> closed{};     // started without that standard handle
    std::array<bool, 3> append{};     // an output written after what its file holds (">>")
    std::vector<std::pair<std::string, std::string>> environment; // added or replaced
};

// Runs `program` to its end; its exit code.
int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, const ProcessSetup& setup);

// A program started with its standard input and output on pipes of this
// process and its standard error on the null device.
class PipedProcess {
public:
    // `flags` are CreateProcessW's (CREATE_NEW_PROCESS_GROUP, ...).
    PipedProcess(const std::string& program, const std::vector<std::string>& arguments, unsigned long flags = 0);
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // Writes all of `bytes` to its standard input; false when it stopped reading.
    bool write(const std::string& bytes);
    void closeInput();
    // Its standard output to the end (blocks until it closes its output).
    std::string readAll();
    // Waits for its end; its exit code.
    unsigned long wait();
    unsigned long id() const { return id_; }

private:
    void* process_ = nullptr;
    void* input_ = nullptr;
    void* output_ = nullptr;
    unsigned long id_ = 0;
};

} // namespace lightning::test::windows
