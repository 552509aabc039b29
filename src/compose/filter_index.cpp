#include "compose/filter_index.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "compose/dictionary_pages.h"
#include "compose/filter_match.h"
#include "compose/item_macros.h"
#include "compose/list_row.h"
#include "compose/panel_state.h"
#include "dos/text_stream.h"

namespace kobiran {
namespace {

/// The row as an item's text: up to its first NUL, CR or LF (a long row
/// keeps its line feed once drawn; an item never holds it).
std::string_view row_text(const ListRow& row) {
    std::size_t n = 0;
    while (n < ROW_READ_LIMIT && row[n] != '\0' && row[n] != '\r' && row[n] != '\n') ++n;
    return {row.data(), n};
}

void clear_items(FilterSource& source) {
    source.item_count = 0;
    source.pages.clear();
    source.variants.clear();
    source.folded.clear();
    source.unconverted.clear();
    source.standing_alone.clear();
    for (SectionLabel& label : source.labels) label.fill('\0');
}

void add_item(FilterSource& source, std::string_view text, int section, int page, int row,
              bool stands_alone) {
    const auto s = static_cast<std::uint32_t>(section) & 0x1Fu;
    const auto p = static_cast<std::uint32_t>(page) & 0x7Fu;
    const std::uint32_t bit = std::uint32_t{1} << row;
    if (source.pages.empty() || source.pages.back().section != s ||
        source.pages.back().page != p || (source.pages.back().rows & bit) != 0) {
        FilterPage next;
        next.folded_start = static_cast<std::uint32_t>(source.folded.size());
        next.variants_start = static_cast<std::uint32_t>(source.variants.size());
        next.section = s & 0x1Fu;
        next.page = p & 0x7Fu;
        source.pages.push_back(next);
    }
    FilterPage& last = source.pages.back();
    last.rows = (last.rows | bit) & 0xFFFFFu;
    if (stands_alone) source.standing_alone.push_back(static_cast<std::uint32_t>(source.folded.size()));
    const std::size_t variants_before = source.variants.size();
    if (!fold_with_variants(text, source.folded, source.variants)) {
        source.variants.push_back(ITEM_AS_IT_STANDS);
        source.variants.push_back(static_cast<char>(text.size()));
        source.variants.append(text);
    }
    if (source.variants.size() != variants_before) {
        source.variants.push_back(ITEM_END);
        last.varied = (last.varied | bit) & 0xFFFFFu;
    }
    source.folded.push_back('\n');
    ++source.item_count;
}

/// The folded item, without its line feed.
std::string_view folded_item(const FilterSource& source, std::uint32_t item) {
    return source.folded_item(item);
}

/// The item that byte `at` of the folded texts lies in, looked for from
/// `from` on (an item's start at or before it).
std::uint32_t item_at(std::string_view folded, std::size_t from, std::size_t at) {
    std::size_t k = at;
    while (k > from && folded[k - 1] != '\n') --k;
    return static_cast<std::uint32_t>(k);
}

/// Finds `pattern` in folded text: memchr looks for the one byte of the
/// pattern that is rarest in the index's folded texts, and the pattern is
/// compared where that byte is found. A folded Japanese text has few byte
/// values and many repeats, on which a skipping search skips little; the
/// rarest byte is seldom met.
class PatternScan {
  public:
    PatternScan(std::string_view pattern, const std::array<std::uint64_t, 256>& byte_counts)
        : pattern_(pattern) {
        for (std::size_t k = 1; k < pattern.size(); ++k) {
            if (byte_counts[static_cast<unsigned char>(pattern[k])] <
                byte_counts[static_cast<unsigned char>(pattern[rare_])])
                rare_ = k;
        }
    }

    /// The position of the next occurrence at or after `from`, or npos.
    std::size_t next(std::string_view text, std::size_t from) const {
        const std::size_t m = pattern_.size();
        const char rare = pattern_[rare_];
        while (from + m <= text.size()) {
            const char* start = text.data() + from + rare_;
            const void* hit = std::memchr(start, rare, text.size() - (from + m) + 1);
            if (hit == nullptr) return std::string_view::npos;
            const auto at =
                static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - rare_;
            if (std::memcmp(text.data() + at, pattern_.data(), m) == 0) return at;
            from = at + 1;
        }
        return std::string_view::npos;
    }

