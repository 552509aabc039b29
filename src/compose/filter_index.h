#pragma once
// The texts the filter panel looks through: every history line (the rows of
// the history list, newest first) and every item of the twelve dictionaries
// (in index order, section by section and page by page, as the panels show
// them). Each file is read once, through the same readers as the lists, and
// again only when it has changed (its size, time or identity); each item is
// kept in the filter's folded form (filter_match.h), the folded items of a
// file back to back, so that one scan over them finds every hit, with what
// tells its text back from that form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compose/dictionary_file.h"
#include "compose/dictionary_pages.h"
#include "compose/filter_query.h"
#include "compose/panel_state.h"
#include "compose/reading_dictionary.h"
#include "dos/file_environment.h"
#include "dos/file_stamp.h"
#include "screen/screen_map.h"

namespace kobiran {

/// Sources of the items: 0 the history, 1 + i the dictionary of index entry i.
inline constexpr int FILTER_HISTORY_SOURCE = 0;
inline constexpr int FILTER_SOURCE_COUNT = 1 + INDEX_ENTRY_COUNT;
/// The most history rows the filter keeps (a hand-made history file may be
/// longer than any run writes; its further rows are not looked through).
inline constexpr std::size_t FILTER_HISTORY_ROW_LIMIT = 1 << 16;

/// Where an item stands in its file: its section, page and row, as the
/// panels show it (a history row: section and page 0, its row of the page).
struct FilterPlace {
    int section = 0;
    int page = 0;
    int row = 0;
};

/// A page of a source's items (the items of up to 20 rows): where its first
/// item begins in the folded texts and in the variants, the rows that hold
/// an item, and those whose item has variants.
struct FilterPage {
    std::uint32_t folded_start = 0;
    std::uint32_t variants_start = 0;
    std::uint32_t rows : 20 = 0;  // bit r set: row r holds an item
    std::uint32_t section : 5 = 0;
    std::uint32_t page : 7 = 0;
    std::uint32_t varied : 20 = 0;  // bit r set: the item of row r has variants
};
static_assert(MAX_SECTIONS <= 32 && DICT_PAGE_LIMIT <= 128 && LIST_ROWS <= 20);

/// The items of one file. An item is named by where its folded text begins
/// in `folded`; the index holds no table of items.
struct FilterSource {
    /// The Shift-JIS path the items were read from.
    std::string path;
    /// The file as it was when it was read.
    FileStamp stamp;
    /// True once the file has been read (or tried).
    bool loaded = false;
    /// True when it could be opened then.
    bool opened = false;
    /// The number of items.
    std::uint32_t item_count = 0;
    /// The pages of items, in order.
    std::vector<FilterPage> pages;
    /// The items that hold a character with no Shift-JIS form (a UTF-8
    /// dictionary's, shown as 〓), in item order: the item and its first
    /// such character. Such an item is never taken into the text.
    std::vector<std::pair<std::uint32_t, UnconvertedCharacter>> unconverted;
    /// The items that act when taken (Edit items, item macros) or are
    /// refused (those with a character with no Shift-JIS form), in order:
    /// they are never one hit with another.
    std::vector<std::uint32_t> standing_alone;
    /// The items folded, each followed by a line feed (which no folded item
    /// holds, so no hit runs from one item into the next). The items' texts
    /// are not held beside them: each is told back from its folded form and
    /// its variants (filter_match.h), so the index holds about as many bytes
    /// as the files.
    std::string folded;
    /// Page by page, for each item that needs it what tells its text back
    /// from its folded form (most items need none or a byte or two), or its
    /// text as it stands when it cannot be told back so, each ending in
    /// ITEM_END.
    std::string variants;
    /// A dictionary's section labels, as the section column shows them.
    std::array<SectionLabel, MAX_SECTIONS> labels{};

