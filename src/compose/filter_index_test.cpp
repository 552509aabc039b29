#include "compose/filter_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/filter_match.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

class FilterIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("history.txt", sjis_dos_file({"#history v200", "EVﾎｰﾙ", "会議室A", "窓"}));
        dir.write("か.TWD", sjis_dos_file({"前書き", "/会議", "カイギシツ", "", "大会議室", "//",
                                           "小会議室", "/扉", "木製扉"}));
        dir.write("室名.TWD", sjis_dos_file({"/住宅", "玄関ホール", "EVホール"}));
    }
    /// The files in the current directory, as a run finds them there.
    void refresh() { index.refresh("history.txt", history_start(), ""); }
    /// Where the first history line starts: after the settings line.
    static std::int64_t history_start() { return 15; }  // "#history v200" CR LF
    /// Removes a file of the directory (its name in UTF-8 on every system).
    void remove_file(const char8_t* name) const {
        ASSERT_TRUE(std::filesystem::remove(dir.path() / std::filesystem::path(name)))
            << dir.path();
    }
    /// The hits of a UTF-8 text as "source:text" in order.
    std::vector<std::string> hits_of(const std::string& utf8) {
        FilterHits hits;
        index.find(utf8_to_cp932(utf8), hits);
        return listed(hits);
    }
    std::vector<std::string> listed(const FilterHits& hits) const {
        std::vector<std::string> out;
        for (const FilterHit& h : hits.hits)
            out.push_back(
                std::to_string(h.source) + ":" +
                cp932_to_utf8(index.source(static_cast<int>(h.source)).item_text(h.item)));
        return out;
    }

    TempDir dir;
    CurrentDirectory here{dir.path()};
    FilterIndex index{system_files()};
};

TEST_F(FilterIndexTest, HitsComeFromTheHistoryFirstThenTheDictionariesInIndexOrder) {
    refresh();
    // か is source 2, 室名 source 11; headers, page breaks, blank lines and
    // the lines before the first header are no items.
    EXPECT_EQ(hits_of("かいぎ"), (std::vector<std::string>{"2:カイギシツ"}));
    EXPECT_EQ(hits_of("会議"), (std::vector<std::string>{"0:会議室A", "2:大会議室", "2:小会議室"}));
    EXPECT_EQ(hits_of("ＥＶホール"), (std::vector<std::string>{"0:EVﾎｰﾙ", "11:EVホール"}));
    EXPECT_EQ(hits_of("前書き"), std::vector<std::string>{});
    EXPECT_EQ(hits_of("/"), std::vector<std::string>{});
    // An empty text: every history row, newest first.
    EXPECT_EQ(hits_of(""), (std::vector<std::string>{"0:EVﾎｰﾙ", "0:会議室A", "0:窓"}));
    EXPECT_EQ(index.dictionaries_opened(), 2);
}

TEST_F(FilterIndexTest, EachItemKnowsItsSectionPageAndRowAsThePanelsShowIt) {
    refresh();
    FilterHits hits;
    index.find(utf8_to_cp932("会議室"), hits);
    ASSERT_EQ(hits.hits.size(), 3u);
    const FilterSource& ka = index.source(2);
    // 大会議室: section 0, page 0, row 3 (the header is row 0, then カイギシツ
    // and a blank row); 小会議室 after the page break: page 1, row 0.
    const FilterPlace big = ka.place_of(hits.hits[1].item);
    EXPECT_EQ(big.section, 0);
    EXPECT_EQ(big.page, 0);
    EXPECT_EQ(big.row, 3);
    const FilterPlace small = ka.place_of(hits.hits[2].item);
    EXPECT_EQ(small.page, 1);
    EXPECT_EQ(small.row, 0);
    EXPECT_EQ(utf8_of(ka.labels[1].data()), "扉  ");
}

