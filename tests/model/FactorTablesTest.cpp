#include "model/FactorTables.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include "model/RiskModel.h"

namespace lightning {
namespace {

TEST(FactorTables, hold_the_five_lists_with_their_hints_sizes_and_start_items)
{
    const struct {
        const FactorTable* table;
        const char* hint;
        int size;
        int startIndex;
        const char* startText;
        const char* lastText;
        double lastFactor;
    } cases[] = {
        {&OccupancyFactors, "Tipo de Ocupação", 6, 1, "Neighbour with same size + antenna",
         "Schools, Hospitals and structures with multiple activities", 1.7},
        {&ConstructionFactors, "Material de construção", 7, 0, "Still, non metal roof",
         "Any structure with straw roof", 2.0},
        {&ContentsFactors, "Conteúdo da Estrutura", 5, 2, "Station of Electricity, Factory, Radio Station",
         "Schools, Hospitals, etc.", 1.7},
        {&LocationFactors, "Localização", 3, 0, "Height <= great neighborhood", "Isolated structure > neighbors", 2.0},
        {&TopographyFactors, "Topografia", 4, 0, "Plans", "Mountains > 900m", 1.7},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(FactorTables()[i], c.table);
        EXPECT_EQ(c.table->hint, c.hint);
        EXPECT_EQ(c.table->size(), c.size);
        EXPECT_EQ(c.table->startIndex, c.startIndex);
        EXPECT_EQ(c.table->items[static_cast<std::size_t>(c.startIndex)].text, c.startText);
        EXPECT_EQ(c.table->items.back().text, c.lastText);
        EXPECT_EQ(LookupFactor(*c.table, c.size - 1), c.lastFactor);
        EXPECT_THROW(LookupFactor(*c.table, -1), std::out_of_range);
        EXPECT_THROW(LookupFactor(*c.table, c.size), std::out_of_range);
    }
    EXPECT_EQ(TopographyFactors.items[2].text, "300m > Mountain  < 900m"); // two blanks
}

double ProductOf(int a, int b, int c, int d, int e)
{
    return FactorProduct(LookupFactor(OccupancyFactors, a), LookupFactor(ConstructionFactors, b),
                         LookupFactor(ContentsFactors, c), LookupFactor(LocationFactors, d),
                         LookupFactor(TopographyFactors, e));
}

TEST(FactorTables, give_the_products_of_the_start_first_and_last_items)
{
    EXPECT_DOUBLE_EQ(ProductOf(1, 0, 2, 0, 0), 0.0168);
    EXPECT_DOUBLE_EQ(ProductOf(5, 6, 4, 2, 3), 19.652);
    EXPECT_DOUBLE_EQ(ProductOf(0, 0, 0, 0, 0), 0.00216);
    EXPECT_EQ(ProductOf(2, 3, 2, 1, 1), 1.0);
    for (const FactorTable* table : FactorTables())
        for (const FactorItem& item : table->items)
            EXPECT_GT(item.factor, 0.0) << item.text;
}

} // namespace
} // namespace lightning
