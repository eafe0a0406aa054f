#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/ByteStreams.h"
#include "cli/Cli.h"
#include "cli/Csv.h"
#include "cli/Utf8.h"

extern char** environ;

namespace lightning::cli::test {

namespace {

Outcome RunInProcess(const std::vector<std::string>& arguments, const std::string& input, bool errIsTerminal)
{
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

Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                   const std::vector<std::pair<std::string, std::string>>& environment, const ProgramSetup& setup)
{
    TemporaryFolder folder;
    const std::string inPath = folder.file("stdin"), outPath = folder.file("stdout"), errPath = folder.file("stderr");
    WriteWholeFile(inPath, input);

    std::vector<std::string> argumentTexts{LIGHTNING_CLI_PROGRAM};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    std::vector<std::string> environmentTexts;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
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
    const std::string paths[] = {setup.inputFile.empty() ? inPath : setup.inputFile, outPath, errPath};
    for (int fd = 0; fd <= 2; ++fd) {
        if (std::find(setup.closed.begin(), setup.closed.end(), fd) != setup.closed.end())
            posix_spawn_file_actions_addclose(&actions, fd);
        else
            posix_spawn_file_actions_addopen(&actions, fd, paths[fd].c_str(),
                                             fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");

    Outcome outcome;
    // A signal shows as 128 + its number, as a shell would show it.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadWholeFile(outPath);
    outcome.err = ReadWholeFile(errPath);
    return outcome;
}

TemporaryFolder::TemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lightning-cli-test.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    for (const std::string& name : names())
        ::unlink(file(name).c_str());
    ::rmdir(path_.c_str());
}

std::vector<std::string> TemporaryFolder::names() const
{
    std::vector<std::string> found;
    if (DIR* folder = ::opendir(path_.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                found.push_back(name);
        }
        ::closedir(folder);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    StringSource source(text);
    CsvReader reader(source);
    CsvRecord record;
    std::vector<std::vector<std::string>> rows;
    while (reader.next(record))
        rows.emplace_back(record.values().begin(), record.values().end());
    return rows;
}

const Json& Json::operator[](const std::string& name) const
{
    for (const auto& [key, member] : object())
        if (key == name)
            return member;
    throw std::out_of_range("no JSON member \"" + name + "\"");
}

namespace {

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    Json parseWhole()
    {
        Json value = parseValue();
        skipBlanks();
        if (at_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& why) const
    {
        throw std::runtime_error("bad JSON at byte " + std::to_string(at_) + ": " + why);
    }

    void skipBlanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    bool take(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    void expect(char c)
    {
        skipBlanks();
        if (at_ >= text_.size() || text_[at_] != c)
            fail(std::string("expected '") + c + "'");
        ++at_;
    }

    Json parseValue()
    {
        skipBlanks();
        if (at_ >= text_.size())
            fail("no value");
        const char c = text_[at_];
        if (c == '{')
            return parseObject();
        if (c == '[')
            return parseArray();
        if (c == '"')
            return Json{parseString()};
        if (take("null"))
            return Json{nullptr};
        if (take("true"))
            return Json{true};
        if (take("false"))
            return Json{false};
        return parseNumber();
    }

    Json parseObject()
    {
        auto object = std::make_shared<Json::Object>();
        expect('{');
        skipBlanks();
        if (take("}"))
            return Json{object};
        while (true) {
            skipBlanks();
            std::string key = parseString();
            expect(':');
            object->emplace_back(std::move(key), parseValue());
            skipBlanks();
            if (take("}"))
                return Json{object};
            expect(',');
        }
    }

    Json parseArray()
    {
        auto array = std::make_shared<Json::Array>();
        expect('[');
        skipBlanks();
        if (take("]"))
            return Json{array};
        while (true) {
            array->push_back(parseValue());
            skipBlanks();
            if (take("]"))
                return Json{array};
            expect(',');
        }
    }

    Json parseNumber()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && std::strchr("+-0123456789.eE", text_[at_]) != nullptr)
            ++at_;
        if (start == at_)
            fail("unexpected character");
        return Json{std::stod(std::string(text_.substr(start, at_ - start)))};
    }

    unsigned hex4()
    {
        if (at_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return value;
    }

    static void appendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string parseString()
    {
        if (at_ >= text_.size() || text_[at_] != '"')
            fail("expected a string");
        ++at_;
        std::string out;
        while (true) {
            if (at_ >= text_.size())
                fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20)
                fail("a raw control character in a string");
            if (c >= 0x80) {
                const std::size_t length = ValidUtf8Length(text_.substr(at_));
                if (length == 0)
                    fail("a string that is no UTF-8");
                out.append(text_.substr(at_, length));
                at_ += length;
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size())
                fail("a lone backslash");
            const char e = text_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!take("\\u"))
                        fail("a lone high surrogate");
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("a bad low surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail("a lone low surrogate");
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail("an unknown escape");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

Json ParseJson(const std::string& text)
{
    return JsonParser(text).parseWhole();
}

} // namespace lightning::cli::test