TEST_F(FilterIndexTest, AFileIsReadAgainOnlyWhenItHasChanged) {
    refresh();
    const std::uint64_t first = index.reading();
    refresh();
    EXPECT_EQ(index.reading(), first);  // nothing changed: nothing read
    EXPECT_EQ(hits_of("扉"), (std::vector<std::string>{"2:木製扉"}));

    // The editor rewrote か.TWD: it alone is read again.
    dir.write("か.TWD", sjis_dos_file({"/扉", "鋼製扉", "木製扉"}));
    refresh();
    EXPECT_EQ(index.reading(), first + 1);
    EXPECT_EQ(hits_of("扉"), (std::vector<std::string>{"2:鋼製扉", "2:木製扉"}));

    // A file removed: its items are gone; a new one is read.
    remove_file(u8"室名.TWD");
    dir.write("図名.TWD", sjis_dos_file({"/平面", "EVホール平面図"}));
    refresh();
    EXPECT_EQ(hits_of("evホール"), (std::vector<std::string>{"0:EVﾎｰﾙ", "12:EVホール平面図"}));
    EXPECT_EQ(index.dictionaries_opened(), 2);
}

TEST_F(FilterIndexTest, FilesReadAPieceAStepMakeTheIndexReadAtOnceWhateverChangesMeanwhile) {
    // か as large as a dictionary gets, its texts repeated across sections
    // and in 室名 (the repeats are found over several steps too).
    std::vector<std::string> big;
    for (int s = 0; s < 20; ++s) {
        big.push_back("/s" + std::to_string(s));
        for (int i = 0; i < 1199; ++i)
            big.push_back(i % 3 == 0 ? "会議室" + std::to_string(i % 300)
                                     : "扉 " + std::to_string(s) + "-" + std::to_string(i));
    }
    dir.write("か.TWD", sjis_dos_file(big));
    dir.write("室名.TWD", sjis_dos_file({"/共用", "会議室12", "EVホール"}));
    constexpr std::size_t BIG_ITEMS = 20 * 1199;
    const auto same_as_read_at_once = [&](const FilterIndex& stepped, const char* when) {
        FilterIndex at_once{system_files()};
        at_once.refresh("history.txt", history_start(), "");
        for (int s = 0; s < FILTER_SOURCE_COUNT; ++s)
            EXPECT_EQ(stepped.source(s).item_count, at_once.source(s).item_count)
                << when << ", source " << s;
        for (const char* query : {"会議室12", "会議", "扉 7-", "ホール"}) {
            FilterHits a;
            FilterHits b;
            stepped.find(utf8_to_cp932(query), a);
            at_once.find(utf8_to_cp932(query), b);
            ASSERT_EQ(a.hits.size(), b.hits.size()) << when << ", " << query;
            EXPECT_FALSE(b.hits.empty()) << query;
            for (std::size_t k = 0; k < a.hits.size(); ++k) {
                EXPECT_EQ(a.hits[k].source, b.hits[k].source) << when << ", " << query;
                EXPECT_EQ(a.hits[k].item, b.hits[k].item) << when << ", " << query;
                EXPECT_EQ(stepped.is_repeat(a.hits[k]), at_once.is_repeat(b.hits[k]));
                EXPECT_EQ(stepped.repeats_of(a.hits[k]).size(), at_once.repeats_of(b.hits[k]).size())
                    << when << ", " << query;
            }
        }
    };
    const auto step_until = [&](const std::function<bool()>& done) {
        for (int steps = 0; !done(); ++steps) {
            ASSERT_LT(steps, 10000) << "the steps never got there";
            ASSERT_TRUE(index.refresh_step("history.txt", history_start(), ""));
        }
    };

    // Step by step to the end: か is read over several steps.
    int steps_reading_big = 0;
    while (index.refresh_step("history.txt", history_start(), "")) {
        const std::size_t n = index.source(2).item_count;
        if (n > 0 && n < BIG_ITEMS) ++steps_reading_big;
    }
    EXPECT_GT(steps_reading_big, 2);
    same_as_read_at_once(index, "step by step");

    // か half read when 室名 changes and Tab reads everything (refresh).
    dir.write("か.TWD", sjis_dos_file(std::vector<std::string>(big.begin(), big.end() - 1)));
    step_until([&] {
        const std::size_t n = index.source(2).item_count;
        return n > 0 && n < BIG_ITEMS - 1;
    });
    if (HasFatalFailure()) return;
    dir.write("室名.TWD", sjis_dos_file({"/共用", "会議室7", "玄関ホール"}));
    refresh();
    same_as_read_at_once(index, "Tab while か was half read");

    // か itself changed while it is half read: read again once it is done.
    dir.write("か.TWD", sjis_dos_file(big));
    step_until([&] {
        const std::size_t n = index.source(2).item_count;
        return n > 0 && n < BIG_ITEMS - 1;
    });
    if (HasFatalFailure()) return;
    big[5] = "会議室 増";
    dir.write("か.TWD", sjis_dos_file(big));
    while (index.refresh_step("history.txt", history_start(), "")) {
    }
    same_as_read_at_once(index, "か changed while it was half read");
    EXPECT_EQ(hits_of("増"), (std::vector<std::string>{"2:会議室 増"}));
}

