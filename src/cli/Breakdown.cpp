/*
 * Replays the risk computation on one set of inputs and records each formula in symbols, in
 * numbers and with its result. The lightning density comes first, then the areas, the yearly
 * strikes, the factor product, the risk and the reciprocals, each value feeding the later ones.
 * Every computation passes through one helper that appends to a shared result and hands the value
 * on. The first Exception ends the run, and what was recorded up to then is still returned.
 */
#include "cli/Breakdown.h"

#include <array>
#include <type_traits>
#include <utility>

#include "calculator/Commands.h"
#include "calculator/ErrorDialogText.h"
#include "cli/ShortestText.h"
#include "model/Errors.h"
#include "model/FactorTables.h"
#include "model/FloatingPoint.h"
#include "model/RiskModel.h"
#include "numtext/ReadDecimalText.h"

namespace lightning::cli {

namespace {

constexpr std::string_view Dot = " \u00B7 ";

// Good for one run, since run() moves the result out. The inputs and marks are held by reference
// and must outlive the object; the texts are copied because blank ones are filled in on the way.
class Explainer {
public:
    Explainer(const CalculatorRecord& inputs, const RegionalMarks& marks) : texts_(inputs.texts), inputs_(inputs), marks_(marks)
    {
    }

    Breakdown run()
    {
        try {
            steps();
        } catch (const Exception& error) {
            breakdown_.error = ErrorDialogText(error.message());
        }
        return std::move(breakdown_);
    }

private:
    // The order of reads, computations and their errors is the command's.
    void steps()
    {
        const double density = lightningDensity();
        breakdown_.density = density;

        // Blank dimensions are read as zero, and only these three: a blank density or measurement
        // text goes to the reader as it is. The filling happens in the copy, so the caller's
        // record keeps its blanks.
        const std::string zero = ZeroText(marks_);
        for (const TextField field : {TextField::Length, TextField::Height, TextField::Width})
            if (text(field).empty())
                text(field) = zero;
        const double length = StoreDouble(read(TextField::Length));
        const double height = StoreDouble(read(TextField::Height));
        const double width = StoreDouble(read(TextField::Width));
        const bool abstractValues = inputs_.experimentalValues == 1;

        const std::string l = operand(length), w = operand(width), h = operand(height);
        std::string formula = cat("L", Dot, "W + 2", Dot, "L", Dot, "H + 2", Dot, "W", Dot, "H");
        std::string values = cat(l, Dot, w, " + 2", Dot, l, Dot, h, " + 2", Dot, w, Dot, h);
        // For L 10, W 5 and H 2 this reads "10 · 5 + 2 · 10 · 2 + 2 · 5 · 2", and with abstract
        // values "π · 2^2 + " goes in front. These texts are put together apart from the model
        // function called below, so a change to either formula has to be made in both places.
        if (abstractValues) {
            formula = cat("\u03C0", Dot, "H^2 + ", formula);
            values = cat("\u03C0", Dot, h, "^2 + ", values);
        }
        const double ae = step("Ae", formula, values, [&] { return ExposureArea(length, width, height, abstractValues); });
        breakdown_.ae = ae;
        const double ac = step("Ac", "Ae / 1000000", cat(operand(ae), " / 1000000"), [&] { return CaptureArea(ae); });
        breakdown_.ac = ac;
        const double n = step("N", cat("Ac", Dot, "Ng"), cat(operand(ac), Dot, operand(density)),
                              [&] { return YearlyStrikes(ac, density); });
        breakdown_.n = n;

        const double product = factorProduct();
        breakdown_.product = product;
        const double risk = step("R", cat("P", Dot, "N"), cat(operand(product), Dot, operand(n)),
                                 [&] { return WeightedRisk(product, n); });
        breakdown_.risk = risk;

        breakdown_.inverseRisk = step("1 / R", "1 / R", "1 / " + operand(risk), [&] { return InverseRisk(risk); });
        breakdown_.scaledInverseStrikes = step("(1 / N)" + cat(Dot, "10000"), cat("(1 / N)", Dot, "10000"),
                                               cat("(1 / ", operand(n), ")", Dot, "10000"),
                                               [&] { return ScaledInverseStrikes(n); });
        breakdown_.inverseStrikes = step("1 / N", "1 / N", "1 / " + operand(n), [&] { return InverseStrikes(n); });
    }

