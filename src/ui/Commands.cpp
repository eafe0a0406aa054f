/*
 * Carries out two button commands on a CalculatorFace: one computes the strike figures and the
 * risk from the fields and lists, the other puts the lightning inputs back to zero. Numbers are
 * read from the face's texts and written back as texts, under one set of marks for the whole run.
 * Figures are written as they are found, so a list without a valid item, which throws, leaves the
 * new strike figures beside the old risk and verdict.
 */
#include "ui/Commands.h"

#include <string>

#include "model/Errors.h"
#include "model/FactorTables.h"
#include "model/FloatingPoint.h"
#include "model/RiskModel.h"
#include "numtext/ReadDecimalText.h"
#include "numtext/WriteDecimalText.h"

namespace lightning {

namespace {

// One computation. It holds references to the face and the marks, so both must outlive it.
class ComputeRisksRun {
public:
    ComputeRisksRun(CalculatorFace& face, const RegionalMarks& marks) : face_(face), marks_(marks) {}

    // The order follows the data: density, then areas and strikes, then the risk, which needs the
    // strikes, and last the verdict on the risk.
    void run()
    {
        const double density = lightningDensity();
        write(TextField::Density, "%-05.3f", density);

        // Empty dimensions are filled in before they are read, so the fields show the values that
        // were computed with.
        const std::string zero = ZeroText(marks_);
        for (const TextField field : {TextField::Length, TextField::Height, TextField::Width})
            if (face_.text(field).empty())
                face_.setText(field, zero);

        const double length = StoreDouble(read(TextField::Length));
        const double height = StoreDouble(read(TextField::Height));
        const double width = StoreDouble(read(TextField::Width));
        // Index 1 alone selects these values; any other index, -1 included, does not.
        const bool abstractValues = face_.experimentalValuesIndex() == 1;
        const double ae = ExposureArea(length, width, height, abstractValues);
        const double ac = CaptureArea(ae);
        const double n = YearlyStrikes(ac, density);
        write(TextField::Ae, "%-05.3f", ae);
        write(TextField::Ac, "%-9.6f", ac);
        write(TextField::N, "%-9.5f", n);

        // Takes away an earlier run's red and message before the factors are looked up, since that
        // step can throw.
        face_.setStatusColour(Colour::BtnText);
        face_.setStatusSimpleText("");

        const double r = WeightedRisk(factorProduct(), n);

        // Navy is the starting colour, replaced when RiskColour gives another; the bold stays
        // either way.
        face_.setRiskFontColour(Colour::Navy);
        face_.setRiskFontBold(true);
        if (const Colour colour = RiskColour(r); colour != Colour::Navy)
            face_.setRiskFontColour(colour);

        const double inverseRisk = InverseRisk(r);
        const double scaledInverseStrikes = ScaledInverseStrikes(n);
        write(TextField::Risk, "%-9.8f", r);
        write(TextField::InverseStrikes, "%-6.2f", InverseStrikes(n));
        face_.setText(TextField::InverseRisk, WritePictureText("##,##0", inverseRisk, marks_));
        face_.setText(TextField::ScaledInverseStrikes,
                      WritePictureText("##,###,##0", scaledInverseStrikes, marks_));

        // When the verdict is not red, the status keeps the BtnText colour set above.
        const Verdict verdict = RiskVerdict(r);
        if (verdict.statusRed)
            face_.setStatusColour(Colour::Red);
        face_.setPanelText(0, verdict.firstText);
        face_.setPanelText(1, verdict.secondText);
    }

private:
    Number read(TextField field) const { return ReadDecimalText(face_.text(field), marks_.decimal); }

    void write(TextField field, std::string_view format, Number value)
    {
        face_.setText(field, WriteFixedText(format, value, marks_));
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
        // A typed 2.5 is used as it stands, and the thunder days are overwritten with the figure
        // derived from it. With 0 here, the thunder days are the input and stay as typed.
        const Number typed = read(TextField::Density);
        if (typed > 0) {
            const double density = StoreDouble(typed);
            write(TextField::ThunderDays, "%-03.0f", ThunderDaysFromDensity(density));
            return density;
        }
        return DensityFromThunderDays(read(TextField::ThunderDays));
    }

    // Looks up one factor for each of the five lists. An index is checked against its table before
    // LookupFactor sees it, and the first list that fails names its text and hint in the
    // exception.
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
        // The factors are passed in list order, the order of FactorTables().
        return FactorProduct(factors[0], factors[1], factors[2], factors[3], factors[4]);
    }

    CalculatorFace& face_;
    const RegionalMarks& marks_;
};

} // namespace

// Zero with one decimal under the given mark: "0.0" for a point, "0,0" for a comma, and plain "0"
// when there is no mark.
std::string ZeroText(const RegionalMarks& marks)
{
    std::string zero = "0";
    if (!marks.decimal.empty()) {
        zero += marks.decimal;
        zero += '0';
    }
    return zero;
}

void BitBtn1Click(CalculatorFace& face, const RegionalMarks& marks)
{
    ComputeRisksRun(face, marks).run();
}

// The marks are asked for once per click, so reading and writing within a run agree.
void BitBtn1Click(CalculatorFace& face)
{
    BitBtn1Click(face, CurrentRegionalMarks());
}

// Density has to go back to zero with the rest: a value above 0 left there would be taken before
// the thunder days at the next computation. The dimensions, lists and results are not touched.
void Button1Click(CalculatorFace& face, const RegionalMarks& marks)
{
    const std::string zero = ZeroText(marks);
    face.setText(TextField::ThunderDays, zero);
    face.setText(TextField::ThundersPerYear, zero);
    face.setText(TextField::AreaSize, zero);
    face.setText(TextField::Density, zero);
    face.setUseMeasurements(false);
}

void Button1Click(CalculatorFace& face)
{
    Button1Click(face, CurrentRegionalMarks());
}

} // namespace lightning