TEST_F(FilterIndexTest, ATextFoundInSeveralPlacesIsOneHitWhereItComesFirst) {
    dir.write("history.txt", sjis_dos_file({"#history v200", "会議室", "窓"}));
    dir.write("か.TWD", sjis_dos_file({"/会議", "会議室", "大会議室", "/小", "会議室", "Edit 窓",
                                       "!!x3 窓"}));
    dir.write("は.TWD", sjis_dos_file({"/建具", "Edit 窓", "!!x3 窓", "ｶｲｷﾞｼﾂ"}));
    refresh();
    // 会議室 of the history stands for the two of か; ｶｲｷﾞｼﾂ differs in its
    // bytes and is a hit of its own. Edit items and macros act: each stays.
    EXPECT_EQ(hits_of("会議"), (std::vector<std::string>{"0:会議室", "2:大会議室"}));
    EXPECT_EQ(hits_of("窓"), (std::vector<std::string>{"0:窓", "2:Edit 窓", "2:!!x3 窓",
                                                       "6:Edit 窓", "6:!!x3 窓"}));
    FilterHits hits;
    index.find(utf8_to_cp932("会議室"), hits);
    ASSERT_EQ(listed(hits), (std::vector<std::string>{"0:会議室", "2:大会議室"}));
    std::vector<std::string> repeats;
    for (const FilterHit& h : index.repeats_of(hits.hits[0])) {
        const FilterPlace place = index.source(static_cast<int>(h.source)).place_of(h.item);
        repeats.push_back(std::to_string(h.source) + ":" + std::to_string(place.section) + "/" +
                          std::to_string(place.row));
    }
    // か's 会議室 in section 0 (row 1) and in section 1 (row 1).
    EXPECT_EQ(repeats, (std::vector<std::string>{"2:0/1", "2:1/1"}));
    EXPECT_TRUE(index.repeats_of(hits.hits[1]).empty());
    EXPECT_EQ(hits_of("かいぎ"), (std::vector<std::string>{"6:ｶｲｷﾞｼﾂ"}));

    // The history changed: the repeats are found again.
    dir.write("history.txt", sjis_dos_file({"#history v200", "窓"}));
    refresh();
    EXPECT_EQ(hits_of("会議"), (std::vector<std::string>{"2:会議室", "2:大会議室"}));
}

