#include "model/FactorTables.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string_view>

#include "model/RiskModel.h"

namespace lightning {
namespace {

// Each list goes from the least exposed structure to the most: its factors
// rise strictly along it, between the list's lowest and highest weight, and
// no item appears twice. The window opens on the worked example's items.
TEST(FactorTables, hold_five_lists_that_rise_from_the_least_to_the_most_exposed)
{
    const struct {
        const FactorTable* table;
        const char* hint; // the list's tooltip: its name on screen
        int size;
        int startIndex;
        const char* startText;
        double lowest, highest;
        const char* mostExposed; // the item of the highest weight
    } cases[] = {
        {&OccupancyFactors, "Tipo de Ocupação", 6, 1, "Neighbour with same size + antenna", 0.3, 1.7,
         "Schools, Hospitals and structures with multiple activities"},
        {&ConstructionFactors, "Material de construção", 7, 0, "Still, non metal roof", 0.2, 2.0,
         "Any structure with straw roof"},
        {&ContentsFactors, "Conteúdo da Estrutura", 5, 2, "Station of Electricity, Factory, Radio Station", 0.3, 1.7,
         "Schools, Hospitals, etc."},
        {&LocationFactors, "Localização", 3, 0, "Height <= great neighborhood", 0.4, 2.0,
         "Isolated structure > neighbors"},
        {&TopographyFactors, "Topografia", 4, 0, "Plans", 0.3, 1.7, "Mountains > 900m"},
    };
    ASSERT_EQ(FactorTables().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(FactorTables()[i], c.table);
        EXPECT_EQ(c.table->hint, c.hint);
        ASSERT_EQ(c.table->size(), c.size);
        EXPECT_EQ(c.table->startIndex, c.startIndex);
        EXPECT_EQ(c.table->items[static_cast<std::size_t>(c.startIndex)].text, c.startText);

        std::set<std::string_view> texts;
        double previous = 0.0;
        for (int index = 0; index < c.size; ++index) {
            const FactorItem& item = c.table->items[static_cast<std::size_t>(index)];
            EXPECT_FALSE(item.text.empty());
            EXPECT_TRUE(texts.insert(item.text).second) << "twice: " << item.text;
            EXPECT_GT(item.factor, previous) << item.text << ": no higher than the item before";
            EXPECT_GE(item.factor, c.lowest) << item.text;
            EXPECT_LE(item.factor, c.highest) << item.text;
            EXPECT_EQ(LookupFactor(*c.table, index), item.factor);
            previous = item.factor;
        }
        EXPECT_EQ(c.table->items.front().factor, c.lowest);
        EXPECT_EQ(c.table->items.back().factor, c.highest);
        EXPECT_EQ(c.table->items.back().text, c.mostExposed);
        EXPECT_THROW(LookupFactor(*c.table, -1), std::out_of_range);
        EXPECT_THROW(LookupFactor(*c.table, c.size), std::out_of_range);
    }
}

double ProductOf(int a, int b, int c, int d, int e)
{
    return FactorProduct(LookupFactor(OccupancyFactors, a), LookupFactor(ConstructionFactors, b),
                         LookupFactor(ContentsFactors, c), LookupFactor(LocationFactors, d),
                         LookupFactor(TopographyFactors, e));
}

// The products the worked examples use: the start items (the README's
// building), the first and the last items, and a plain middle.
TEST(FactorTables, give_the_products_of_the_start_first_and_last_items)
{
    EXPECT_DOUBLE_EQ(ProductOf(1, 0, 2, 0, 0), 0.0168);
    EXPECT_DOUBLE_EQ(ProductOf(5, 6, 4, 2, 3), 19.652);
    EXPECT_DOUBLE_EQ(ProductOf(0, 0, 0, 0, 0), 0.00216);
    EXPECT_EQ(ProductOf(2, 3, 2, 1, 1), 1.0);
}

} // namespace
} // namespace lightning
