// Writes the bash completion of lightning-risk-cli to the file named, from
// the program's own tables: its commands and their options, the inputs, and
// each list's items by index and by text. Run at build time, so that the
// completion never lists an option or an item the program does not have.

#include <cstdio>
#include <string>
#include <string_view>

#include "calculator/InputFields.h"
#include "cli/Options.h"
#include "model/FactorTables.h"

namespace {

using namespace lightning;

// A word in single quotes, as bash reads it back unchanged.
std::string Quoted(std::string_view word)
{
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

// "--output|-o": an option as a pattern of bash's case, by either name.
std::string Pattern(const cli::OptionSpec& option)
{
    std::string pattern = "--";
    pattern += option.name;
    if (option.shortName != 0)
        pattern.append("|-").append(1, option.shortName);
    return pattern;
}

// What the completion offers for an option's value: files, the values its
// argument lists ("html|md|svg"), or nothing (a mark, a count).
enum class ValueKind { None, File, Choice, Other };

ValueKind KindOf(const cli::OptionSpec& option)
{
    if (option.argument.empty())
        return ValueKind::None;
    if (option.argument == "FILE")
        return ValueKind::File;
    return cli::ArgumentChoices(option).empty() ? ValueKind::Other : ValueKind::Choice;
}

// The options whose value is of one kind, as a case's alternatives.
std::string Patterns(ValueKind kind)
{
    std::string patterns;
    for (const cli::OptionSpec& option : cli::OptionTable()) {
        if (KindOf(option) != kind)
            continue;
        if (!patterns.empty())
            patterns += '|';
        patterns += Pattern(option);
    }
    return patterns;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::string script = R"sh(# bash completion for lightning-risk-cli: commands, options, list items
# by index and by text, files. Made at build time from the program's tables.

_lightning_risk_cli_items()
{
    case $1 in
)sh";
    std::string listOptions, textOptions;
    for (const InputField& field : InputFields()) {
        // Appended piece by piece: GCC 12 at -O2 warns falsely (-Wrestrict)
        // on a literal + string.
        std::string& options = field.kind == InputKind::Text ? textOptions : listOptions;
        if (field.kind == InputKind::Flag)
            continue;
        if (!options.empty())
            options += '|';
        options.append("--").append(field.name);
        if (field.kind != InputKind::List)
            continue;
        const FactorTable& table = *FactorTables()[ListSlot(field.list)];
        script.append("        ").append(field.name).append(") printf '%s\\n'");
        for (int i = 0; i < table.size(); ++i)
            script.append(" ").append(std::to_string(i));
        for (const FactorItem& item : table.items)
            script.append(" ").append(Quoted(item.text));
        script += " ;;\n";
    }
    script += R"sh(    esac
}

_lightning_risk_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} item
    local IFS=$'\n'
    COMPREPLY=()
    if (( COMP_CWORD == 1 )); then
        COMPREPLY=($(compgen -W $')sh";
    for (const cli::CommandSpec& command : cli::CommandTable())
        script.append(command.name).append("\\n");
    std::string alone;
    for (const cli::OptionSpec& option : cli::OptionTable())
        if (option.alone)
            alone.append(alone.empty() ? "" : "\\n").append("--").append(option.name);
    script += alone + R"sh(' -- "$cur"))
        return
    fi
    case $prev in
        )sh" + Patterns(ValueKind::File) + R"sh()
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
)sh";
    for (const cli::OptionSpec& option : cli::OptionTable()) {
        if (KindOf(option) != ValueKind::Choice)
            continue;
        std::string words;
        for (const std::string_view choice : cli::ArgumentChoices(option))
            words.append(words.empty() ? "" : "\\n").append(choice);
        script.append("        ").append(Pattern(option)).append(")\n");
        script.append("            COMPREPLY=($(compgen -W $'").append(words).append("' -- \"$cur\"))\n");
        script += "            return ;;\n";
    }
    script += R"sh(        )sh" + listOptions + R"sh()
            while read -r item; do
                [[ $item == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$item")")
            done < <(_lightning_risk_cli_items "${prev#--}")
            return ;;
        )sh" + textOptions + "|" + Patterns(ValueKind::Other) + R"sh()
            return ;;
    esac
    if [[ $cur == -* ]]; then
        case ${COMP_WORDS[1]} in
)sh";
    for (const cli::CommandSpec& command : cli::CommandTable()) {
        // The long names, then the short names of the options that take a
        // value (-o), which save typing before one; -h is not offered.
        std::string words, shortNames;
        for (const InputField& field : InputFields())
            words.append("--").append(field.name).append("\n");
        for (const cli::OptionSpec& option : cli::OptionTable()) {
            if ((option.commands & cli::In(command.command)) == 0)
                continue;
            words.append("--").append(option.name).append("\n");
            if (option.shortName != 0 && !option.argument.empty())
                shortNames.append(shortNames.empty() ? "" : "\n").append("-").append(1, option.shortName);
        }
        words += shortNames;
        script.append("            ").append(command.name).append(") COMPREPLY=($(compgen -W ");
        script.append(Quoted(words)).append(" -- \"$cur\")) ;;\n");
    }
    script += R"sh(        esac
        return
    fi
    if [[ ${COMP_WORDS[1]} == batch ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -F _lightning_risk_cli lightning-risk-cli
)sh";
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(script.data(), 1, script.size(), out) != script.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
