/*
 * Turns the options into a plan of ranged texts, fixed inputs and free lists, then counts through
 * all their combinations like an odometer and writes one CSV row for each. Ranges are held as
 * scaled integers, so stepping through them adds no rounding error. The row total is checked
 * before the header goes out. A small sweep runs straight through one buffered sink; a larger one
 * is cut into pieces that threads compute from the same constant plan, each finding its starting
 * row by division, and their texts are joined in row order.
 */
#include "cli/Sweep.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "calculator/Commands.h"
#include "calculator/ComputeSteps.h"
#include "cli/Csv.h"
#include "calculator/OutputFields.h"
#include "cli/OrderedWork.h"
#include "cli/Quoted.h"
#include "calculator/ShortestText.h"
#include "model/FactorTables.h"

namespace lightning::cli {

namespace {

// Keeps the two figures a sweep row shows beside the window's texts: the
// factor product and the risk, as the run holds them.
class ProductAndRisk final : public ComputeRisksObserver {
public:
    // The end of a step is reported without its name, so the step that began last is kept to tell
    // stepEnded whose result it receives.
    void stepBegun(ComputeStep step, std::span<const StepValue>) override { step_ = step; }
    void stepEnded(StepValue result) override
    {
        if (step_ == ComputeStep::FactorProduct)
            product = static_cast<double>(result.value);
        else if (step_ == ComputeStep::Risk)
            risk = static_cast<double>(result.value);
    }

