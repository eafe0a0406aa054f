/*
 * Runs the Compute Risks and Reset Values commands against a CalculatorFace, which supplies the
 * texts and list choices and takes back the figures, colours and verdict. A run goes from the
 * lightning density over the exposure area to the yearly strikes, weighs these with the list
 * factors and ends with the risk, its inverses and the verdict. Each formula passes through step,
 * which lets an observer follow it, and each figure through write. The order of the steps matters:
 * a throw leaves the face as it stands, and the density one run writes is an input of the next.
 */
#include "calculator/Commands.h"

#include <exception>
#include <string>
#include <type_traits>

#include "calculator/ControlTable.h"
#include "calculator/ErrorDialogText.h"

#include "model/Errors.h"
#include "model/FactorTables.h"
#include "model/FloatingPoint.h"
#include "model/RiskModel.h"
#include "numtext/ReadDecimalText.h"
#include "numtext/WriteDecimalText.h"

namespace lightning {

namespace {

// The formats, as the control table gives them, are read once, not on
// every run.
FixedFormat FixedFormatOf(Field field) { return ParseFixedFormat(Control(field).format); }
PictureFormat PictureFormatOf(Field field) { return ParsePictureFormat(Control(field).format); }

// Initialised at program start, perhaps before the objects of other files. This works because
// Control reads only arrays that are fixed at compile time.
const FixedFormat DensityFormat = FixedFormatOf(Field::Density);
const FixedFormat AeFormat = FixedFormatOf(Field::Ae);
const FixedFormat AcFormat = FixedFormatOf(Field::Ac);
const FixedFormat NFormat = FixedFormatOf(Field::N);
const FixedFormat RiskFormat = FixedFormatOf(Field::Risk);
const FixedFormat InverseStrikesFormat = FixedFormatOf(Field::InverseStrikes);
const FixedFormat ThunderDaysFormat = FixedFormatOf(Field::ThunderDays);
const PictureFormat InverseRiskFormat = PictureFormatOf(Field::InverseRisk);
const PictureFormat ScaledInverseStrikesFormat = PictureFormatOf(Field::ScaledInverseStrikes);

// Built twice: with an observer, and without one for the runs that only
// want the texts (the window, a batch), which then pay nothing for it.
template <bool Observed>
class ComputeRisksRun {
public:
    ComputeRisksRun(CalculatorFace& face, const RegionalMarks& marks, ComputeRisksObserver* observer)
        : face_(face), marks_(marks), observer_(observer)
    {
    }