    /// The item after `item` (folded.size() after the last).
    std::uint32_t next_item(std::uint32_t item) const;
    /// Every item, in order.
    std::vector<std::uint32_t> all_items() const;
    /// The item folded, without its line feed.
    std::string_view folded_item(std::uint32_t item) const {
        return std::string_view(folded).substr(item, next_item(item) - 1 - item);
    }
    /// The item as it stands (without its line end).
    std::string item_text(std::uint32_t item) const;
    /// Where it stands in its file.
    FilterPlace place_of(std::uint32_t item) const;
    /// What tells it back from its folded form; `verbatim` set when that is
    /// its text as it stands.
    std::string_view item_variants(std::uint32_t item, bool& verbatim) const;
    /// The variants of an item that has any, which begin at byte `k` of
    /// `variants`, and `k` moved past them.
    std::string_view next_item_variants(std::size_t& k, bool& verbatim) const;
    /// True for an Edit item, an item macro or an item with a character with
    /// no Shift-JIS form.
    bool stands_alone(std::uint32_t item) const;

  private:
    /// The page the item is on, and the number of the item on it.
    std::pair<std::size_t, int> page_and_number(std::uint32_t item) const;
};

/// Ends each item's variants (no variant byte is below 0x04).
inline constexpr char ITEM_END = '\x00';
/// Begins the variants of an item held as it stands: its length, its bytes.
inline constexpr char ITEM_AS_IT_STANDS = '\x01';

/// A hit: a source and its item (where the item's folded text begins), in
/// four bytes (a source's folded texts stay below 256 MiB: 65,536 history
/// rows or 24,000 dictionary rows of at most 127 bytes).
struct FilterHit {
    constexpr FilterHit() = default;
    constexpr FilterHit(std::uint32_t s, std::uint32_t i) : source(s & 0xFu), item(i & 0xFFFFFFFu) {}
    std::uint32_t source : 4 = 0;
    std::uint32_t item : 28 = 0;
};
static_assert(FILTER_SOURCE_COUNT <= 16);

/// The hits of a text, and what they were found for, so that the hits of a
/// text typed on from it are looked for among them alone.
struct FilterHits {
    /// The query the hits were found for.
    FilterQuery query;
    /// The index's reading (FilterIndex::reading) they were found in; 0 for none.
    std::uint64_t reading = 0;
    /// The items that hold the query as typed, then (from `by_text` on)
    /// those that hold it by a reading; each part in the index's order.
    std::vector<FilterHit> hits;
    std::size_t by_text = 0;
};

/// The first character with no Shift-JIS form of item i of the source, or
/// nullptr when it holds none.
const UnconvertedCharacter* unconverted_of(const FilterSource& source, std::uint32_t item);

class FilterIndex {
  public:
    /// An index of the files in `files`.
    explicit FilterIndex(FileEnvironment& files) : files_(&files) {}
    FileEnvironment& files() const { return *files_; }

    /// Looks at the history file and the twelve dictionaries under
    /// `data_dir` and reads those that have changed since they were read, or
    /// never were. The history rows start at byte `history_start` of its file
    /// (the first line after the settings line).
    void refresh(std::string_view history_path, std::int64_t history_start,
                 std::string_view data_dir);
    /// refresh() a piece at a time, for the idle time between keys: looks at
    /// the files from where the last step stopped and reads the next one
    /// that has changed, or, once all have been looked at, brings what is
    /// worked out over all of them up to date. True when it did either;
    /// false when every file was as it had been read.
    bool refresh_step(std::string_view history_path, std::int64_t history_start,
                      std::string_view data_dir);

    /// The items of source s (0..12).
    const FilterSource& source(int s) const { return sources_[static_cast<std::size_t>(s)]; }
    /// The dictionaries that could be opened when they were read.
    int dictionaries_opened() const;
    /// Bumped whenever a file is read again: hits found before are stale.
    std::uint64_t reading() const { return reading_; }
    /// The bytes the index holds (items, folded texts, their variants).
    std::size_t bytes_held() const;

    /// True when an item before this one (in the order of the hits) has the
    /// same text: the two are one hit, shown where the first one stands.
    /// Items that act (Edit items, item macros) and items with a character
    /// that has no Shift-JIS form are never one with another.
    bool is_repeat(const FilterHit& hit) const;
    /// The later items with the same text as `hit` (which is no repeat), in
    /// the order of the hits; empty for most.
    const std::vector<FilterHit>& repeats_of(const FilterHit& hit) const;

