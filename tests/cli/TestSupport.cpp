/*
 * Runs the command line for the tests either by calling RunCli on in-memory streams or by starting
 * the built program with its standard streams on files. Both ways end in the same Outcome, so a
 * test can check code, out and err alike. The program run has one body for Windows and one for
 * POSIX: each writes the input file first, starts the program, waits for its end and only then
 * reads the output files. The parsers at the end turn such output into plain rows and Json values,
 * which tests compare without touching the reader's or the JSON library's types.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#ifdef _WIN32
#include "WindowsProcess.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "cli/ByteStreams.h"
#include "cli/Cli.h"
#include "cli/Csv.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace lightning::cli::test {

namespace {

Outcome RunInProcess(const std::vector<std::string>& arguments, const std::string& input, bool errIsTerminal)
{
    // The views point into `arguments`, so the strings must stay unchanged until RunCli returns.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    StringSource in(input);
    StringSink out;
    StringSink err;
    Console console{in, out, err, errIsTerminal};
    Outcome outcome;
    outcome.code = RunCli(views, console);
    outcome.out = std::move(out.text);
    outcome.err = std::move(err.text);
    return outcome;
}

} // namespace

Outcome RunInProcess(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunInProcess(arguments, input, false);
}

Outcome RunInProcessOnTerminal(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunInProcess(arguments, input, true);
}

#ifdef _WIN32

Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                   const std::vector<std::pair<std::string, std::string>>& environment, const ProgramSetup& setup)
{
    // Files for the standard streams, as on POSIX: the program's output is
    // read whole after it ends, and no pipe can fill while nobody reads it.
    TemporaryFolder folder;
    const std::string inPath = folder.file("stdin"), outPath = folder.file("stdout"), errPath = folder.file("stderr");
    WriteWholeFile(inPath, input);

    lightning::test::windows::ProcessSetup process;
    process.environment = environment;
    // Indexed by descriptor: 0 reads, 1 and 2 write. The loop below leaves the path unused for a
    // descriptor listed in `closed`, so closing wins over inputFile and appendedTo.
    const std::string paths[] = {setup.inputFile.empty() ? inPath : setup.inputFile,
                                 setup.appendedTo.empty() ? outPath : setup.appendedTo, errPath};
    process.append[1] = !setup.appendedTo.empty();
    for (int fd = 0; fd <= 2; ++fd) {
        if (std::find(setup.closed.begin(), setup.closed.end(), fd) == setup.closed.end())
            process.files[fd] = paths[fd];
        else
            process.closed[fd] = true;
    }
    Outcome outcome;
    outcome.code = lightning::test::windows::RunAndWait(lightning::test::windows::CliProgram(), arguments, process);
    // An appended file may hold text from before this run, so it is left for the test to read
    // itself.
    outcome.out = setup.appendedTo.empty() ? ReadWholeFile(outPath) : std::string();
    outcome.err = ReadWholeFile(errPath);
    return outcome;
}

#else

Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                   const std::vector<std::pair<std::string, std::string>>& environment, const ProgramSetup& setup)
{
    TemporaryFolder folder;
    const std::string inPath = folder.file("stdin"), outPath = folder.file("stdout"), errPath = folder.file("stderr");
    WriteWholeFile(inPath, input);

    std::vector<std::string> argumentTexts{LIGHTNING_CLI_PROGRAM};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    // argv takes pointers into argumentTexts, so that vector must be complete first: a later
    // push_back could move the strings and leave the pointers dangling. The null pointer at the
    // end marks where the list stops. envp below follows the same order.
    std::vector<char*> argv;
    for (std::string& text : argumentTexts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    std::vector<std::string> environmentTexts;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // The "=" makes the whole name match: an override of LANG drops "LANG=C" but keeps
        // "LANGUAGE=en". Dropping the inherited entry matters because the child would otherwise
        // get the name twice, and which one it sees would be up to its lookup.
        const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const auto& pair) {
            return text.starts_with(pair.first + "=");
        });
        if (!replaced)
            environmentTexts.emplace_back(text);
    }
    for (const auto& [name, value] : environment)
        environmentTexts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : environmentTexts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string paths[] = {setup.inputFile.empty() ? inPath : setup.inputFile,
                                 setup.appendedTo.empty() ? outPath : setup.appendedTo, errPath};
    for (int fd = 0; fd <= 2; ++fd) {
        // The appended file is opened without O_CREAT, so it must exist beforehand, and without
        // O_TRUNC, so its old content stays. The program's own output files are created or
        // emptied.
        const int flags = fd == 0                                 ? O_RDONLY
                          : fd == 1 && !setup.appendedTo.empty() ? O_WRONLY | O_APPEND
                                                                  : O_WRONLY | O_CREAT | O_TRUNC;
        if (std::find(setup.closed.begin(), setup.closed.end(), fd) != setup.closed.end())
            posix_spawn_file_actions_addclose(&actions, fd);
        else
            posix_spawn_file_actions_addopen(&actions, fd, paths[fd].c_str(), flags, 0600);
    }
    pid_t pid = 0;
    // argv[0] is used as a path, with no search through PATH. The error number comes back as the
    // result, not in errno, hence strerror(spawned) below.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned));
    int status = 0;
    // A signal caught by the test process can interrupt the wait with EINTR while the child still
    // runs, so only other errors give up.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");

    // A program ended by signal 9 gives 137, which a plain exit with 137 would give too.
    Outcome outcome;
    // A signal shows as 128 + its number, as a shell would show it.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = setup.appendedTo.empty() ? ReadWholeFile(outPath) : std::string();
    outcome.err = ReadWholeFile(errPath);
    return outcome;
}

#endif

std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    StringSource source(text);
    CsvReader reader(source);
    CsvRecord record;
    std::vector<std::vector<std::string>> rows;
    // One record is reused for every row, so its values are copied into strings of the row's own
    // before the next read.
    while (reader.next(record))
        rows.emplace_back(record.values().begin(), record.values().end());
    return rows;
}

// Searches in order and gives the first member of that name. On a value that is no object,
// object() throws std::bad_variant_access instead of std::out_of_range. The reference points into
// the object's shared storage, so some Json holding that object must outlive it.
const Json& Json::operator[](const std::string& name) const
{
    for (const auto& [key, member] : object())
        if (key == name)
            return member;
    throw std::out_of_range("no JSON member \"" + name + "\"");
}

namespace {

// Copies the parsed tree depth first, calling itself for each element and member. Arrays and
// objects go behind a shared_ptr, so copying a Json shares its children rather than duplicating
// them.
Json FromParsed(const nlohmann::ordered_json& parsed)
{
    switch (parsed.type()) {
    case nlohmann::json::value_t::null:
        return Json{nullptr};
    case nlohmann::json::value_t::boolean:
        return Json{parsed.get<bool>()};
    case nlohmann::json::value_t::string:
        return Json{parsed.get<std::string>()};
    case nlohmann::json::value_t::array: {
        auto array = std::make_shared<Json::Array>();
        for (const nlohmann::ordered_json& element : parsed)
            array->push_back(FromParsed(element));
        return Json{array};
    }
    case nlohmann::json::value_t::object: {
        // Members in the order the text has them, which the tests compare.
        auto object = std::make_shared<Json::Object>();
        for (const auto& [key, member] : parsed.items())
            object->emplace_back(key, FromParsed(member));
        return Json{object};
    }
    // The parser keeps signed, unsigned and floating numbers apart; all of them become double
    // here. Whole numbers beyond 2^53 can lose their last digits: 9007199254740993 reads as
    // 9007199254740992.
    default:
        return Json{parsed.get<double>()};
    }
}

} // namespace

Json ParseJson(const std::string& text)
{
    // Strict RFC 8259 with UTF-8 checked, by a parser that the writer's
    // authors did not write; ordered_json keeps the members' order.
    try {
        return FromParsed(nlohmann::ordered_json::parse(text));
    } catch (const nlohmann::json::exception& error) {
        // Rethrown as a standard exception, so that callers need not know the library; what()
        // keeps its description of the error.
        throw std::runtime_error(std::string("bad JSON: ") + error.what());
    }
}

} // namespace lightning::cli::test
