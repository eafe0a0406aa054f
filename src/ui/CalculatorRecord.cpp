/*
 * Fills a record with the window's starting values under the given marks, and keeps each list's
 * index together with the text shown for it.
 */
#include "ui/CalculatorRecord.h"

#include "model/FactorTables.h"
#include "ui/Commands.h"

namespace lightning {

CalculatorRecord CalculatorRecord::AtStart(const RegionalMarks& marks)
{
    CalculatorRecord record;
    // Area and density start in the decimal form, "0.0" under a point; the whole-number inputs
    // start as "0".
    const std::string zero = ZeroText(marks);
    record[TextField::ThunderDays] = "0";
    record[TextField::ThundersPerYear] = "0";
    record[TextField::AreaSize] = zero;
    record[TextField::Density] = zero;
    record[TextField::Length] = "0";
    record[TextField::Width] = "0";
    record[TextField::Height] = "0";
    record[TextField::InverseStrikes] = "1";
    record[TextField::InverseRisk] = "1";
    record[TextField::ScaledInverseStrikes] = "1";
    for (int list = 0; list < 5; ++list)
        record.selectItem(list, FactorTables()[static_cast<std::size_t>(list)]->startIndex);
    return record;
}

// An index the table contains takes the table's own text and `text` is dropped; with any other,
// such as -1, `text` is kept as what the list shows.
void CalculatorRecord::selectItem(int list, int index, std::string text)
{
    const FactorTable& table = *FactorTables()[static_cast<std::size_t>(list)];
    lists[static_cast<std::size_t>(list)] = index;
    listTexts[static_cast<std::size_t>(list)] =
        table.contains(index) ? std::string(table.items[static_cast<std::size_t>(index)].text) : std::move(text);
}

} // namespace lightning
