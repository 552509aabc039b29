#include "compose/reading_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/filter_index.h"
#include "compose/filter_match.h"
#include "compose/filter_query.h"
#include "environment.h"
#include "faulty_files_fixture.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

/// The filter's index over a few items, with the reading dictionary that a
/// run of this build finds (Debian's cmigemo-common on POSIX, the folder
/// beside the program on Windows).
class ReadingSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("history.txt", sjis_dos_file({"#history v200", "マド枠", "会議室A", "S=1/50 (3)"}));
        dir.write("室名.TWD", sjis_dos_file({"/住宅", "玄関ホール", "階段", "床", "会議室"}));
        dir.write("か.TWD", sjis_dos_file({"/建具", "窓", "腰窓", "アルミサッシ窓", "アルミ笠木",
                                           "木製扉"}));
        place = find_reading_dictionary(system_files());
        ASSERT_FALSE(place.directory.empty())
            << "no reading dictionary: scripts/install-deps.sh installs cmigemo-common ("
            << place.notice << ")";
        index.use_reading_dictionary(place.directory);
        index.refresh("history.txt", 15, "");
        ASSERT_TRUE(index.reading_search_on());
    }
    /// The hits of a UTF-8 text as their texts, in order; those found by a
    /// reading marked with "~".
    std::vector<std::string> hits_of(const std::string& utf8) {
        FilterHits hits;
        index.find(utf8_to_cp932(utf8), hits);
        std::vector<std::string> out;
        for (std::size_t k = 0; k < hits.hits.size(); ++k) {
            const FilterHit& h = hits.hits[k];
            out.push_back((k >= hits.by_text ? "~" : "") +
                          cp932_to_utf8(index.source(static_cast<int>(h.source)).item_text(h.item)));
        }
        return out;
    }

    TempDir dir;
    CurrentDirectory here{dir.path()};
    ReadingPlace place;
    FilterIndex index{system_files()};
};

using Hits = std::vector<std::string>;

