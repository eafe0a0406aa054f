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


} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    using cli::Command;
    constexpr Command Commands[] = {Command::Compute, Command::Batch, Command::Sweep, Command::Report};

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
        const FactorTable& table = *FactorTables()[static_cast<std::size_t>(field.list)];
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
        COMPREPLY=($(compgen -W $'compute\nbatch\nsweep\nreport\n--help\n--version' -- "$cur"))
        return
    fi
    case $prev in
        --from|--save|--output|-o)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W $'html\nmd\nsvg' -- "$cur"))
            return ;;
        --picture)
            COMPREPLY=($(compgen -W $'activity\nchoices' -- "$cur"))
            return ;;
        )sh" + listOptions + R"sh()
            while read -r item; do
                [[ $item == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$item")")
            done < <(_lightning_risk_cli_items "${prev#--}")
            return ;;
        )sh" + textOptions + R"sh(|--decimal-mark|--group-mark|--max-rows)
            return ;;
    esac
    if [[ $cur == -* ]]; then
        case ${COMP_WORDS[1]} in
)sh";
    for (const Command command : Commands) {
        std::string words;
        for (const InputField& field : InputFields())
            words.append("--").append(field.name).append("\n");
        for (const std::string_view name : cli::CommandOptionNames(command))
            words.append("--").append(name).append("\n");
        words += "-o";
        script.append("            ").append(cli::CommandName(command)).append(") COMPREPLY=($(compgen -W ");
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