    /// The hits of the Shift-JIS `text` (filter_query.h): those that hold
    /// it as typed, then those that hold it by a reading, each part in
    /// order: the history first, then the dictionaries in index order. An
    /// empty text is held by every history row and by no dictionary item.
    /// When `hits` holds the hits of a query that the new one narrows, found
    /// in this reading, only those are looked at again.
    void find(std::string_view text, FilterHits& hits) const;

    /// Where the reading dictionary is (empty: reading search off); it is
    /// read for the items at the next refresh.
    void use_reading_dictionary(const std::filesystem::path& directory);
    /// True when the items can be found by their readings.
    bool reading_search_on() const { return readings_.ready(); }
    const ReadingDictionary& readings() const { return readings_; }

  private:
    /// find() but for the room left in the hits' vector.
    void find_unfitted(std::string_view text, FilterHits& hits) const;
    /// The repeats found again over all sources, so many items a step.
    /// link_source links the items of source s from the one that begins at
    /// `from` on, adding the work of each to `work` until it reaches the
    /// step's, and returns where it stopped (the folded text's size once the
    /// source is done).
    void start_linking();
    void start_pass(int pass);
    void grow_slots();
    std::uint32_t link_source(int s, std::uint32_t from, std::uint32_t& work);
    void finish_linking();
    /// A source read to its end: its buffers fitted, the hits stale.
    void finish_source(FilterSource& source);

    /// A dictionary file being read, a few sections a step.
    struct FileBeingRead {
        explicit FileBeingRead(FileEnvironment& files) : d(files) {}
        int source = 0;
        int next_section = 0;
        Dictionary d;
        DictionaryPages pages;
    };

    std::array<FilterSource, FILTER_SOURCE_COUNT> sources_{};
    /// The source refresh_step looks at next.
    int next_source_ = 0;
    /// A file was read since the repeats and byte counts were worked out.
    bool unlinked_ = false;
    /// The source the repeats are found in next; -1 when not under way.
    int linking_ = -1;
    /// Where its items go on (a folded text's offset).
    std::uint32_t linking_item_ = 0;
    /// The dictionary being read, when one is (it is read to its end
    /// before any other file is looked at).
    std::unique_ptr<FileBeingRead> file_being_read_;
    /// While the repeats are found: an open table of the texts met so far
    /// (each slot an item as source << 28 | item, + 1; 0 for none).
    std::vector<std::uint32_t> slots_;
    std::size_t slots_used_ = 0;
    /// The repeats are found in LINK_PASSES passes over all sources, each
    /// for the texts whose hash falls to it, so that the table holds a
    /// quarter of the texts at a time; the pass under way (-1 before the
    /// first).
    static constexpr int LINK_PASSES = 4;
    int linking_pass_ = -1;
    /// Where the repeats that this pass finds in the source being linked begin.
    std::size_t pass_repeats_from_ = 0;
    /// The repeats of each source, in order; or, where they are so many
    /// that it takes less room, one bit for each byte of its folded texts,
    /// set where a repeat begins.
    std::array<std::vector<std::uint32_t>, FILTER_SOURCE_COUNT> repeated_{};
    std::array<std::vector<std::uint64_t>, FILTER_SOURCE_COUNT> repeat_bits_{};
    /// The repeats of each item that has any, by source << 32 | item.
    std::unordered_map<std::uint64_t, std::vector<FilterHit>> repeats_;
    std::uint64_t reading_ = 0;
    /// How often each byte value occurs in the folded texts.
    std::array<std::uint64_t, 256> byte_counts_{};
    FileEnvironment* files_;
    ReadingDictionary readings_;
    /// The reading of the index that the reading dictionary was made for.
    std::uint64_t readings_made_for_ = 0;
    /// The reading of the index that the lookup being made was begun for.
    std::uint64_t readings_begun_for_ = 0;
};

/// Reads the history rows of a file into `source` (its path set).
void read_history_source(FileEnvironment& files, FilterSource& source, std::int64_t history_start);
/// Reads the items of a dictionary file into `source` (its path set).
void read_dictionary_source(FileEnvironment& files, FilterSource& source);

}  // namespace kobiran
