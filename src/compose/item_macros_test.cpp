// Item macros and Edit items: which items they are and what a macro sets.
#include "compose/item_macros.h"

#include <gtest/gtest.h>

#include <string>

namespace kobiran {
namespace {

// The five values a macro can set. hash and snap start off their fallbacks of 3 and 0, so falling
// back shows as a change. x and y start at their fallback of 4, which is why several cases first
// set them to 7 or 8.
struct Values {
    std::int16_t x = 4, y = 4, hash = 4, snap = 1, line_type = 5;
    // Compares all five members, so a macro that also changed a value it does not own would fail
    // its case.
    bool operator==(const Values&) const = default;
};

// GoogleTest prints a failed comparison through this operator, which it finds because it stands in
// the namespace of Values.
std::ostream& operator<<(std::ostream& os, const Values& v) {
    return os << "x " << v.x << " y " << v.y << " # " << v.hash << " / " << v.snap << " lt "
              << v.line_type;
}

struct MacroCase {
    std::string item;
    Values before;
    bool is_macro;
    Values after;
};

TEST(ItemMacros, SetTheirValueWithinItsRange) {
    const Values start;  // x 4, y 4, # 4, / 1, line type 5
    // Each call changes a fresh copy of start, so no case carries over into another.
    auto with = [&](auto change) {
        Values v = start;
        change(v);
        return v;
    };
    // The line type cases follow the digits: 21 with "!!-9" keeps the 1 and becomes 91, and -5
    // with "!!-3" keeps 5 as a magnitude and becomes 35. The full-width 3 begins with byte 82 hex,
    // which is no digit, so 35 falls back to 5. The last item is built with its length, since a
    // plain literal would end at the NUL and lose the "x7" behind it.
    const MacroCase cases[] = {
        {"!!x7", start, true, with([](Values& v) { v.x = 7; })},
        {"!!x", start, true, with([](Values& v) { v.x = 4; })},
        {"!!x1", start, true, with([](Values& v) { v.x = 1; })},
        {"!!x9", start, true, with([](Values& v) { v.x = 9; })},
        {"!!x0", with([](Values& v) { v.x = 7; }), true, with([](Values& v) { v.x = 4; })},
        {"!!xa", with([](Values& v) { v.x = 7; }), true, with([](Values& v) { v.x = 4; })},
        {"!!x7 and a comment", start, true, with([](Values& v) { v.x = 7; })},
        {"!!y3", start, true, with([](Values& v) { v.y = 3; })},
        {"!!y", with([](Values& v) { v.y = 8; }), true, with([](Values& v) { v.y = 4; })},
        {"!!#0", start, true, with([](Values& v) { v.hash = 0; })},
        {"!!#7", start, true, with([](Values& v) { v.hash = 7; })},
        {"!!#8", start, true, with([](Values& v) { v.hash = 3; })},
        {"!!#", start, true, with([](Values& v) { v.hash = 3; })},
        {"!!#!", start, true, with([](Values& v) { v.hash = 3; })},  // below the digits
        {"!!/2", start, true, with([](Values& v) { v.snap = 2; })},
        {"!!/0", start, true, with([](Values& v) { v.snap = 0; })},
        {"!!/3", start, true, with([](Values& v) { v.snap = 0; })},
        {"!!/ ", start, true, with([](Values& v) { v.snap = 0; })},
        {"!!-3", start, true, with([](Values& v) { v.line_type = 35; })},
        {"!!-9", with([](Values& v) { v.line_type = 21; }), true,
         with([](Values& v) { v.line_type = 91; })},
        {"!!-0", with([](Values& v) { v.line_type = 35; }), true,
         with([](Values& v) { v.line_type = 5; })},
        // A byte that is no digit: the tens digit goes back to 0, the CAD
        // line type stays.
        {"!!-", with([](Values& v) { v.line_type = 35; }), true,
         with([](Values& v) { v.line_type = 5; })},
        {"!!- ", with([](Values& v) { v.line_type = 35; }), true,
         with([](Values& v) { v.line_type = 5; })},
        {"!!-x", with([](Values& v) { v.line_type = 35; }), true,
         with([](Values& v) { v.line_type = 5; })},
        {"!!-\x82\x52", with([](Values& v) { v.line_type = 35; }), true,  // full-width 3
         with([](Values& v) { v.line_type = 5; })},
        // A line type read negative keeps its units digit as a magnitude.
        {"!!-3", with([](Values& v) { v.line_type = -5; }), true,
         with([](Values& v) { v.line_type = 35; })},
        // Not macros: nothing changes.
        {"!x7", start, false, start},
        {"!!X7", start, false, start},
        {"!!z7", start, false, start},
        {" !!x7", start, false, start},
        {"", start, false, start},
        {std::string("!!\0x7", 5), start, false, start},
    };
    for (const MacroCase& c : cases) {
        Values v = c.before;
        // The braces bind references to the members of v, so the macro writes straight into the
        // copy that is compared below.
        const bool applied = apply_item_macro(c.item, {v.x, v.y, v.hash, v.snap, v.line_type});
        EXPECT_EQ(applied, c.is_macro) << c.item;
        EXPECT_EQ(v, c.after) << c.item;
    }
}

TEST(ItemMacros, NoFourthByteEverLeavesAValueOutOfRange) {
    for (int b = 0; b < 256; ++b) {
        for (const char tag : {'x', 'y', '#', '/', '-'}) {
            // New for every tag, so a value set by one macro cannot hide what the next one does.
            Values v;
            v.line_type = 7;
            std::string item = std::string("!!") + tag;
            // Byte 0 stands for the missing fourth byte; the item then ends after its tag.
            if (b != 0) item += static_cast<char>(b);
            // The starting values already lie in their ranges, so a macro that was not applied
            // would pass all the checks below; this assertion rules that out.
            ASSERT_TRUE(apply_item_macro(item, {v.x, v.y, v.hash, v.snap, v.line_type})) << item;
            EXPECT_TRUE(v.x >= 1 && v.x <= 9) << b;
            EXPECT_TRUE(v.y >= 1 && v.y <= 9) << b;
            EXPECT_TRUE(v.hash >= 0 && v.hash <= 7) << b;
            EXPECT_TRUE(v.snap >= 0 && v.snap <= 2) << b;
            EXPECT_TRUE(v.line_type >= 0 && v.line_type <= 99) << b;
            // Holds for all five tags: four leave the 7 alone, and "!!-" replaces only the tens
            // digit, as in 37 for "!!-3".
            EXPECT_EQ(v.line_type % 10, 7) << b;
        }
    }
}

TEST(ItemMacros, AreTestedInTheirOrderAgainstTheFirstThreeBytes) {
    // "!!!x" contains "!!x" from its second byte on, but only the start of the item counts. An
    // Edit item is no macro; is_edit_item recognises it separately.
    const std::pair<std::string, ItemMacro> cases[] = {
        {"!!x", ItemMacro::mouse_x_step}, {"!!y2", ItemMacro::mouse_y_step},
        {"!!#", ItemMacro::mouse_hash},   {"!!/1", ItemMacro::leader_snap},
        {"!!-2", ItemMacro::leader_gap},  {"!!", ItemMacro::none},
        {"!!!x", ItemMacro::none},        {"Edit", ItemMacro::none},
    };
    for (const auto& [item, macro] : cases) EXPECT_EQ(item_macro_of(item), macro) << item;
}

TEST(EditItems, ContainEditAnywhereCaseSensitive) {
    // The mark may stand anywhere before the first NUL: "x", NUL, "Edit" is cut to "x" and is not
    // found. Both items with a NUL are given their length so that the bytes behind it reach the
    // function.
    const std::pair<std::string, bool> cases[] = {
        {"Edit", true},
        {"Edit this dictionary", true},
        {"\x8e\xab\x8f\x91"
         "Edit",
         true},  // 辞書Edit
        {"noEditing", true},
        {"edit", false},
        {"EDIT", false},
        {"Edi", false},
        {"Ed it", false},
        {std::string("Ed\0it", 5), false},
        {std::string("x\0Edit", 6), false},  // after the row's end
        {"", false},
    };
    for (const auto& [item, edit] : cases) EXPECT_EQ(is_edit_item(item), edit) << item;
}

}  // namespace
}  // namespace kobiran