    // Both stay empty when a run fails before reaching the step, and the row then leaves that
    // column blank.
    std::optional<double> product;
    std::optional<double> risk;

private:
    ComputeStep step_{};
};

// Digits with at most this many in all: values and their differences stay
// far inside 64 bits.
constexpr int MaxDigits = 17;

// A decimal number still as digits, split at the mark. The sign stands apart because a whole part
// of "0" could not carry the minus of "-0.5".
struct Fixed {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

// Splits at the first mark; a second one lands in the fraction and fails the digit test. One side
// may be empty, so with "." as the mark ".5" and "5." are read, while "", "-" and "." give
// nullopt. An empty mark allows whole numbers only.
std::optional<Fixed> ReadFixed(std::string_view text, const std::string& mark)
{
    Fixed fixed;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        fixed.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string_view whole = text, fraction;
    if (!mark.empty()) {
        if (const std::size_t at = text.find(mark); at != std::string_view::npos) {
            whole = text.substr(0, at);
            fraction = text.substr(at + mark.size());
        }
    }
    const auto digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0)
        return std::nullopt;
    fixed.whole = std::string(whole);
    fixed.fraction = std::string(fraction);
    return fixed;
}

// The number times 10^decimals: "1.5" at 2 decimals gives 150, the missing digit counting as 0.
// `decimals` must be no less than the length of the fraction, or digits are dropped, and the
// caller must have checked MaxDigits, as nothing here watches for overflow.
std::int64_t Scaled(const Fixed& fixed, int decimals)
{
    std::int64_t value = 0;
    for (const char c : fixed.whole)
        value = value * 10 + (c - '0');
    for (int i = 0; i < decimals; ++i)
        value = value * 10 + (i < static_cast<int>(fixed.fraction.size()) ? fixed.fraction[static_cast<std::size_t>(i)] - '0' : 0);
    return fixed.negative ? -value : value;
}

// Leading zeros add nothing to the scaled value, so they don't count against MaxDigits: "007" has
// 1 digit, "000" has none.
std::size_t SignificantWhole(const std::string& whole)
{
    const std::size_t first = whole.find_first_not_of('0');
    return first == std::string::npos ? 0 : whole.size() - first;
}

// The rows of a sweep: the product of `limits`, refused above `maxRows`.
long long SweepRowCount(const std::vector<std::int64_t>& limits, long long maxRows)
{
    // Once `over` is set, the short circuit stops the integer product, while `size` goes on to the
    // full figure for the message.
    long long total = 1;
    bool over = false;
    long double size = 1; // for the message when the product has no exact type
    for (const std::int64_t limit : limits) {
        size *= static_cast<long double>(limit);
        over = over || __builtin_mul_overflow(total, limit, &total) || total > maxRows;
    }
    if (!over)
        return total;
    char about[32];
    std::snprintf(about, sizeof about, "%.3Lg", size);
    const std::string rows = size < 9e18L ? std::to_string(static_cast<long long>(size)) : "about " + std::string(about);
    throw UsageError("sweep: the ranges and lists make " + rows + " rows, more than the limit of " +
                     std::to_string(maxRows) + " (narrow a range, fix a list, or raise the limit with --max-rows)");
}

} // namespace

std::optional<Range> Range::Parse(std::string_view option, std::string_view text, const std::string& mark)
{
    if (text.find(':') == std::string_view::npos)
        return std::nullopt;
    const auto fail = [&](const std::string& why) {
        return UsageError("--" + std::string(option) + ": " + Quoted(text) + " " + why);
    };
    // With this mark a colon could be either a separator or a decimal point. Texts without a colon
    // have already returned, so they still reach the ordinary input path.
    if (mark == ":")
        throw fail("cannot be a range while the decimal mark is \":\"");
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first + 1);
    // Exactly two colons are accepted: "1:2" and "1:2:3:4" both fail here.
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
        throw fail("is no range FROM:TO:STEP");
    const std::string_view parts[] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                      text.substr(second + 1)};
    std::array<Fixed, 3> fixed;
    int decimals = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<Fixed> read = ReadFixed(parts[i], mark);
        if (!read)
            throw fail("is no range FROM:TO:STEP of plain numbers (" + Quoted(parts[i]) + ")");
        fixed[i] = *read;
        decimals = std::max(decimals, static_cast<int>(read->fraction.size()));
    }
    // A second pass, because `decimals` is final only after all three parts are read. A STEP of
    // 0.25 adds two digits to FROM and TO as well, so a 16-digit TO is refused beside it.
    for (const Fixed& f : fixed)
        if (static_cast<int>(SignificantWhole(f.whole)) + decimals > MaxDigits)
            throw fail("has more than " + std::to_string(MaxDigits) + " digits in a value");

    Range range;
    range.decimals_ = decimals;
    range.mark_ = mark;
    range.from_ = Scaled(fixed[0], decimals);
    const std::int64_t to = Scaled(fixed[1], decimals);
    range.step_ = Scaled(fixed[2], decimals);
    // Must come before the division below, which a STEP of 0 would break.
    if (range.step_ <= 0)
        throw fail("needs a STEP above 0");
    if (to < range.from_)
        throw fail("needs TO at or above FROM");
    // Neither operand is negative, so the division rounds down and a TO between two steps is not
    // reached: 0:10:3 gives 10 / 3 + 1 = 4 values. 1:2:0.25 is held as 100, 200 and 25 and gives
    // 5. FROM equal to TO gives 1.
    const std::int64_t count = (to - range.from_) / range.step_ + 1;
    range.count_ = count;
    return range;
}

// Expects `i` from 0 to count() - 1 and does not check it.
std::string Range::text(std::int64_t i) const
{
    const std::int64_t value = from_ + i * step_;
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Pads so that at least one digit stands before the mark: 5 at 2 decimals becomes "005" and is
    // written 0.05.
    if (digits.size() <= static_cast<std::size_t>(decimals_))
        digits.insert(0, static_cast<std::size_t>(decimals_) + 1 - digits.size(), '0');
    std::string written = value < 0 ? "-" : "";
    written += digits.substr(0, digits.size() - static_cast<std::size_t>(decimals_));
    if (decimals_ > 0) {
        written += mark_;
        written += digits.substr(digits.size() - static_cast<std::size_t>(decimals_));
    }
    return written;
}

