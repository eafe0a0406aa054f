// Our number text against glibc on the same texts and numbers: reading
// against strtold, fixed formats against snprintf("%-*.*Lf"), pictures
// against snprintf("%'.0Lf"). Each benchmark walks its whole table once per
// iteration, so the figures of a pair compare directly.
#include <benchmark/benchmark.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <locale.h>

#include "model/Number.h"
#include "numtext/ReadDecimalText.h"
#include "numtext/WriteDecimalText.h"

namespace {

using lightning::Number;

// What the window holds: typed inputs, the written figures read back (with
// their padding blanks), and a few long or extreme texts.
const std::vector<std::string>& ReadTexts()
{
    static const std::vector<std::string> texts = {
        "30",
        "2.5",
        "0.000842525034955458",
        " 12.5 ",
        "1e300",
        "-0.0004",
        "10",
        "5",
        "0",
        "2.808",
        "300.000",
        "0.000300 ",
        "0.00084  ",
        "0.00001415",
        "1186.91",
        "27 ",
        "123456789012345678",
        "1.5e-7",
    };
    return texts;
}

lightning::RegionalMarks PointMarks()
{
    return {".", ","};
}

void BM_ReadDecimalText(benchmark::State& state)
{
    const auto& texts = ReadTexts();
    const lightning::RegionalMarks marks = PointMarks();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            Number value = lightning::ReadDecimalText(text, marks.decimal);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ReadDecimalText);

void BM_Strtold(benchmark::State& state)
{
    const auto& texts = ReadTexts();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            char* end = nullptr;
            Number value = std::strtold(text.c_str(), &end);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(end);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_Strtold);

struct FixedCase {
    const char* format; // ours
    int width;          // snprintf's, the same format
    int precision;
    Number value;
};

// The six formats with the figures the worked run writes through them,
// plus a few wider ones.
const std::vector<FixedCase>& FixedCases()
{
    static const std::vector<FixedCase> cases = {
        {"%-03.0f", 3, 0, 27.334051848582L},
        {"%-03.0f", 3, 0, 2.5L},
        {"%-05.3f", 5, 3, 2.80841678318486L},
        {"%-05.3f", 5, 3, 300.0L},
        {"%-9.6f", 9, 6, 0.0003L},
        {"%-9.5f", 9, 5, 0.000842525034955458L},
        {"%-9.8f", 9, 8, 0.0000141544L},
        {"%-6.2f", 6, 2, 1186.9084L},
        {"%-6.2f", 6, 2, 0.125L},
        {"%-05.3f", 5, 3, 1234.5678L},
        {"%-9.8f", 9, 8, 1.5e-7L},
        {"%-9.6f", 9, 6, 12345678.875L},
    };
    return cases;
}

void BM_WriteFixedText(benchmark::State& state)
{
    const auto& cases = FixedCases();
    const lightning::RegionalMarks marks = PointMarks();
    for (auto _ : state) {
        for (const FixedCase& c : cases) {
            std::string text = lightning::WriteFixedText(c.format, c.value, marks);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_WriteFixedText);

// glibc into a stack buffer: no string object, the cheapest form.
void BM_SnprintfFixed(benchmark::State& state)
{
    const auto& cases = FixedCases();
    for (auto _ : state) {
        for (const FixedCase& c : cases) {
            char buffer[64];
            const int length = std::snprintf(buffer, sizeof buffer, "%-*.*Lf", c.width, c.precision, c.value);
            benchmark::DoNotOptimize(buffer);
            benchmark::DoNotOptimize(length);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_SnprintfFixed);

// The same, made into a std::string as ours returns.
void BM_SnprintfFixedString(benchmark::State& state)
{
    const auto& cases = FixedCases();
    for (auto _ : state) {
        for (const FixedCase& c : cases) {
            char buffer[64];
            const int length = std::snprintf(buffer, sizeof buffer, "%-*.*Lf", c.width, c.precision, c.value);
            std::string text(buffer, static_cast<std::size_t>(length));
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_SnprintfFixedString);

struct PictureCase {
    const char* picture;
    Number value;
};

// 1 / R and (1 / N) * 10000 of the worked run, and some of other sizes.
const std::vector<PictureCase>& PictureCases()
{
    static const std::vector<PictureCase> cases = {
        {"##,##0", 70649.3L},
        {"##,###,##0", 11869084.1L},
        {"##,##0", 1000.0L},
        {"##,###,##0", 10000000.0L},
        {"##,##0", 0.4L},
        {"##,##0", 1234567.5L},
        {"##,###,##0", 123456789.0L},
        {"##,##0", 999.5L},
    };
    return cases;
}

void BM_WritePictureText(benchmark::State& state)
{
    const auto& cases = PictureCases();
    const lightning::RegionalMarks marks = PointMarks();
    for (auto _ : state) {
        for (const PictureCase& c : cases) {
            std::string text = lightning::WritePictureText(c.picture, c.value, marks);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_WritePictureText);

// "%'" groups by the locale's LC_NUMERIC. With en_US.UTF-8 installed the
// thread uses it, so glibc writes the same group marks as ours; otherwise it
// runs in the C locale, where glibc writes none and so does less work. The
// label says which.
void BM_SnprintfPicture(benchmark::State& state)
{
    const auto& cases = PictureCases();
    const locale_t grouping = newlocale(LC_NUMERIC_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    const locale_t previous = grouping != static_cast<locale_t>(nullptr) ? uselocale(grouping) : nullptr;
    for (auto _ : state) {
        for (const PictureCase& c : cases) {
            char buffer[64];
// glibc knows the "'" flag; ISO C++ does not, so -Wpedantic would flag it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
            const int length = std::snprintf(buffer, sizeof buffer, "%'.0Lf", c.value);
#pragma GCC diagnostic pop
            benchmark::DoNotOptimize(buffer);
            benchmark::DoNotOptimize(length);
        }
    }
    if (grouping != static_cast<locale_t>(nullptr)) {
        uselocale(previous);
        freelocale(grouping);
        state.SetLabel("en_US.UTF-8, grouped");
    } else {
        state.SetLabel("C locale, no group marks");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_SnprintfPicture);

} // namespace