    void run()
    {
        // The density is written back, so the next run finds it as a typed one. 10 thunder days
        // give 0.04 · 10^1.25 = 0.711, and from then on that text decides, not the thunder days,
        // until it is reset or set to 0.
        const double density = lightningDensity();
        write(TextField::Density, DensityFormat, density);

        for (const TextField field : {TextField::Length, TextField::Height, TextField::Width})
            if (face_.text(field).empty())
                face_.setText(field, ZeroText(marks_));

        // Narrowed to doubles at once, so that the area formula and the observer both get the
        // stored figures and not the extended readings.
        const double length = StoreDouble(read(TextField::Length));
        const double height = StoreDouble(read(TextField::Height));
        const double width = StoreDouble(read(TextField::Width));
        const bool abstractValues = face_.experimentalValuesIndex() == 1;
        // For L = 20, W = 10 and H = 5 the plain area is 200 + 200 + 100 = 500; the abstract one
        // adds π · 25 and gives 578.54.
        const double ae = step(abstractValues ? ComputeStep::AbstractExposureArea : ComputeStep::ExposureArea,
                               [&] { return ExposureArea(length, width, height, abstractValues); }, length, width,
                               height);
        const double ac = step(ComputeStep::CaptureArea, [&] { return CaptureArea(ae); }, ae);
        const double n = step(ComputeStep::YearlyStrikes, [&] { return YearlyStrikes(ac, density); }, ac, density);
        write(TextField::Ae, AeFormat, ae);
        write(TextField::Ac, AcFormat, ac);
        write(TextField::N, NFormat, n);

        // Put back before the lists are looked up, so that a run which ends on a list without an
        // item does not keep the red of the run before.
        face_.setStatusColour(Colour::BtnText);
        face_.setStatusSimpleText("");

        const double product = factorProduct();
        const double r = step(ComputeStep::Risk, [&] { return WeightedRisk(product, n); }, product, n);

        // Navy is the ground state and a differing RiskColour replaces it. The colour is set
        // before the inverses are computed: if one of them throws, the risk has its new colour
        // while its text is not yet written.
        face_.setRiskFontColour(Colour::Navy);
        face_.setRiskFontBold(true);
        if (const Colour colour = RiskColour(r); colour != Colour::Navy)
            face_.setRiskFontColour(colour);

        // Both inverses are computed before the risk is written, so an error in either leaves all
        // four result texts below as they were.
        const double inverseRisk = step(ComputeStep::InverseRisk, [&] { return InverseRisk(r); }, r);
        const double scaledInverseStrikes =
            step(ComputeStep::ScaledInverseStrikes, [&] { return ScaledInverseStrikes(n); }, n);
        write(TextField::Risk, RiskFormat, r);
        // The step runs as an argument, so it has ended before write clears the target text. Its
        // result goes to write without passing through a double variable, which keeps an extended
        // 1 / N as it is.
        write(TextField::InverseStrikes, InverseStrikesFormat,
              step(ComputeStep::InverseStrikes, [&] { return InverseStrikes(n); }, n));
        write(TextField::InverseRisk, InverseRiskFormat, inverseRisk);
        write(TextField::ScaledInverseStrikes, ScaledInverseStrikesFormat, scaledInverseStrikes);

        // Only the red needs setting here, since the status colour was put back to BtnText earlier
        // in the run.
        const Verdict verdict = RiskVerdict(r);
        if (verdict.statusRed)
            face_.setStatusColour(Colour::Red);
        face_.setPanelText(0, verdict.firstText);
        face_.setPanelText(1, verdict.secondText);
    }

private:
    // Computes one formula and tells the observer, if there is one, its
    // operands and its result.
    template <typename Compute, typename... Operands>
    std::invoke_result_t<Compute> step(ComputeStep which, Compute compute, Operands... operands)
    {
        // Decided at compile time: the unobserved build holds no code that touches observer_,
        // which is null there.
        if constexpr (Observed) {
            // The type of each operand picks the StepValue constructor, so a double is marked as
            // stored and a Number as extended. The array lives only until step returns; an
            // observer that wants the operands longer must copy them.
            const StepValue values[] = {operands...};
            observer_->stepBegun(which, values);
            const auto result = compute();
            observer_->stepEnded(result);
            return result;
        } else {
            return compute();
        }
    }

    Number read(TextField field) const { return ReadDecimalText(face_.text(field), marks_.decimal); }

    // Each text is written straight into the face's own string where it
    // has one, else into one string of the run, whose memory the next text
    // reuses, and then set.
    void write(TextField field, const FixedFormat& format, Number value)
    {
        std::string& text = startText(field);
        AppendFixedText(text, format, value, marks_);
        finishText(field, text);
    }

    void write(TextField field, const PictureFormat& picture, Number value)
    {
        std::string& text = startText(field);
        AppendPictureText(text, picture, value, marks_);
        finishText(field, text);
    }

    std::string& startText(TextField field)
    {
        std::string* storage = face_.textStorage(field);
        std::string& text = storage != nullptr ? *storage : text_;
        text.clear();
        return text;
    }

    void finishText(TextField field, const std::string& text)
    {
        // The address tells which string startText handed out. A text written into the face's own
        // storage is already in place, and setText is not called for it.
        if (&text == &text_)
            face_.setText(field, text_);
    }

