/*
 * Holds the calculator's values as plain data, so the commands can run without a window. A list is
 * kept in two parts, an item index and a typed text, and selectItem() keeps them consistent while
 * shownListText() picks the one to show. Both ask the list's factor table whether the index is an
 * item.
 */
#include "calculator/CalculatorRecord.h"

#include "calculator/Commands.h"
#include "model/FactorTables.h"

namespace lightning {

// Texts not put here stay empty.
CalculatorRecord CalculatorRecord::AtStart(const RegionalMarks& marks)
{
    CalculatorRecord record;
    // Moving whole strings in, rather than assigning literals, also keeps
    // GCC 12's false -Wrestrict report on string assignment away.
    auto put = [&record](TextField field, std::string text) { record[field] = std::move(text); };
    const std::string zero = ZeroText(marks);
    put(TextField::ThunderDays, "0");
    put(TextField::ThundersPerYear, "0");
    put(TextField::AreaSize, zero);
    put(TextField::Density, zero);
    put(TextField::Length, "0");
    put(TextField::Width, "0");
    put(TextField::Height, "0");
    put(TextField::InverseStrikes, "1");
    put(TextField::InverseRisk, "1");
    put(TextField::ScaledInverseStrikes, "1");
    for (const ListField list : ListFields)
        record.selectItem(list, FactorTables()[ListSlot(list)]->startIndex);
    return record;
}

void CalculatorRecord::selectItem(ListField list, int index, std::string text)
{
    const FactorTable& table = *FactorTables()[ListSlot(list)];
    lists[ListSlot(list)] = index;
    std::string& typed = typedListTexts[ListSlot(list)];
    // Dropping the text for a real item lets two records with the same choice compare equal,
    // whatever was typed before; index -1 with "1.5" keeps "1.5".
    if (table.contains(index))
        typed.clear();
    else
        typed = std::move(text);
}

// The view may point into this record, so a later selectItem() on the list can invalidate it.
std::string_view CalculatorRecord::shownListText(ListField list) const
{
    const FactorTable& table = *FactorTables()[ListSlot(list)];
    const int index = lists[ListSlot(list)];
    if (table.contains(index))
        return table.items[static_cast<std::size_t>(index)].text;
    return typedListTexts[ListSlot(list)];
}

void CalculatorRecord::AssignText(std::string& shown, std::string_view text)
{
    shown.assign(text.data(), text.size());
}

} // namespace lightning
