#pragma once

#include <array>
#include <span>
#include <string_view>

namespace lightning {

struct FactorItem {
    std::string_view text; // as the selection list shows it
    double factor;         // the double nearest to the table's decimal
};

// One weighting-factor table with the selection list that presents it.
// An item's zero-based place in the list is its index into the table.
struct FactorTable {
    std::string_view hint;           // the list's tooltip, in Portuguese
    int startIndex;                  // the item selected when the window opens
    std::span<const FactorItem> items;

    int size() const { return static_cast<int>(items.size()); }
    bool contains(int index) const { return index >= 0 && index < size(); }
};

// A to E of the factor product.
extern const FactorTable OccupancyFactors;   // ComboBox1, 6 items
extern const FactorTable ConstructionFactors; // ComboBox2, 7 items
extern const FactorTable ContentsFactors;    // ComboBox3, 5 items
extern const FactorTable LocationFactors;    // ComboBox4, 3 items
extern const FactorTable TopographyFactors;  // ComboBox5, 4 items

// The five tables in the order of the factor product and of the lists.
const std::array<const FactorTable*, 5>& FactorTables();

// The factor of item `index`: LookupFactor(LocationFactors, 2) is 2.0.
// An index outside the table throws std::out_of_range; callers that take
// the index from the user check it first and report it in their own words.
double LookupFactor(const FactorTable& table, int index);

} // namespace lightning
