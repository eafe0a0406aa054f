#include "calculator/Commands.h"

#include <exception>
#include <string>

#include "calculator/ErrorDialogText.h"

#include "model/Errors.h"
#include "model/FactorTables.h"
#include "model/FloatingPoint.h"
#include "model/RiskModel.h"
#include "numtext/ReadDecimalText.h"
#include "numtext/WriteDecimalText.h"

namespace lightning {

namespace {

// The formats are read once, not on every run.
const FixedFormat ThreeDecimals = ParseFixedFormat("%-05.3f");      // Lightning Density, Ae
const FixedFormat SixDecimals = ParseFixedFormat("%-9.6f");         // Ac
const FixedFormat FiveDecimals = ParseFixedFormat("%-9.5f");        // N
const FixedFormat EightDecimals = ParseFixedFormat("%-9.8f");       // Risk
const FixedFormat TwoDecimals = ParseFixedFormat("%-6.2f");         // Prob 1 /
const FixedFormat WholeNumber = ParseFixedFormat("%-03.0f");        // Thunder Days
const PictureFormat Thousands = ParsePictureFormat("##,##0");       // 1 /
const PictureFormat Millions = ParsePictureFormat("##,###,##0");    // Prob using LDS 1 /

class ComputeRisksRun {
public:
    ComputeRisksRun(CalculatorFace& face, const RegionalMarks& marks) : face_(face), marks_(marks) {}

    void run()
    {
        const double density = lightningDensity();
        write(TextField::Density, ThreeDecimals, density);

        for (const TextField field : {TextField::Length, TextField::Height, TextField::Width})
            if (face_.text(field).empty())
                face_.setText(field, ZeroText(marks_));

        const double length = StoreDouble(read(TextField::Length));
        const double height = StoreDouble(read(TextField::Height));
        const double width = StoreDouble(read(TextField::Width));
        const bool abstractValues = face_.experimentalValuesIndex() == 1;
        const double ae = ExposureArea(length, width, height, abstractValues);
        const double ac = CaptureArea(ae);
        const double n = YearlyStrikes(ac, density);
        write(TextField::Ae, ThreeDecimals, ae);
        write(TextField::Ac, SixDecimals, ac);
        write(TextField::N, FiveDecimals, n);

        face_.setStatusColour(Colour::BtnText);
        face_.setStatusSimpleText("");

        const double r = WeightedRisk(factorProduct(), n);

        face_.setRiskFontColour(Colour::Navy);
        face_.setRiskFontBold(true);
        if (const Colour colour = RiskColour(r); colour != Colour::Navy)
            face_.setRiskFontColour(colour);

        const double inverseRisk = InverseRisk(r);
        const double scaledInverseStrikes = ScaledInverseStrikes(n);
        write(TextField::Risk, EightDecimals, r);
        write(TextField::InverseStrikes, TwoDecimals, InverseStrikes(n));
        write(TextField::InverseRisk, Thousands, inverseRisk);
        write(TextField::ScaledInverseStrikes, Millions, scaledInverseStrikes);

        const Verdict verdict = RiskVerdict(r);
        if (verdict.statusRed)
            face_.setStatusColour(Colour::Red);
        face_.setPanelText(0, verdict.firstText);
        face_.setPanelText(1, verdict.secondText);
    }

private:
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
            return DensityFromMeasurements(strikes, area);
        }
        const Number typed = read(TextField::Density);
        if (typed > 0) {
            const double density = StoreDouble(typed);
            write(TextField::ThunderDays, WholeNumber, ThunderDaysFromDensity(density));
            return density;
        }
        return DensityFromThunderDays(read(TextField::ThunderDays));
    }

    double factorProduct() const
    {
        const auto& tables = FactorTables();
        int indices[5];
        for (int list = 0; list < 5; ++list)
            indices[list] = face_.listIndex(list);
        double factors[5];
        for (int list = 0; list < 5; ++list) {
            const FactorTable& table = *tables[static_cast<std::size_t>(list)];
            if (!table.contains(indices[list]))
                throw Exception("The text \"" + face_.listText(list) + "\" is no item of the list \"" +
                                std::string(table.hint) + "\"");
            factors[list] = LookupFactor(table, indices[list]);
        }
        return FactorProduct(factors[0], factors[1], factors[2], factors[3], factors[4]);
    }

    CalculatorFace& face_;
    const RegionalMarks& marks_;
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

void ComputeRisks(CalculatorFace& face, const RegionalMarks& marks)
{
    ComputeRisksRun(face, marks).run();
}

void ComputeRisks(CalculatorFace& face)
{
    ComputeRisks(face, CurrentRegionalMarks());
}

std::optional<std::string> TryComputeRisks(CalculatorFace& face, const RegionalMarks& marks)
{
    std::string text;
    try {
        ComputeRisks(face, marks);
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