  private:
    std::string_view pattern_;
    std::size_t rare_ = 0;  // the index of the pattern's rarest byte
};

/// Every item of the source that holds the pattern, by one scan over its
/// folded items.
void scan_source(const FilterSource& source, std::uint32_t s, const PatternScan& scan,
                 std::vector<FilterHit>& hits) {
    const std::string_view folded(source.folded);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = scan.next(folded, from);
        if (at == std::string_view::npos) return;
        const std::uint32_t item = item_at(folded, from, at);
        hits.push_back({s, item});
        from = source.next_item(item);
    }
}

/// When the words of a reading begin with up to this many characters, each
/// of those is looked for as a text is (memchr finds its rarest byte) and
/// the words are tried where it stands; else one scan looks every character
/// of the items up among the words' first ones.
constexpr std::size_t FEW_FIRST_CHARACTERS = 8;

/// Every item of the source that holds one of the words, in item order.
void scan_source_for_words(const FilterSource& source, std::uint32_t s, const FoldedWordSet& words,
                           const std::array<std::uint64_t, 256>& byte_counts,
                           std::vector<FilterHit>& hits) {
    const std::string_view folded(source.folded);
    if (words.first_units().size() > FEW_FIRST_CHARACTERS) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = words.find(folded, from).first;
            if (at == FoldedWordSet::npos) return;
            const std::uint32_t item = item_at(folded, from, at);
            hits.push_back({s, item});
            from = source.next_item(item);
        }
    }
    const std::size_t start = hits.size();
    for (const std::string& unit : words.first_units()) {
        const PatternScan scan(unit, byte_counts);
        const std::size_t before = hits.size();
        std::size_t from = 0;
        std::size_t item_from = 0;  // an item's start at or before `from`
        for (;;) {
            const std::size_t at = scan.next(folded, from);
            if (at == std::string_view::npos) break;
            if (words.match_at(folded, at) == 0) {
                from = at + unit.size();
                continue;
            }
            const std::uint32_t item = item_at(folded, item_from, at);
            hits.push_back({s, item});
            from = item_from = source.next_item(item);
        }
        std::inplace_merge(hits.begin() + static_cast<std::ptrdiff_t>(start),
                           hits.begin() + static_cast<std::ptrdiff_t>(before), hits.end(),
                           [](const FilterHit& a, const FilterHit& b) { return a.item < b.item; });
    }
    hits.erase(std::unique(hits.begin() + static_cast<std::ptrdiff_t>(start), hits.end(),
                           [](const FilterHit& a, const FilterHit& b) { return a.item == b.item; }),
               hits.end());
}

}  // namespace

void read_history_source(FileEnvironment& files, FilterSource& source, std::int64_t history_start) {
    clear_items(source);
    DosTextReader in(files);
    source.opened = in.open(source.path);
    if (!source.opened) return;
    in.seek(std::max<std::int64_t>(history_start, 0));
    ListRow row{};
    int r = 0;
    while (source.item_count < FILTER_HISTORY_ROW_LIMIT &&
           in.read_line(row.data(), ROW_READ_LIMIT)) {
        // As the history list has it once drawn.
        cut_shown_line_end(row);
        add_item(source, row_text(row), 0, 0, r, false);
        r = (r + 1) % LIST_ROWS;
        row.fill('\0');
    }
}

/// Opens the dictionary of a source to read its items: false when it
/// cannot be opened.
bool open_dictionary_source(FilterSource& source, Dictionary& d) {
    clear_items(source);
    source.opened = load_dictionary_file(d, source.path, false, {}, {}) != DICTIONARY_NOT_OPENED;
    if (!source.opened) return false;
    source.labels = d.section_label;
    return true;
}

/// The items of one section of the open dictionary, as its pages show them.
void read_dictionary_section(FilterSource& source, Dictionary& d, DictionaryPages& pages,
                             int section) {
    if (start_section(d, pages, section) < 0) return;
    for (int page = 0;; ++page) {
        const int end = read_dict_page(d, pages, page);
        if (end == PAGE_NOT_SHOWN) break;
        for (int r = 0; r < LIST_ROWS; ++r) {
            if (page == 0 && r == 0) continue;  // the section's header
            const std::string_view text = row_text(pages.item_rows[static_cast<std::size_t>(r)]);
            if (text.empty()) continue;
            const UnconvertedCharacter* c = unconverted_in_row(d, pages, r);
            if (c != nullptr)
                source.unconverted.emplace_back(static_cast<std::uint32_t>(source.folded.size()), *c);
            add_item(source, text, section, page, r,
                     c != nullptr || is_edit_item(text) || item_macro_of(text) != ItemMacro::none);
        }
        if (end == PAGE_END_OF_FILE || page >= pages.dict_last_page) break;
    }
}

