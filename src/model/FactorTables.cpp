/*
 * Holds the weighting factors as constant arrays, wraps each in a table with its tooltip and
 * opening selection, and gives access to them by list position or, with a bounds check, by item
 * index.
 */
#include "model/FactorTables.h"

#include <stdexcept>
#include <string>

namespace lightning {

namespace {

// The position of an item is its index, so reordering or inserting items changes what a stored
// index and `startIndex` select.
constexpr FactorItem OccupancyItems[] = {
    {"Neighbour houses with same size", 0.3},
    {"Neighbour with same size + antenna", 0.7},
    {"Factories, Workshops and Laboratories", 1.0},
    {"Building of Offices, Hotels, Apartments", 1.2},
    {"Place of affluence of public (Church, Mail, etc.)", 1.3},
    {"Schools, Hospitals and structures with multiple activities", 1.7},
};

constexpr FactorItem ConstructionItems[] = {
    {"Still, non metal roof", 0.2},
    {"Concrete, metal roof", 0.4},
    {"Steel covered concrete, metal roof", 0.8},
    {"Masonry, roof not metal", 1.0},
    {"Wood, roof not metal", 1.4},
    {"Wood or concrete, with metal roof", 1.7},
    {"Any structure with straw roof", 2.0},
};

constexpr FactorItem ContentsItems[] = {
    {"Residences and others without valuables", 0.3},
    {"Industries and Agricultural Structures", 0.8},
    {"Station of Electricity, Factory, Radio Station", 1.0},
    {"Strategic industries, Museums, etc.", 1.3},
    {"Schools, Hospitals, etc.", 1.7},
};

constexpr FactorItem LocationItems[] = {
    {"Height <= great neighborhood", 0.4},
    {"Little height neighborhood", 1.0},
    {"Isolated structure > neighbors", 2.0},
};

constexpr FactorItem TopographyItems[] = {
    {"Plans", 0.3},
    {"Hills", 1.0},
    {"300m > Mountain  < 900m", 1.3},
    {"Mountains > 900m", 1.7},
};

} // namespace

// The tables only view the arrays above, which live as long as the program. The opening selections
// have the factors 0.7, 0.2, 1.0, 0.4 and 0.3, a product of 0.0168.
const FactorTable OccupancyFactors{"Tipo de Ocupação", 1, OccupancyItems};
const FactorTable ConstructionFactors{"Material de construção", 0, ConstructionItems};
const FactorTable ContentsFactors{"Conteúdo da Estrutura", 2, ContentsItems};
const FactorTable LocationFactors{"Localização", 0, LocationItems};
const FactorTable TopographyFactors{"Topografia", 0, TopographyItems};

// A sweep takes its list limits from here by slot number, so this order must agree with ListSlot.
const std::array<const FactorTable*, 5>& FactorTables()
{
    static const std::array<const FactorTable*, 5> tables{
        &OccupancyFactors, &ConstructionFactors, &ContentsFactors, &LocationFactors,
        &TopographyFactors};
    return tables;
}

double LookupFactor(const FactorTable& table, int index)
{
    // The span does not check its subscript, and a negative index would turn into a huge one in
    // the cast below.
    if (!table.contains(index))
        throw std::out_of_range("factor index " + std::to_string(index) + " outside the table \"" +
                                std::string(table.hint) + "\"");
    return table.items[static_cast<std::size_t>(index)].factor;
}

} // namespace lightning