    // Chooses one of three sources: the measurements when they are switched on, else a typed
    // density above zero, else the thunder days. A typed zero or negative density therefore falls
    // through to the thunder days.
    double lightningDensity()
    {
        if (inputs_.measurements) {
            const Number strikes = read(TextField::ThundersPerYear);
            const Number area = read(TextField::AreaSize);
            return step("Ng", "Thunders/Year / Size of your area", cat(operand(strikes), " / ", operand(area)),
                        [&] { return DensityFromMeasurements(strikes, area); });
        }
        const Number typed = read(TextField::Density);
        if (typed > 0) {
            const double density =
                step("Ng", "Lightning Density", operand(typed), [&] { return StoreDouble(typed); });
            // The inverse of the thunder-day formula below, as 1.25 times 0.8 is 1: a density of
            // 1.28 gives (1.28 / 0.04)^0.8 = 32^0.8 = 16 days, and 0.04 · 16^1.25 is 1.28 again.
            // Only this path fills in thunderDays.
            breakdown_.thunderDays = step("Td", "(Ng / 0.04)^0.8", cat("(", operand(density), " / ", constant(0.04L), ")^", constant(0.8L)),
                                          [&] { return ThunderDaysFromDensity(density); });
            return density;
        }
        const Number thunderDays = read(TextField::ThunderDays);
        return step("Ng", cat(constant(0.04L), Dot, "Td^", constant(1.25L)),
                    cat(constant(0.04L), Dot, operand(thunderDays), "^", constant(1.25L)),
                    [&] { return DensityFromThunderDays(thunderDays); });
    }

    double factorProduct()
    {
        const auto& tables = FactorTables();
        std::array<double, 5> factors{};
        for (std::size_t list = 0; list < 5; ++list) {
            const FactorTable& table = *tables[list];
            const int index = inputs_.lists[list];
            // Checked before the lookup, and outside step(), so a list without a valid item leaves
            // no "P" entry and shows only as the error of the whole breakdown.
            if (!table.contains(index))
                throw Exception("The text \"" + inputs_.listText(static_cast<int>(list)) + "\" is no item of the list \"" +
                                std::string(table.hint) + "\"");
            factors[list] = LookupFactor(table, index);
        }
        std::string values;
        for (std::size_t list = 0; list < 5; ++list)
            values += (list == 0 ? "" : std::string(Dot)) + operand(factors[list]);
        return step("P", cat("A", Dot, "B", Dot, "C", Dot, "D", Dot, "E"), values, [&] {
            return FactorProduct(factors[0], factors[1], factors[2], factors[3], factors[4]);
        });
    }

    // Runs one formula and records it with its result, or with its error,
    // which then ends the run.
    template <typename Compute>
    std::invoke_result_t<Compute> step(std::string figure, std::string formula, std::string values, Compute compute)
    {
        BreakdownStep entry{std::move(figure), std::move(formula), std::move(values), {}, {}};
        try {
            // The result keeps the type that compute returns, so the ShortestText overload for
            // that type writes its digits.
            const auto result = compute();
            entry.result = ShortestText(result, marks_);
            breakdown_.steps.push_back(std::move(entry));
            return result;
        } catch (const Exception& error) {
            entry.error = ErrorDialogText(error.message());
            breakdown_.steps.push_back(std::move(entry));
            // Thrown on so that run() stops and stores the same text as the breakdown's error; the
            // entry pushed above keeps the failed formula visible as the last step.
            throw;
        }
    }

    std::string& text(TextField field) { return texts_[static_cast<std::size_t>(field)]; }
    Number read(TextField field) { return ReadDecimalText(text(field), marks_.decimal); }

    // A value as an operand: in brackets when negative, so that "(-1)^1.25"
    // does not read as -(1^1.25).
    template <typename Float>
    std::string operand(Float x) const
    {
        std::string written = ShortestText(x, marks_);
        return written.front() == '-' ? "(" + written + ")" : written;
    }
    // Constants go through ShortestText too, so they carry the same decimal mark as the values
    // beside them: "0,04" where the mark is a comma.
    std::string constant(Number x) const { return ShortestText(x, marks_); }

    // Joins strings, literals and string views such as Dot in the order given. Numbers have to be
    // turned into text by operand() or constant() first.
    template <typename... Parts>
    static std::string cat(const Parts&... parts)
    {
        std::string joined;
        (joined.append(parts), ...);
        return joined;
    }

    std::array<std::string, CalculatorRecord::TextFieldCount> texts_;
    const CalculatorRecord& inputs_;
    const RegionalMarks& marks_;
    Breakdown breakdown_;
};

} // namespace

Breakdown ExplainComputeRisks(const CalculatorRecord& inputs, const RegionalMarks& marks)
{
    return Explainer(inputs, marks).run();
}

} // namespace lightning::cli