std::uint32_t FilterSource::next_item(std::uint32_t item) const {
    const void* end = std::memchr(folded.data() + item, '\n', folded.size() - item);
    return static_cast<std::uint32_t>(static_cast<const char*>(end) - folded.data() + 1);
}

std::vector<std::uint32_t> FilterSource::all_items() const {
    std::vector<std::uint32_t> out;
    out.reserve(item_count);
    for (std::uint32_t item = 0; item < folded.size(); item = next_item(item)) out.push_back(item);
    return out;
}

std::pair<std::size_t, int> FilterSource::page_and_number(std::uint32_t item) const {
    const auto after = std::upper_bound(
        pages.begin(), pages.end(), item,
        [](std::uint32_t i, const FilterPage& p) { return i < p.folded_start; });
    const auto p = static_cast<std::size_t>(after - pages.begin() - 1);
    int number = 0;
    for (std::uint32_t k = pages[p].folded_start; k < item; k = next_item(k)) ++number;
    return {p, number};
}

namespace {

/// The row of a page's number-th item.
int row_of_number(const FilterPage& page, int number) {
    int row = 0;
    for (int seen = -1;; ++row) {
        if ((page.rows >> row & 1) != 0 && ++seen == number) return row;
    }
}

}  // namespace

FilterPlace FilterSource::place_of(std::uint32_t item) const {
    const auto [p, number] = page_and_number(item);
    const FilterPage& page = pages[p];
    return {static_cast<int>(page.section), static_cast<int>(page.page),
            row_of_number(page, number)};
}

std::string_view FilterSource::next_item_variants(std::size_t& k, bool& verbatim) const {
    const std::string_view all(variants);
    verbatim = all[k] == ITEM_AS_IT_STANDS;
    const std::size_t begin = verbatim ? k + 2 : k;
    const std::size_t end =
        verbatim ? begin + static_cast<unsigned char>(all[k + 1]) : all.find(ITEM_END, k);
    k = end + 1;
    return all.substr(begin, end - begin);
}

std::string_view FilterSource::item_variants(std::uint32_t item, bool& verbatim) const {
    const auto [p, number] = page_and_number(item);
    const FilterPage& page = pages[p];
    const int row = row_of_number(page, number);
    verbatim = false;
    if ((page.varied >> row & 1) == 0) return {};
    std::size_t k = page.variants_start;
    for (int r = 0; r < row; ++r)
        if ((page.rows & page.varied) >> r & 1) next_item_variants(k, verbatim);
    return next_item_variants(k, verbatim);
}

std::string FilterSource::item_text(std::uint32_t item) const {
    bool verbatim = false;
    const std::string_view variants_of_item = item_variants(item, verbatim);
    if (verbatim) return std::string(variants_of_item);
    return unfold_text(folded_item(item), variants_of_item);
}

bool FilterSource::stands_alone(std::uint32_t item) const {
    return std::binary_search(standing_alone.begin(), standing_alone.end(), item);
}

const UnconvertedCharacter* unconverted_of(const FilterSource& source, std::uint32_t item) {
    const auto found = std::lower_bound(
        source.unconverted.begin(), source.unconverted.end(), item,
        [](const std::pair<std::uint32_t, UnconvertedCharacter>& u, std::uint32_t i) {
            return u.first < i;
        });
    return found != source.unconverted.end() && found->first == item ? &found->second : nullptr;
}

namespace {

/// The work of one idle step: a dictionary's sections are read until so
/// many items are, the repeats found over so many items (about a millisecond
/// each).
constexpr std::uint32_t ITEMS_READ_PER_STEP = 2048;
constexpr std::uint32_t ITEMS_LINKED_PER_STEP = 2048;

}  // namespace

void FilterIndex::finish_source(FilterSource& source) {
    source.pages.shrink_to_fit();
    source.variants.shrink_to_fit();
    source.folded.shrink_to_fit();
    ++reading_;
    unlinked_ = true;
}

