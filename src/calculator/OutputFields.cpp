#include "calculator/OutputFields.h"

#include "calculator/ControlTable.h"

namespace lightning {

const std::array<std::string_view, OutputCount>& OutputNames()
{
    // The texts by the captions the window shows them under, then what the
    // window shows without a caption.
    static const std::array<std::string_view, OutputCount> names = [] {
        std::array<std::string_view, OutputCount> made;
        std::size_t i = 0;
        for (; i < CalculatorRecord::TextFieldCount; ++i)
            made[i] = TextFieldCaption(static_cast<TextField>(i));
        for (const std::string_view name : {"Risk colour", "status colour", "panel 0", "panel 1", "verdict"})
            made[i++] = name;
        return made;
    }();
    return names;
}

std::array<std::string_view, OutputCount> OutputValues(const CalculatorRecord& record)
{
    std::array<std::string_view, OutputCount> values;
    std::size_t i = 0;
    for (const std::string& text : record.texts)
        values[i++] = text;
    values[i++] = ColourName(record.riskColour);
    values[i++] = ColourName(record.statusColour);
    values[i++] = record.panels[0];
    values[i++] = record.panels[1];
    values[i++] = VerdictName(record);
    return values;
}

std::string_view ColourName(Colour colour)
{
    switch (colour) {
    case Colour::Navy:
        return "clNavy";
    case Colour::Green:
        return "clGreen";
    case Colour::Red:
        return "clRed";
    case Colour::BtnText:
        return "clBtnText";
    case Colour::WindowText:
        return "clWindowText";
    }
    return "";
}

std::string_view VerdictName(const CalculatorRecord& record)
{
    // The three verdicts by their panel texts, taken from the model so that
    // a change of wording there cannot leave a verdict unnamed here.
    static const Verdict verdicts[] = {RiskVerdict(1.0), RiskVerdict(0.0001), RiskVerdict(0.0)};
    for (const Verdict& verdict : verdicts) {
        if (record.panels[0] != verdict.firstText)
            continue;
        switch (verdict.kind) {
        case VerdictKind::Needed:
            return "needed";
        case VerdictKind::Optional:
            return "optional";
        case VerdictKind::NotNeeded:
            return "not-needed";
        }
    }
    return "";
}

} // namespace lightning
