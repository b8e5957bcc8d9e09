// The 螺历 panel: cycle dates carried across months and years, and the table drawn where it is asked.
#include "charts/luoli_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "core/color_scheme.h"
#include "tests/shared/memory_surface.h"

namespace {

std::string Cell(double date, int row, int column) {
    char text[16];
    FormatLuoliDate(text, AddLuoliDays(date, row, column));
    return text;
}

TEST(LuoliPanel, CycleDatesWalkThroughMonthsAndYears) {
    struct Case {
        double date;
        int row, column;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {20240101, 0, 0, "24-01-26"},  // 25.2 days
             {20240101, 8, 1, "24-08-07"},  // sqrt(55) x 29.53, about 219.0003 days, through a leap February
             {20241220, 0, 0, "25-01-14"},  // into the next year
             {20230201, 8, 1, "23-09-08"},  // a common February
             {20240101, 9, 0, "24-01-26"},  // a row outside the table reads as the first
         })
        EXPECT_EQ(Cell(c.date, c.row, c.column), c.shown) << c.date << " row " << c.row << " column " << c.column;
}

TEST(LuoliPanel, CarryKeepsTheHundredsOfDaysOutOfTheMonth) {
    // 2024-01-31 + sqrt(55) x 87.97 (652.4 days): six hundreds carried, the day field stays within the month's digits.
    const LuoliDays d = AddLuoliDays(20240131, 8, 2);
    EXPECT_EQ(d.carry, 6);
    EXPECT_EQ(d.value / 100, 202401);
    char text[16];
    FormatLuoliDate(text, d);
    EXPECT_STREQ(text, "25-11-13");
}

TEST(LuoliPanel, DrawsItsBoxInTheFrameColourAndReturnsIt) {
    const COLORSCHEME saved = ColorScheme;
    ColorScheme.colors[0] = 0x000000;
    ColorScheme.colors[12] = 0x0000FF;
    ColorScheme.colors[29] = 0xFFFFFF;
    ColorScheme.fonts[9] = FontSetting{0, "Tahoma", 12};
    vxtest::MemorySurface surface(400, 200);
    const RECT box = DrawLuoliPanel(surface.dc, 10, 20, 20240101);
    ColorScheme = saved;
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 10 + 4 * (4 * 12 + 5) - 2);
    EXPECT_EQ(box.bottom, 20 + 11 * 13);
    EXPECT_EQ(GetPixel(surface.dc, 10, 60), 0x0000FFu);
    EXPECT_EQ(GetPixel(surface.dc, box.right - 1, 60), 0x0000FFu);
    EXPECT_EQ(GetPixel(surface.dc, box.right + 2, 60), vxtest::MemorySurface::kPaper);
    // Filled in colour 0 with texts drawn over it.
    const RECT inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    EXPECT_GT(surface.Count(0x000000, inside), 0);
    EXPECT_GT(surface.Count(0xFFFFFF, inside), 0);
}

}  // namespace