bool FilterIndex::refresh_step(std::string_view history_path, std::int64_t history_start,
                               std::string_view data_dir) {
    if (file_being_read_ != nullptr) {
        // The dictionary under way, a few sections more.
        FileBeingRead& file = *file_being_read_;
        FilterSource& source = sources_[static_cast<std::size_t>(file.source)];
        const std::uint32_t before = source.item_count;
        while (file.next_section < file.d.section_count &&
               source.item_count - before < ITEMS_READ_PER_STEP)
            read_dictionary_section(source, file.d, file.pages, file.next_section++);
        if (file.next_section < file.d.section_count) return true;
        close_dictionary(file.d);
        file_being_read_.reset();
        finish_source(source);
        return true;
    }
    if (linking_ >= 0) {
        // Every file as it is now: the repeats found source by source.
        // A step goes on to the next source, or the next pass, while its
        // work is not done.
        if (linking_pass_ < 0) start_linking();
        std::uint32_t work = 0;
        while (linking_ >= 0 && work < ITEMS_LINKED_PER_STEP * LINK_PASSES) {
            linking_item_ = link_source(linking_, linking_item_, work);
            if (linking_item_ < sources_[static_cast<std::size_t>(linking_)].folded.size())
                continue;
            linking_item_ = 0;
            if (++linking_ < FILTER_SOURCE_COUNT) continue;
            if (linking_pass_ + 1 < LINK_PASSES) {
                linking_ = 0;
                start_pass(linking_pass_ + 1);
            } else {
                finish_linking();
            }
        }
        return true;
    }
    for (; next_source_ < FILTER_SOURCE_COUNT; ++next_source_) {
        const int s = next_source_;
        FilterSource& source = sources_[static_cast<std::size_t>(s)];
        const std::string path = s == FILTER_HISTORY_SOURCE ? std::string(history_path)
                                                            : dictionary_file_path(data_dir, s - 1);
        const FileStamp stamp = files_->file_stamp(path);
        if (source.loaded && source.path == path && source.stamp == stamp) continue;
        source.path = path;
        source.stamp = stamp;
        source.loaded = true;
        ++next_source_;
        // Sized once for the file: its items hold no more bytes than it, and
        // folded seldom half as many again.
        const auto bytes = static_cast<std::size_t>(std::max<std::int64_t>(stamp.size, 0));
        source.folded.reserve(bytes + bytes / 8);
        if (s == FILTER_HISTORY_SOURCE) {
            read_history_source(*files_, source, history_start);
            finish_source(source);
            return true;
        }
        // A dictionary is opened (read and indexed) in this step, its
        // sections read in the next ones.
        auto file = std::make_unique<FileBeingRead>(*files_);
        file->source = s;
        if (open_dictionary_source(source, file->d))
            file_being_read_ = std::move(file);
        else
            finish_source(source);
        return true;
    }
    next_source_ = 0;
    if (unlinked_) {
        linking_ = 0;
        linking_pass_ = -1;
        return true;
    }
    if (!readings_.directory().empty() && readings_made_for_ != reading_) {
        // The reading dictionary's lookup for the words these texts may
        // hold, a piece a step (begun again when a file was read meanwhile).
        std::vector<std::string_view> texts;
        for (const FilterSource& source : sources_) texts.emplace_back(source.folded);
        if (!readings_.preparing() || readings_begun_for_ != reading_) {
            readings_.start_preparing();
            readings_begun_for_ = reading_;
        }
        if (!readings_.prepare_step(*files_, texts)) readings_made_for_ = reading_;
        return true;
    }
    return false;
}

void FilterIndex::refresh(std::string_view history_path, std::int64_t history_start,
                          std::string_view data_dir) {
    next_source_ = 0;
    // A reading dictionary that could not be read is tried again.
    if (!readings_.ready()) readings_made_for_ = 0;
    while (refresh_step(history_path, history_start, data_dir)) {
    }
}

void FilterIndex::use_reading_dictionary(const std::filesystem::path& directory) {
    if (directory == readings_.directory()) return;
    readings_.set_directory(directory);
    readings_made_for_ = 0;
}

namespace {

std::uint64_t hit_key(const FilterHit& hit) {
    return static_cast<std::uint64_t>(hit.source) << 32 | hit.item;
}

const std::vector<FilterHit> NO_REPEATS;

}  // namespace

