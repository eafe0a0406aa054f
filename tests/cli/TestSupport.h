#pragma once

// What the command line's tests share: running the command line in this
// process or as its own program, and reading back its JSON and CSV.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "TestFiles.h"
#include "WorkedBuilding.h"

namespace lightning::cli::test {

using lightning::test::ReadWholeFile;
using lightning::test::TemporaryFolder;
using lightning::test::WorkedOptions;
using lightning::test::WriteWholeFile;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// RunCli in this process, with `input` as standard input.
Outcome RunInProcess(const std::vector<std::string>& arguments, const std::string& input = {});
// The same with standard error taken for a terminal, where progress shows.
Outcome RunInProcessOnTerminal(const std::vector<std::string>& arguments, const std::string& input = {});

// How the program is started, beyond its arguments and input.
struct ProgramSetup {
    std::vector<int> closed; // standard descriptors left closed (0, 1, 2)
    std::string inputFile;   // read as standard input instead of the input text
    std::string appendedTo;  // standard output appended to this file (">>"); the outcome's out is then empty
};

// The built lightning-risk-cli as a program of its own, with `input` as its
// standard input and `environment` added to (or replacing in) this one's.
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& input = {},
                   const std::vector<std::pair<std::string, std::string>>& environment = {},
                   const ProgramSetup& setup = {});

// Every record of a CSV text, read with the command line's own reader.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text);

// A JSON value, as far as the tests need one.
struct Json {
    using Object = std::vector<std::pair<std::string, Json>>;
    using Array = std::vector<Json>;
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> value;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const std::string& string() const { return std::get<std::string>(value); }
    bool boolean() const { return std::get<bool>(value); }
    double number() const { return std::get<double>(value); }
    const Array& array() const { return *std::get<std::shared_ptr<Array>>(value); }
    const Object& object() const { return *std::get<std::shared_ptr<Object>>(value); }
    // The member `name`; throws std::out_of_range when there is none.
    const Json& operator[](const std::string& name) const;
};

// Parses a whole JSON text strictly; throws std::runtime_error on anything
// that is not one valid JSON value.
Json ParseJson(const std::string& text);

} // namespace lightning::cli::test