    // Exactly one of the three sources: the direct measurements when "Use
    // this" is ticked, else a typed density above 0 (which also gives the
    // thunder days), else the thunder days.
    double lightningDensity()
    {
        if (face_.useMeasurements()) {
            const Number strikes = read(TextField::ThundersPerYear);
            const Number area = read(TextField::AreaSize);
            return step(ComputeStep::DensityFromMeasurements, [&] { return DensityFromMeasurements(strikes, area); },
                        strikes, area);
        }
        // Read even when the thunder days will decide, so this text must be a number too. Zero or
        // a negative value falls through to the thunder days.
        const Number typed = read(TextField::Density);
        if (typed > 0) {
            const double density = step(ComputeStep::TypedDensity, [&] { return StoreDouble(typed); }, typed);
            write(TextField::ThunderDays, ThunderDaysFormat,
                  step(ComputeStep::ThunderDaysFromDensity, [&] { return ThunderDaysFromDensity(density); }, density));
            return density;
        }
        const Number thunderDays = read(TextField::ThunderDays);
        return step(ComputeStep::DensityFromThunderDays, [&] { return DensityFromThunderDays(thunderDays); },
                    thunderDays);
    }

    double factorProduct()
    {
        const auto& tables = FactorTables();
        // All indices are taken before the first lookup. Both arrays are filled by slot, so
        // ListFields must cover every slot, and the slots 0 to 4 must match the order of
        // FactorProduct's arguments.
        int indices[ListCount];
        for (const ListField list : ListFields)
            indices[ListSlot(list)] = face_.listIndex(list);
        double factors[ListCount];
        for (const ListField list : ListFields) {
            const std::size_t slot = ListSlot(list);
            const FactorTable& table = *tables[slot];
            // Checked before LookupFactor, so that a choice outside the table ends the run with a
            // message naming the text and the list, and no factor is made up for it.
            if (!table.contains(indices[slot]))
                throw Exception("The text \"" + face_.listText(list) + "\" is no item of the list \"" +
                                std::string(table.hint) + "\"");
            factors[slot] = LookupFactor(table, indices[slot]);
        }
        return step(ComputeStep::FactorProduct,
                    [&] { return FactorProduct(factors[0], factors[1], factors[2], factors[3], factors[4]); },
                    factors[0], factors[1], factors[2], factors[3], factors[4]);
    }

    CalculatorFace& face_;
    const RegionalMarks& marks_;
    ComputeRisksObserver* observer_;
    std::string text_;
};

} // namespace

std::string ZeroText(const RegionalMarks& marks)
{
    std::string zero = "0";
    if (!marks.decimal.empty()) {
        zero += marks.decimal;
        zero += '0';
    }
    return zero;
}

void ComputeRisks(CalculatorFace& face, const RegionalMarks& marks, ComputeRisksObserver* observer)
{
    // The one test of the pointer for a whole run; behind it the template argument carries the
    // answer.
    if (observer == nullptr)
        ComputeRisksRun<false>(face, marks, nullptr).run();
    else
        ComputeRisksRun<true>(face, marks, observer).run();
}

void ComputeRisks(CalculatorFace& face)
{
    ComputeRisks(face, CurrentRegionalMarks());
}

std::optional<std::string> TryComputeRisks(CalculatorFace& face, const RegionalMarks& marks,
                                           ComputeRisksObserver* observer)
{
    std::string text;
    // An Exception gets the dialog's closing period, while other standard exceptions keep their
    // what() text unchanged. Anything not derived from either type still propagates.
    try {
        ComputeRisks(face, marks, observer);
        return std::nullopt;
    } catch (const Exception& failure) {
        text = ErrorDialogText(failure.message());
    } catch (const std::exception& failure) {
        text = failure.what();
    }
    // A message could in principle be empty; the failure must still show.
    if (text.empty())
        text = "(an error with no message)";
    return text;
}

// With the density at zero and "Use this" cleared, the next run takes its density from the thunder
// days. The building's measurements, the list choices and the figures already shown are left
// alone.
void ResetValues(CalculatorFace& face, const RegionalMarks& marks)
{
    const std::string zero = ZeroText(marks);
    face.setText(TextField::ThunderDays, zero);
    face.setText(TextField::ThundersPerYear, zero);
    face.setText(TextField::AreaSize, zero);
    face.setText(TextField::Density, zero);
    face.setUseMeasurements(false);
}

void ResetValues(CalculatorFace& face)
{
    ResetValues(face, CurrentRegionalMarks());
}

} // namespace lightning