namespace {

constexpr int SLOT_SOURCE_SHIFT = 28;

/// A hash of a folded form, eight bytes at a time (each item is hashed once
/// a pass): its top bits pick the pass that links it, the rest its slot.
std::uint64_t hash_of(std::string_view folded) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ folded.size();
    std::size_t k = 0;
    for (; k + 8 <= folded.size(); k += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, folded.data() + k, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, folded.data() + k, folded.size() - k);
    h ^= w;
    // Every bit of the words into the top bits and the low ones.
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

std::size_t first_slot(std::uint64_t h, std::size_t mask) { return static_cast<std::size_t>(h) & mask; }

int pass_of(std::uint64_t h, int passes) {
    return static_cast<int>((h >> 56) % static_cast<std::uint64_t>(passes));
}

}  // namespace

void FilterIndex::start_linking() {
    repeats_.clear();
    for (std::vector<std::uint32_t>& repeated : repeated_) repeated.clear();
    byte_counts_.fill(0);
    start_pass(0);
}

void FilterIndex::start_pass(int pass) {
    linking_pass_ = pass;
    // A pass links a quarter of the texts (those whose hash it takes): its
    // table is sized for a quarter of the items, a table of them all being
    // the index's largest passing block.
    std::size_t total = 0;
    for (const FilterSource& source : sources_) total += source.item_count;
    total /= LINK_PASSES;
    std::size_t size = 1024;
    while (size < total + total / 2) size *= 2;
    slots_.assign(size, 0);
    slots_used_ = 0;
}

void FilterIndex::grow_slots() {
    std::vector<std::uint32_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t slot : old) {
        if (slot == 0) continue;
        const std::uint32_t s = (slot - 1) >> SLOT_SOURCE_SHIFT;
        const std::uint32_t item = (slot - 1) & ((std::uint32_t{1} << SLOT_SOURCE_SHIFT) - 1);
        std::size_t k = first_slot(hash_of(sources_[s].folded_item(item)), mask);
        while (slots_[k] != 0) k = (k + 1) & mask;
        slots_[k] = slot;
    }
}

std::uint32_t FilterIndex::link_source(int s, std::uint32_t from, std::uint32_t& work) {
    const FilterSource& source = sources_[static_cast<std::size_t>(s)];
    std::vector<std::uint32_t>& repeated = repeated_[static_cast<std::size_t>(s)];
    if (from == 0) {
        if (linking_pass_ == 0)
            for (const char c : source.folded) ++byte_counts_[static_cast<unsigned char>(c)];
        pass_repeats_from_ = repeated.size();
    }
    std::uint32_t item = from;
    std::uint32_t next = item;
    // An item of another pass costs its hash alone: a quarter of one linked.
    for (; work < ITEMS_LINKED_PER_STEP * LINK_PASSES && item < source.folded.size(); item = next) {
        next = source.next_item(item);
        ++work;
        if (source.stands_alone(item)) continue;
        // The same text has the same folded form and variants, and the other
        // way round.
        const std::string_view folded =
            std::string_view(source.folded).substr(item, next - 1 - item);
        const std::uint64_t h = hash_of(folded);
        if (pass_of(h, LINK_PASSES) != linking_pass_) continue;
        work += LINK_PASSES - 1;
        bool verbatim = false;
        std::string_view variants;
        bool variants_known = false;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = first_slot(h, mask);; k = (k + 1) & mask) {
            if (slots_[k] == 0) {
                slots_[k] = (static_cast<std::uint32_t>(s) << SLOT_SOURCE_SHIFT | item) + 1;
                // Kept at most three quarters full, however the hashes fall.
                if (++slots_used_ * 4 > slots_.size() * 3) grow_slots();
                break;
            }
            const std::uint32_t slot = slots_[k] - 1;
            const FilterHit first{slot >> SLOT_SOURCE_SHIFT,
                                  slot & ((std::uint32_t{1} << SLOT_SOURCE_SHIFT) - 1)};
            const FilterSource& other = sources_[first.source];
            if (other.folded_item(first.item) != folded) continue;
            // The variants are looked up only for an item of the same folded form.
            if (!variants_known) {
                variants = source.item_variants(item, verbatim);
                variants_known = true;
            }
            bool other_verbatim = false;
            if (other.item_variants(first.item, other_verbatim) != variants ||
                other_verbatim != verbatim)
                continue;
            repeated.push_back(item);
            repeats_[hit_key(first)].push_back({static_cast<std::uint32_t>(s), item});
            break;
        }
    }
    if (item < source.folded.size()) return item;
    // The repeats of this pass, in order, merged into those of the passes before.
    std::inplace_merge(repeated.begin(),
                       repeated.begin() + static_cast<std::ptrdiff_t>(pass_repeats_from_),
                       repeated.end());
    if (linking_pass_ < LINK_PASSES - 1) return item;
    std::vector<std::uint64_t>& bits = repeat_bits_[static_cast<std::size_t>(s)];
    bits.clear();
    if (repeated.size() * 32 > source.folded.size()) {
        bits.assign(source.folded.size() / 64 + 1, 0);
        for (const std::uint32_t r : repeated) bits[r / 64] |= std::uint64_t{1} << (r % 64);
        repeated.clear();
    }
    repeated.shrink_to_fit();
    bits.shrink_to_fit();
    return item;
}

