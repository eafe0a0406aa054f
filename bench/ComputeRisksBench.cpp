// One whole Compute Risks run, from the input texts to the output texts,
// through a plain in-memory calculator.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "model/FactorTables.h"
#include "model/FloatingPoint.h"
#include "ui/CalculatorFace.h"
#include "ui/Commands.h"

namespace {

using lightning::Colour;
using lightning::TextField;

constexpr int FieldCount = static_cast<int>(TextField::ScaledInverseStrikes) + 1;

class RecordFace final : public lightning::CalculatorFace {
public:
    std::string text(TextField field) const override { return texts_[index(field)]; }
    // A fresh string, moved in: GCC 12 at -O3 warns falsely (-Wrestrict,
    // -Wmaybe-uninitialized) on assign() inlined with a literal.
    void setText(TextField field, std::string_view text) override { texts_[index(field)] = std::string(text); }

    bool useMeasurements() const override { return useMeasurements_; }
    void setUseMeasurements(bool checked) override { useMeasurements_ = checked; }

    int experimentalValuesIndex() const override { return radio_; }

    int listIndex(int list) const override { return lists_[static_cast<std::size_t>(list)]; }
    std::string listText(int list) const override
    {
        const lightning::FactorTable& table = *lightning::FactorTables()[static_cast<std::size_t>(list)];
        const int i = listIndex(list);
        return table.contains(i) ? std::string(table.items[static_cast<std::size_t>(i)].text) : std::string();
    }

    void setRiskFontColour(Colour colour) override { riskColour_ = colour; }
    void setRiskFontBold(bool bold) override { riskBold_ = bold; }
    void setStatusColour(Colour colour) override { statusColour_ = colour; }
    void setStatusSimpleText(std::string_view text) override { simpleText_.assign(text); }
    void setPanelText(int panel, std::string_view text) override
    {
        panels_[static_cast<std::size_t>(panel)].assign(text);
    }

    void setList(int list, int index) { lists_[static_cast<std::size_t>(list)] = index; }
    void setRadio(int index) { radio_ = index; }
    const std::string& panel(int i) const { return panels_[static_cast<std::size_t>(i)]; }
    Colour riskColour() const { return riskColour_; }

private:
    static std::size_t index(TextField field) { return static_cast<std::size_t>(field); }

    std::array<std::string, FieldCount> texts_{};
    std::array<std::string, 2> panels_{};
    std::string simpleText_;
    std::array<int, 5> lists_{};
    int radio_ = 0;
    bool useMeasurements_ = false;
    Colour riskColour_ = Colour::BtnText;
    bool riskBold_ = false;
    Colour statusColour_ = Colour::BtnText;
};

// The worked run: 30 thunder days, no typed density, a 10 x 10 x 5 building,
// everything else as the window starts.
void SetWorkedInputs(RecordFace& face)
{
    face.setText(TextField::ThunderDays, "30");
    face.setText(TextField::Density, "0");
    face.setText(TextField::Length, "10");
    face.setText(TextField::Width, "10");
    face.setText(TextField::Height, "5");
    const std::array<int, 5> start = {1, 0, 2, 0, 0};
    for (int list = 0; list < 5; ++list)
        face.setList(list, start[static_cast<std::size_t>(list)]);
    face.setRadio(0);
    face.setUseMeasurements(false);
}

bool ShowsWorkedResults(const RecordFace& face)
{
    return face.text(TextField::Density) == "2.808" && face.text(TextField::Ae) == "300.000" &&
           face.text(TextField::Ac) == "0.000300 " && face.text(TextField::N) == "0.00084  " &&
           face.text(TextField::Risk) == "0.00001415" && face.text(TextField::InverseStrikes) == "1186.91" &&
           face.text(TextField::InverseRisk) == "70,649" &&
           face.text(TextField::ScaledInverseStrikes) == "11,869,084" && face.riskColour() == Colour::Green &&
           face.panel(0) == "Lightning Rod or Dissipator unneeded, but optional!";
}

void BM_ComputeRisks(benchmark::State& state)
{
    lightning::ResetFloatingPoint();
    const lightning::RegionalMarks marks{".", ","};
    RecordFace face;
    SetWorkedInputs(face);
    lightning::BitBtn1Click(face, marks);
    if (!ShowsWorkedResults(face)) {
        state.SkipWithError("the worked run gave other texts");
        return;
    }
    for (auto _ : state) {
        // The run writes the density back; without this the next run would
        // take the typed-density way instead.
        face.setText(TextField::Density, "0");
        lightning::BitBtn1Click(face, marks);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeRisks);

} // namespace