namespace {

// What a sweep runs: the window with the fixed inputs, the ranged inputs,
// and the odometer's limits (the ranges, then the five lists).
struct SweepPlan {
    CalculatorRecord base;
    // The fields are borrowed from InputFields(). The order here sets both the leading columns and
    // the first digits of the odometer.
    std::vector<std::pair<const InputField*, Range>> ranges;
    // Indexed by ListSlot. A fixed list keeps its selection from `base` and gets a limit of 1, so
    // its digit stays in place but never turns.
    std::array<bool, 5> fixedList{};
    std::vector<std::int64_t> limits;
    RegionalMarks marks;
};

// Writes the rows from `first` on, `count` of them, to `sink`; returns how
// many failed. `rowDone(rows)` follows each row with the rows written so far.
template <class RowDone>
long long SweepRows(const SweepPlan& plan, long long first, long long count, BufferedSink& sink, RowDone&& rowDone)
{
    // The odometer at row `first`: the last digit turns fastest.
    std::vector<std::int64_t> place(plan.limits.size(), 0);
    // Splits the row number by the limits, from the last digit up. With limits 3 and 4, row 10
    // gives 10 % 4 = 2, then 10 / 4 = 2 and 2 % 3 = 2, so the places are 2 and 2.
    for (long long rest = first, digit = static_cast<long long>(place.size()) - 1; digit >= 0; --digit) {
        place[static_cast<std::size_t>(digit)] = rest % plan.limits[static_cast<std::size_t>(digit)];
        rest /= plan.limits[static_cast<std::size_t>(digit)];
    }
    const auto& ranges = plan.ranges;
    long long failed = 0;
    CalculatorRecord window = plan.base;
    CalculatorRecord ran = plan.base;
    std::string line;
    for (long long row = 0; row < count; ++row) {
        window = plan.base;
        for (std::size_t r = 0; r < ranges.size(); ++r)
            window[ranges[r].first->text] = ranges[r].second.text(place[r]);
        for (const ListField list : ListFields)
            if (!plan.fixedList[ListSlot(list)])
                window.selectItem(list, static_cast<int>(place[ranges.size() + ListSlot(list)]));

        // The row shows its inputs as given, so the run gets its own copy.
        ran = window;
        // New for each row, so that a failed run can't show the figures of the row before.
        ProductAndRisk figures;
        // An error doesn't end the sweep: the row is still written, with the figures reached so
        // far and the message in the last column.
        const std::optional<std::string> error = TryComputeRisks(ran, plan.marks, &figures);
        if (error)
            ++failed;

        line.clear();
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            AppendCsvField(line, window[ranges[r].first->text]);
            line += ',';
        }
        for (const ListField list : ListFields) {
            AppendCsvField(line, window.shownListText(list));
            line += ',';
        }
        if (figures.product)
            AppendCsvField(line, ShortestText(*figures.product, plan.marks));
        line += ',';
        if (figures.risk)
            AppendCsvField(line, ShortestText(*figures.risk, plan.marks));
        line += ',';
        AppendCsvField(line, ran[TextField::Risk]);
        line += ',';
        line += ColourName(ran.riskColour);
        line += ',';
        line += VerdictName(ran);
        line += ',';
        if (error)
            AppendCsvField(line, *error);
        line += '\n';
        sink.write(line);
        rowDone(row + 1);

        // Adds one to the odometer: a digit that reaches its limit returns to 0 and carries to the
        // one on its left.
        for (std::size_t digit = place.size(); digit > 0;) {
            --digit;
            if (++place[digit] < plan.limits[digit])
                break;
            place[digit] = 0;
        }
    }
    return failed;
}

// Rows a thread computes at a time: a millisecond or two of work, and the
// progress moves as often as one thread moves it.
constexpr long long SweepPieceRows = 1024;

// The producer sets `first` and `count`, a worker fills `out` and `failed`, and `written` reads
// the result.
struct SweepPiece {
    long long first = 0;
    long long count = 0;
    std::string out;
    long long failed = 0;
};

} // namespace