void FilterIndex::finish_linking() {
    slots_.clear();
    slots_.shrink_to_fit();
    linking_ = -1;
    linking_pass_ = -1;
    unlinked_ = false;
}

bool FilterIndex::is_repeat(const FilterHit& hit) const {
    const std::vector<std::uint64_t>& bits = repeat_bits_[hit.source];
    if (!bits.empty()) return (bits[hit.item / 64] >> (hit.item % 64) & 1) != 0;
    const std::vector<std::uint32_t>& repeated = repeated_[hit.source];
    return std::binary_search(repeated.begin(), repeated.end(), static_cast<std::uint32_t>(hit.item));
}

const std::vector<FilterHit>& FilterIndex::repeats_of(const FilterHit& hit) const {
    const auto found = repeats_.find(hit_key(hit));
    return found == repeats_.end() ? NO_REPEATS : found->second;
}

int FilterIndex::dictionaries_opened() const {
    int n = 0;
    for (int s = 1; s < FILTER_SOURCE_COUNT; ++s) n += source(s).opened ? 1 : 0;
    return n;
}

std::size_t FilterIndex::bytes_held() const {
    std::size_t n = sizeof(*this);
    for (const FilterSource& source : sources_)
        n += source.pages.capacity() * sizeof(FilterPage) + source.variants.capacity() +
             source.folded.capacity() + source.path.capacity() +
             source.unconverted.capacity() * sizeof(source.unconverted[0]) +
             source.standing_alone.capacity() * sizeof(std::uint32_t);
    for (const std::vector<std::uint32_t>& repeated : repeated_) n += repeated.capacity() * 4;
    for (const std::vector<std::uint64_t>& bits : repeat_bits_) n += bits.capacity() * 8;
    for (const auto& [key, repeats] : repeats_)
        n += sizeof(key) + sizeof(repeats) + repeats.capacity() * sizeof(FilterHit);
    return n;
}

namespace {

/// The hits kept without the room their vector grew to while they were
/// found (the hits of a short text may be most of the items; those of the
/// text typed on from it, or of the empty one, a few).
void fit(std::vector<FilterHit>& hits) {
    if (hits.capacity() - hits.size() > hits.size() / 8 + 64) hits.shrink_to_fit();
}

}  // namespace

void FilterIndex::find(std::string_view text, FilterHits& hits) const {
    find_unfitted(text, hits);
    fit(hits.hits);
}