TEST_F(FilterIndexTest, EachItemIsToldBackByteForByteFromItsFoldedForm) {
    // The index holds no item's text: each is told back from its folded
    // form. Texts of every form that folds, and texts that differ only in a
    // form (two hits, never one), with a line of raw bytes too.
    const std::vector<std::string> lines = {
        "EVﾎｰﾙ 3F", "ＥＶホール３Ｆ", "evほーる3f", "ｶﾞｷﾞﾊﾟﾋﾟｳﾞｧ", "ガギパピヴァ", "がぎぱぴ",
        "ゝゞヽヾ", "￥100 ＼200 \\300", "“引用” ＂ダブル＂ ＇シングル＇ \"'", "全角　空白",
        "Ｗ９００ｘＨ２０００ ｗ900XH2000", "φ100 ①㎡ 髙﨑 丼", "ｱﾞ ﾞﾟ ｰ ｡｢｣､･", "Edit 窓",
        "!!x3 窓",
    };
    std::vector<std::string> file = {"/形"};
    for (const std::string& line : lines) file.push_back(line);
    std::string bytes = sjis_dos_file(file);
    bytes += "\x81\x20\x80\xa0\xfd\x82\r\n";  // a first byte without a second, bytes of no character
    dir.write("か.TWD", bytes);
    // The same text in another dictionary, after an item without variants:
    // one hit with it.
    dir.write("室名.TWD", sjis_dos_file({"/住宅", "玄関ホール", "EVﾎｰﾙ 3F", "ｅｖほーる"}));
    refresh();
    const FilterSource& ka = index.source(2);
    const std::vector<std::uint32_t> items = ka.all_items();
    ASSERT_EQ(items.size(), lines.size() + 1);
    EXPECT_EQ(ka.item_count, items.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(ka.item_text(items[i]), utf8_to_cp932(lines[i])) << lines[i];
        EXPECT_EQ(ka.place_of(items[i]).row, static_cast<int>(i) + 1) << lines[i];
    }
    EXPECT_EQ(ka.item_text(items.back()), "\x81\x20\x80\xa0\xfd\x82");
    // Most texts take no more than their folded form and a byte or two.
    bool verbatim = true;
    EXPECT_TRUE(ka.item_variants(items[11], verbatim).empty()) << "φ100 ①㎡ 髙﨑 丼";
    EXPECT_FALSE(verbatim);
    // A byte a run of one form: EV, ﾎｰﾙ, F; がぎぱぴ.
    EXPECT_EQ(ka.item_variants(items[0], verbatim).size(), 3u) << "EVﾎｰﾙ 3F";
    EXPECT_EQ(ka.item_variants(items[5], verbatim).size(), 1u) << "がぎぱぴ";
    // Edit items and item macros stand alone.
    EXPECT_TRUE(ka.stands_alone(items[13]));
    EXPECT_TRUE(ka.stands_alone(items[14]));
    EXPECT_FALSE(ka.stands_alone(items[12]));
    // Texts that differ only in their forms are hits of their own.
    EXPECT_EQ(hits_of("evホール"),
              (std::vector<std::string>{"0:EVﾎｰﾙ", "2:EVﾎｰﾙ 3F", "2:ＥＶホール３Ｆ", "2:evほーる3f",
                                        "11:ｅｖほーる"}));
    FilterHits hits;
    index.find(utf8_to_cp932("EVﾎｰﾙ 3F"), hits);
    // Two words, each held by the three of か; the one of 室名 is the first's repeat.
    ASSERT_EQ(listed(hits),
              (std::vector<std::string>{"2:EVﾎｰﾙ 3F", "2:ＥＶホール３Ｆ", "2:evほーる3f"}));
    ASSERT_EQ(index.repeats_of(hits.hits[0]).size(), 1u);
    const FilterHit repeat = index.repeats_of(hits.hits[0])[0];
    EXPECT_EQ(repeat.source, 11u);
    EXPECT_EQ(index.source(11).place_of(repeat.item).row, 2);
    EXPECT_EQ(index.source(11).item_text(repeat.item), utf8_to_cp932("EVﾎｰﾙ 3F"));
}

TEST_F(FilterIndexTest, NoDictionaryLeavesTheHistory) {
    remove_file(u8"か.TWD");
    remove_file(u8"室名.TWD");
    refresh();
    EXPECT_EQ(index.dictionaries_opened(), 0);
    EXPECT_EQ(hits_of("ホール"), (std::vector<std::string>{"0:EVﾎｰﾙ"}));
}

TEST_F(FilterIndexTest, AUtf8DictionaryIsLookedThroughAsShiftJis) {
    // Saved by an editor in UTF-8: read through the dictionary reader as
    // the Shift-JIS lines it stands for.
    dir.write("図名.TWD", "/平面\r\nEVホール平面図\r\n");
    refresh();
    EXPECT_EQ(hits_of("ｅｖﾎｰﾙ"),
              (std::vector<std::string>{"0:EVﾎｰﾙ", "11:EVホール", "12:EVホール平面図"}));
    EXPECT_EQ(utf8_of(index.source(12).labels[0].data()), "平面");
}