SweepCounts RunSweep(const Options& options, const RegionalMarks& marks, ByteSink& out,
                     const std::function<void(long long rows, long long total)>& progress)
{
    // The last value given for each input counts, range or not.
    std::map<const InputField*, std::string> given;
    for (const InputValue& input : options.inputs)
        given[input.field] = input.value;

    SweepPlan plan{DefaultInputs(ReadFromFile(options), marks), {}, {}, {}, marks};
    for (const InputField& field : InputFields()) {
        const auto found = given.find(&field);
        if (found == given.end())
            continue;
        if (field.kind == InputKind::Text) {
            // A text without a colon gives nullopt and falls through to ApplyInput as a fixed
            // value; a malformed range throws from here.
            if (std::optional<Range> range = Range::Parse(field.name, found->second, marks.decimal)) {
                plan.ranges.emplace_back(&field, *range);
                continue;
            }
        }
        ApplyInput(plan.base, field, found->second);
        if (field.kind == InputKind::List)
            plan.fixedList[ListSlot(field.list)] = true;
    }

    // An odometer over the ranges, then the free lists.
    for (const auto& [field, range] : plan.ranges)
        plan.limits.push_back(range.count());
    for (std::size_t list = 0; list < 5; ++list)
        plan.limits.push_back(plan.fixedList[list] ? 1 : FactorTables()[list]->size());
    // Stands ahead of the sink and the header, so a refused sweep leaves the output empty.
    const long long total = SweepRowCount(plan.limits, options.maxRows);

    BufferedSink sink(out);
    std::vector<std::string_view> header;
    for (const auto& [field, range] : plan.ranges)
        header.push_back(field->name);
    // The rows write their lists in ListFields order, so InputFields must hold the lists in that
    // same order for the headings to match.
    for (const InputField& field : InputFields())
        if (field.kind == InputKind::List)
            header.push_back(field.name);
    for (const std::string_view name : {"P", "R", "Risk", "Risk colour", "verdict", "error"})
        header.push_back(name);
    std::string line;
    AppendCsvRecord(line, header);
    sink.write(line);

    SweepCounts counts;
    const int jobs = JobCount(options);
    if (jobs <= 1 || total <= SweepPieceRows) {
        counts.failed = SweepRows(plan, 0, total, sink, [&](long long rows) {
            // Reports once every 1024 rows.
            if (progress && (rows & 0x3FF) == 0)
                progress(rows, total);
        });
        counts.rows = total;
    } else {
        // Pieces of rows on `jobs` threads, written in the order of the rows.
        sink.flush();
        const auto written = [&](SweepPiece& piece) {
            out.write(piece.out);
            counts.rows += piece.count;
            counts.failed += piece.failed;
            if (progress)
                progress(counts.rows, total);
        };
        // The workers share `plan` by reference and only read it. It is declared before `work` and
        // so outlives it.
        OrderedWork<SweepPiece> work(jobs, 2 * static_cast<std::size_t>(jobs) + 2,
                                     [&plan]() -> OrderedWork<SweepPiece>::Worker {
            return [&plan](SweepPiece& piece) {
                StringSink target;
                BufferedSink pieceSink(target);
                piece.failed = SweepRows(plan, piece.first, piece.count, pieceSink, [](long long) {});
                // Without this, rows still in the buffer would be missing from the text moved out
                // next.
                pieceSink.flush();
                piece.out = std::move(target.text);
            };
        });
        for (long long first = 0; first < total; first += SweepPieceRows) {
            auto piece = std::make_unique<SweepPiece>();
            piece->first = first;
            // The last piece takes what remains: 2,520 rows make pieces of 1024, 1024 and 472.
            piece->count = std::min(SweepPieceRows, total - first);
            work.add(std::move(piece), written);
        }
        work.finish(written);
    }
    sink.flush();
    if (progress)
        progress(counts.rows, total);
    return counts;
}

} // namespace lightning::cli
