#pragma once

// Locales of a test's own, for numeric marks that no installed locale has
// (a digit as the decimal mark, the same mark twice): each is made with
// localedef from a one-category source into a fresh folder, which the
// environment variable LOCPATH then names. POSIX only: localedef, LOCPATH
// and mkdtemp have no Windows counterpart.

#ifndef _WIN32

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace lightning::test {

class MadeLocales {
public:
    MadeLocales()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lightning-locales.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder for test locales");
        folder_ = pattern;
    }
    ~MadeLocales()
    {
        const int status = std::system(("rm -rf '" + folder_ + "'").c_str());
        (void)status;
    }
    MadeLocales(const MadeLocales&) = delete;
    MadeLocales& operator=(const MadeLocales&) = delete;

    // Makes the locale `name` ("xx_DIGIT.UTF-8") whose decimal mark and
    // group mark are the given code points; 0 for the group means none.
    void make(const std::string& name, char32_t decimal, char32_t group)
    {
        const std::string source = folder_ + "/" + name + ".source";
        std::ofstream(source) << "LC_NUMERIC\ndecimal_point \"" << Symbol(decimal) << "\"\nthousands_sep \""
                              << (group == 0 ? std::string() : Symbol(group)) << "\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        // -c: the other categories are missing on purpose; localedef warns
        // and still writes the locale.
        const std::string command =
            "localedef -c -i '" + source + "' -f UTF-8 '" + folder_ + "/" + name + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        (void)status; // 1 for the warnings; whether the locale is there says more
        if (::access((folder_ + "/" + name + "/LC_NUMERIC").c_str(), R_OK) != 0)
            throw std::runtime_error("localedef could not make " + name + " (is the locales package installed?)");
    }

    const std::string& folder() const { return folder_; }

private:
    static std::string Symbol(char32_t c)
    {
        char text[16];
        std::snprintf(text, sizeof text, "<U%04X>", static_cast<unsigned>(c));
        return text;
    }

    std::string folder_;
};

} // namespace lightning::test

#endif