void FilterIndex::find_unfitted(std::string_view text, FilterHits& hits) const {
    FilterQuery query(text, readings_.ready() ? &readings_ : nullptr);
    const bool narrowing = hits.reading == reading_ && !hits.query.empty() && !query.empty() &&
                           query.narrows(hits.query);
    hits.reading = reading_;
    if (query.empty()) {
        hits.query = std::move(query);
        hits.hits.clear();
        const FilterSource& history = source(FILTER_HISTORY_SOURCE);
        for (const std::uint32_t item : history.all_items())
            hits.hits.push_back({FILTER_HISTORY_SOURCE, item});
        hits.by_text = hits.hits.size();
        return;
    }
    // A line feed ends every folded item: a word holding one is in none.
    for (const FilterWord& word : query.words()) {
        if (word.folded.find('\n') == std::string::npos) continue;
        hits.query = std::move(query);
        hits.hits.clear();
        hits.by_text = 0;
        return;
    }
    std::vector<FilterHit> by_text;
    std::vector<FilterHit> by_reading;
    const auto sort_in = [&](const FilterHit& hit, std::size_t from_word, bool read) {
        const FilterSource& s = source(static_cast<int>(hit.source));
        switch (query.holds(folded_item(s, hit.item), from_word, read)) {
            case FilterHold::by_text:
                by_text.push_back(hit);
                break;
            case FilterHold::by_reading:
                by_reading.push_back(hit);
                break;
            case FilterHold::none:
                break;
        }
    };
    if (narrowing) {
        // The new hits are among the earlier ones. An item that holds the
        // new words as typed held the earlier ones so: the hits as typed
        // come from the earlier hits as typed, kept in place; those by
        // reading from either part, merged back into index order.
        std::vector<FilterHit> earlier = std::move(hits.hits);
        const std::size_t earlier_by_text = hits.by_text;
        // The words before the first that changed are held as typed by the
        // earlier hits as typed: only the rest are looked for there.
        std::size_t changed = 0;
        const std::vector<FilterWord>& before = hits.query.words();
        while (changed < before.size() && before[changed].folded == query.words()[changed].folded)
            ++changed;
        std::vector<FilterHit> read_of_typed;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < earlier_by_text; ++k) {
            const FilterHit hit = earlier[k];
            switch (query.holds(folded_item(source(static_cast<int>(hit.source)), hit.item),
                                changed, false)) {
                case FilterHold::by_text:
                    earlier[kept++] = hit;
                    break;
                case FilterHold::by_reading:
                    read_of_typed.push_back(hit);
                    break;
                case FilterHold::none:
                    break;
            }
        }
        std::vector<FilterHit> read_of_read;
        for (std::size_t k = earlier_by_text; k < earlier.size(); ++k) {
            const FilterHit hit = earlier[k];
            if (query.holds(folded_item(source(static_cast<int>(hit.source)), hit.item)) ==
                FilterHold::by_reading)
                read_of_read.push_back(hit);
        }
        earlier.resize(kept);
        hits.by_text = kept;
        std::merge(read_of_typed.begin(), read_of_typed.end(), read_of_read.begin(),
                   read_of_read.end(), std::back_inserter(earlier),
                   [](const FilterHit& a, const FilterHit& b) {
                       return a.source != b.source ? a.source < b.source : a.item < b.item;
                   });
        hits.hits = std::move(earlier);
        hits.query = std::move(query);
        return;
    } else {
        // The items that hold the first word as typed, and those that hold
        // it by its reading; the other words are looked for in them alone.
        const FilterWord& first = query.words().front();
        const PatternScan scan(first.folded, byte_counts_);
        std::vector<FilterHit> typed;
        std::vector<FilterHit> read;
        for (int s = 0; s < FILTER_SOURCE_COUNT; ++s) {
            typed.clear();
            read.clear();
            scan_source(source(s), static_cast<std::uint32_t>(s), scan, typed);
            if (!first.reading.empty())
                scan_source_for_words(source(s), static_cast<std::uint32_t>(s), first.reading,
                                      byte_counts_, read);
            if (query.words().size() == 1) {
                // The one word: as found, an item in both lists as typed.
                by_text.insert(by_text.end(), typed.begin(), typed.end());
                std::set_difference(read.begin(), read.end(), typed.begin(), typed.end(),
                                    std::back_inserter(by_reading),
                                    [](const FilterHit& a, const FilterHit& b) {
                                        return a.item < b.item;
                                    });
                continue;
            }
            // Both in item order: merged, each item once, as typed where it is.
            std::size_t t = 0;
            std::size_t r = 0;
            while (t < typed.size() || r < read.size()) {
                if (r == read.size() || (t < typed.size() && typed[t].item <= read[r].item)) {
                    if (r < read.size() && read[r].item == typed[t].item) ++r;
                    sort_in(typed[t++], 1, false);
                } else {
                    sort_in(read[r++], 1, true);
                }
            }
        }
    }
    // A text found more than once is one hit, where it is found first (its
    // repeats are found as it is: the same part holds them).
    const auto repeat = [&](const FilterHit& hit) { return is_repeat(hit); };
    by_text.erase(std::remove_if(by_text.begin(), by_text.end(), repeat), by_text.end());
    by_reading.erase(std::remove_if(by_reading.begin(), by_reading.end(), repeat),
                     by_reading.end());
    hits.by_text = by_text.size();
    hits.hits = std::move(by_text);
    hits.hits.insert(hits.hits.end(), by_reading.begin(), by_reading.end());
    hits.query = std::move(query);
}

}  // namespace kobiran