TEST_F(ReadingSearchTest, AReadingInKanaOrRomajiFindsItsWordAsItIsTyped) {
    struct Case {
        const char* query;
        Hits hits;
    };
    const Case cases[] = {
        // Each prefix of the reading as it is typed.
        {"げ", {"~玄関ホール"}},
        {"げん", {"~玄関ホール"}},
        {"げんか", {"~玄関ホール"}},
        {"げんかん", {"~玄関ホール"}},
        {"げんかんほ", {"~玄関ホール"}},  // 玄関 by its reading, ホ as typed
        // Katakana of either width, and romaji in either width and case.
        {"ゲンカン", {"~玄関ホール"}},
        {"ｹﾞﾝｶﾝ", {"~玄関ホール"}},
        {"genka", {"~玄関ホール"}},
        {"GENKAN", {"~玄関ホール"}},
        {"ｇｅｎｋａｎ", {"~玄関ホール"}},
        {"かいだん", {"~階段"}},
        {"kaidan", {"~階段"}},
        {"ゆか", {"~床"}},
        // The literal hit (マド枠 holds マド as typed) before the readings.
        {"まど", {"マド枠", "~窓", "~腰窓", "~アルミサッシ窓"}},
        {"ﾏﾄﾞ", {"マド枠", "~窓", "~腰窓", "~アルミサッシ窓"}},
        // Romaji is a reading: マド枠 holds it by its kana.
        {"mado", {"~マド枠", "~窓", "~腰窓", "~アルミサッシ窓"}},
        // A reading typed in pieces: 玄関 read げんかん, then ほーる as typed.
        {"げんかんほーる", {"~玄関ホール"}},
        {"genkanho-ru", {"~玄関ホール"}},
        {"あるみさっしまど", {"~アルミサッシ窓"}},
        {"こしまど", {"~腰窓"}},
        // As typed, every item that holds the text, and no reading adds one.
        {"アルミ", {"アルミサッシ窓", "アルミ笠木"}},
        {"会議室", {"会議室A", "会議室"}},
        {"かいぎしつ", {"~会議室A", "~会議室"}},
        // Words: each must be held, in any order, as typed or by reading.
        {"まど あるみ", {"~アルミサッシ窓"}},
        {"あるみ まど", {"~アルミサッシ窓"}},
        {"アルミ　窓", {"アルミサッシ窓"}},  // a full-width blank separates words too
        {"窓 こし", {"~腰窓"}},
        {"まど かさぎ", {}},
        {" まど  ", {"マド枠", "~窓", "~腰窓", "~アルミサッシ窓"}},
        // No reading leads there.
        {"まどり", {}},
        {"zzz", {}},
        // The dictionary's signs, digits and Latin letters are no words the
        // filter reads: かっこ is "(", さん "3" there.
        {"かっこ", {}},
        {"さん", {}},
        // A word of kana and digits, or of romaji and digits, is not read.
        {"まど1", {}},
        {"mado1", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(hits_of(c.query), c.hits) << c.query;
}

TEST_F(ReadingSearchTest, HitsNarrowedKeyByKeyAreThoseFoundAfresh) {
    // Typed on key by key, each query's hits found among the last ones are
    // those found from nothing, through the romaji's unfinished syllables.
    const char* typed[] = {"genkanho-ru", "madoarumi", "kosimado", "かいだん", "ｹﾞﾝｶﾝ"};
    for (const char* utf8 : typed) {
        const std::string sjis = utf8_to_cp932(utf8);
        FilterHits narrowed;
        for (std::size_t k = 0; k < sjis.size();) {
            k += is_sjis_lead(static_cast<unsigned char>(sjis[k])) ? 2 : 1;
            const std::string text = sjis.substr(0, k);
            index.find(text, narrowed);
            FilterHits fresh;
            index.find(text, fresh);
            EXPECT_EQ(narrowed.hits.size(), fresh.hits.size()) << cp932_to_utf8(text);
            EXPECT_EQ(narrowed.by_text, fresh.by_text) << cp932_to_utf8(text);
            for (std::size_t i = 0; i < fresh.hits.size() && i < narrowed.hits.size(); ++i) {
                EXPECT_EQ(narrowed.hits[i].source, fresh.hits[i].source) << cp932_to_utf8(text);
                EXPECT_EQ(narrowed.hits[i].item, fresh.hits[i].item) << cp932_to_utf8(text);
            }
        }
    }
    // The last query of the first: 玄関 read, ホール as typed ("-" is ー).
    EXPECT_EQ(hits_of("genkanho-ru"), (Hits{"~玄関ホール"}));
}

TEST_F(ReadingSearchTest, AHitShowsThePartThatEachWordMatched) {
    struct Case {
        const char* query;
        const char* item;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"まど", "アルミサッシ窓", {"窓"}},
        {"げんかん", "玄関ホール", {"玄関"}},
        {"げんかんほ", "玄関ホール", {"玄関ホ"}},  // the parts meet: one
        {"まど あるみ", "アルミサッシ窓", {"アルミ", "窓"}},
        {"ﾎｰﾙ", "玄関ホール", {"ホール"}},
        {"ホール", "玄関ﾎｰﾙ", {"ﾎｰﾙ"}},  // the half-width characters, marks and all
    };
    for (const Case& c : cases) {
        const FilterQuery query(utf8_to_cp932(c.query), &index.readings());
        const std::string item = utf8_to_cp932(c.item);
        std::vector<std::string> parts;
        for (const MatchedPart& part : query.matched_parts(item))
            parts.push_back(cp932_to_utf8(item.substr(part.begin, part.end - part.begin)));
        EXPECT_EQ(parts, c.parts) << c.query << " / " << c.item;
    }
}

TEST_F(ReadingSearchTest, OnlyTheEntriesWithWordsOfTheItemsAreHandedToTheLibrary) {
    // The dictionary holds some 160,000 entries; a handful have a word that
    // these few items may hold, and no more are kept.
    EXPECT_GT(index.readings().entries_kept(), 5u);
    EXPECT_LT(index.readings().entries_kept(), 2000u);
    // An item read again brings its words' entries in.
    dir.write("図名.TWD", sjis_dos_file({"/平面", "屋根伏図"}));
    EXPECT_EQ(hits_of("やね"), Hits{});
    index.refresh("history.txt", 15, "");
    EXPECT_EQ(hits_of("やね"), (Hits{"~屋根伏図"}));
}

TEST(ReadingSearchOff, AReadingDictionaryThatFindsNoRoomOnTheDiskLeavesNoFileBehind) {
    // The entries kept for the items go into a temporary file for the
    // library: a disk without room for it turns reading search off, and the
    // file cut short is deleted.
    TempDir dir;
    dir.write("history.txt", sjis_dos_file({"#history v200", "マド枠"}));
    CurrentDirectory here(dir.path());
    const ReadingPlace place = find_reading_dictionary(system_files());
    ASSERT_FALSE(place.directory.empty()) << place.notice;
    FaultyFiles files;
    files.fill_disk("*", 0);
    FilterIndex index{files};
    index.use_reading_dictionary(place.directory);
    index.refresh("history.txt", 15, "");
    EXPECT_FALSE(index.reading_search_on());
    EXPECT_EQ(files.calls_of(FileOperation::remove, "*"), 1);
    FilterHits hits;
    index.find(utf8_to_cp932("マド"), hits);
    EXPECT_EQ(hits.hits.size(), 1u) << "the history is still looked through as typed";

    files.clear();
    index.refresh("history.txt", 15, "");
    EXPECT_TRUE(index.reading_search_on()) << "tried again once there is room";
    EXPECT_EQ(files.calls_of(FileOperation::remove, "*"), 2) << "the file the library read";
}

TEST_F(ReadingSearchTest, TheLookupMadeAPieceAStepIsTheOneMadeAtOnceAndBegunAgainForAFileRead) {
    // The idle time's index: a step at a time. While the lookup is being
    // made, a file changes; the steps read it and make the lookup again,
    // for the texts as they now are.
    FilterIndex stepped{system_files()};
    stepped.use_reading_dictionary(place.directory);
    int steps_making = 0;
    bool changed = false;
    for (int step = 0; stepped.refresh_step("history.txt", 15, ""); ++step) {
        ASSERT_LT(step, 100000) << "the steps never end";
        if (!stepped.readings().preparing()) continue;
        ++steps_making;
        if (steps_making == 3 && !changed) {
            dir.write("図名.TWD", sjis_dos_file({"/平面", "屋根伏図"}));
            changed = true;
        }
    }
    ASSERT_TRUE(changed);
    // The dictionary is read in many pieces, not in one step.
    EXPECT_GT(steps_making, 10);
    ASSERT_TRUE(stepped.reading_search_on());
    index.refresh("history.txt", 15, "");
    EXPECT_EQ(stepped.readings().entries_kept(), index.readings().entries_kept());
    for (const char* query : {"やね", "まど", "げんかんほーる", "kaidan"}) {
        FilterHits at_once;
        FilterHits in_steps;
        index.find(utf8_to_cp932(query), at_once);
        stepped.find(utf8_to_cp932(query), in_steps);
        const auto items = [](const FilterHits& hits) {
            std::vector<std::pair<int, std::uint32_t>> out;
            for (const FilterHit& h : hits.hits) out.emplace_back(h.source, h.item);
            return out;
        };
        EXPECT_FALSE(at_once.hits.empty()) << query;
        EXPECT_EQ(items(in_steps), items(at_once)) << query;
        EXPECT_EQ(in_steps.by_text, at_once.by_text) << query;
    }
    EXPECT_EQ(hits_of("やね"), (Hits{"~屋根伏図"}));
}

TEST(ReadingSearchOff, WithoutADictionaryTheFilterFindsTheTextAsTypedAndSaysHowToTurnItOn) {
    TempDir dir;
    dir.write("history.txt", sjis_dos_file({"#history v200", "マド枠"}));
    dir.write("か.TWD", sjis_dos_file({"/建具", "窓", "腰窓"}));
    CurrentDirectory here(dir.path());
    {
        // A directory without migemo-dict named in the variable.
        ScopedEnvironment variable(READING_DICTIONARY_VARIABLE, dir.path().string());
        const ReadingPlace place = find_reading_dictionary(system_files());
        EXPECT_TRUE(place.directory.empty());
        EXPECT_NE(place.notice.find(READING_DICTIONARY_VARIABLE), std::string::npos) << place.notice;
    }
    FilterIndex index{system_files()};
    index.use_reading_dictionary(dir.path());  // no migemo-dict there
    index.refresh("history.txt", 15, "");
    EXPECT_FALSE(index.reading_search_on());
    FilterHits hits;
    index.find(utf8_to_cp932("まど"), hits);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_EQ(cp932_to_utf8(index.source(0).item_text(hits.hits[0].item)), "マド枠");
    index.find(utf8_to_cp932("窓 こし"), hits);
    ASSERT_EQ(hits.hits.size(), 0u);
    index.find(utf8_to_cp932("窓 腰"), hits);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_EQ(cp932_to_utf8(index.source(2).item_text(hits.hits[0].item)), "腰窓");
}

}  // namespace
}  // namespace kobiran