TEST(FilterIndexRandom, HitsAreThoseOfAPlainScanWhetherFoundAfreshOrNarrowed) {
    // Random dictionaries of a small alphabet that mixes widths, kana forms,
    // case and two-byte characters whose second byte is an ASCII letter or
    // sign; every hit list is compared with filter_matches item by item.
    TempDir dir;
    const std::vector<std::string> alphabet = {"a",  "A",  "ａ", "\\", "ｶ", "ﾞ", "カ", "ガ", "か",
                                               "ソ", "表", "ー", "ｰ",  "ﾎ", "1", "１", " "};
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    const auto random_text = [&](int max_length) {
        std::string s;
        const int n = 1 + static_cast<int>(random() % static_cast<unsigned>(max_length));
        for (int k = 0; k < n; ++k) s += alphabet[pick(random)];
        return s;
    };
    std::vector<std::string> history = {"#history v200"};
    for (int k = 0; k < 40; ++k) history.push_back(random_text(12));
    dir.write("history.txt", sjis_dos_file(history));
    for (const char* name : {"あ", "な", "図名"}) {
        std::vector<std::string> lines;
        for (int s = 0; s < 3; ++s) {
            lines.push_back("/s" + std::to_string(s));
            for (int k = 0; k < 70; ++k) lines.push_back(random_text(20));
        }
        dir.write(std::string(name) + ".TWD", sjis_dos_file(lines));
    }
    CurrentDirectory here(dir.path());
    FilterIndex index{system_files()};
    index.refresh("history.txt", 15, "");
    // A blank (either width) separates words, each of which an item must
    // hold; a text of blanks alone is empty.
    const auto words_of = [](const std::string& text) {
        std::vector<std::string> words(1);
        for (std::size_t k = 0; k < text.size();) {
            const std::size_t n = is_sjis_lead(static_cast<unsigned char>(text[k])) ? 2 : 1;
            const std::string c = text.substr(k, n);
            k += n;
            if (c == " " || c == "\x81\x40") {
                if (!words.back().empty()) words.emplace_back();
            } else {
                words.back() += c;
            }
        }
        if (words.back().empty()) words.pop_back();
        return words;
    };
    // Each text once, where it comes first: a text found again is the same
    // hit (the history list of an empty text is shown as it is).
    const auto plain_scan = [&](const std::string& text) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
        std::set<std::string> seen;
        const std::vector<std::string> words = words_of(text);
        for (int s = 0; s < FILTER_SOURCE_COUNT; ++s) {
            const FilterSource& source = index.source(s);
            for (const std::uint32_t i : source.all_items()) {
                bool all = !words.empty() || s == FILTER_HISTORY_SOURCE;
                for (const std::string& word : words)
                    all = all && filter_matches(source.item_text(i), word);
                if (all && (words.empty() || seen.insert(source.item_text(i)).second))
                    expected.emplace_back(s, i);
            }
        }
        return expected;
    };
    const auto found = [](const FilterHits& hits) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const FilterHit& h : hits.hits) out.emplace_back(h.source, h.item);
        return out;
    };
    int nonempty = 0;
    for (int round = 0; round < 200; ++round) {
        // A text typed on character by character: each step narrowed from
        // the one before, and found afresh.
        const std::string typed = utf8_to_cp932(random_text(4));
        FilterHits narrowed;
        std::string text;
        for (std::size_t k = 0; k < typed.size();) {
            const bool two = is_sjis_lead(static_cast<unsigned char>(typed[k]));
            text += typed.substr(k, two ? 2 : 1);
            k += two ? 2 : 1;
            index.find(text, narrowed);
            FilterHits fresh;
            index.find(text, fresh);
            const auto expected = plain_scan(text);
            ASSERT_EQ(found(narrowed), expected) << cp932_to_utf8(text);
            ASSERT_EQ(found(fresh), expected) << cp932_to_utf8(text);
            nonempty += expected.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(nonempty, 100);  // the texts were found often enough to mean something
}

}  // namespace
}  // namespace kobiran
