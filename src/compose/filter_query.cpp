/*
 * Cuts the typed text into folded words and tells whether, and where, an item holds them, as typed
 * or through the words of their readings. The constructor gives each word a FoldedWordSet, a tree
 * walked one folded unit at a time; holds and matched_parts look for the typed form first and go
 * to that set only when it is not there. Offsets count bytes of folded text until matched_parts
 * turns them into offsets of the item.
 */
#include "compose/filter_query.h"

#include <algorithm>

#include "compose/filter_match.h"
#include "compose/reading_dictionary.h"

namespace kobiran {

// 0 can mean none because the root is nobody's child: add gives a new node the index
// nodes_.size(), which is at least 1.
std::uint32_t FoldedWordSet::child(std::uint32_t node, std::uint16_t code) const {
    const std::vector<Edge>& edges = nodes_[node].edges;
    const auto at = std::lower_bound(edges.begin(), edges.end(), code,
                                     [](const Edge& e, std::uint16_t c) { return e.code < c; });
    return at != edges.end() && at->code == code ? at->node : 0;
}

void FoldedWordSet::add(std::string_view folded_word) {
    if (folded_word.empty()) return;
    std::uint32_t node = 0;
    for (std::size_t k = 0; k < folded_word.size();) {
        // A word that holds a shorter one adds nothing: the shorter one
        // already matches wherever it would.
        if (nodes_[node].word) return;
        const std::size_t unit_start = k;
        const std::uint16_t code = next_folded_unit(folded_word, k);
        // Bit code & 63 of element code >> 6 marks a first unit: code 130 is bit 2 of element 2.
        // The test also keeps first_units_ free of duplicates.
        if (node == 0 && (first_codes_[code >> 6] >> (code & 63) & 1) == 0) {
            first_codes_[code >> 6] |= std::uint64_t{1} << (code & 63);
            first_units_.emplace_back(folded_word.substr(unit_start, k - unit_start));
        }
        std::uint32_t next = child(node, code);
        if (next == 0) {
            next = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            // The edge list is taken only after emplace_back, which may move the nodes and leave
            // an earlier reference dangling.
            std::vector<Edge>& edges = nodes_[node].edges;
            const auto at =
                std::lower_bound(edges.begin(), edges.end(), code,
                                 [](const Edge& e, std::uint16_t c) { return e.code < c; });
            edges.insert(at, Edge{code, next});
        }
        node = next;
    }
    // The loop tests a node before it reads the next unit, so the last node is tested here: the
    // same word added twice is kept once.
    if (nodes_[node].word) return;
    nodes_[node].word = true;
    words_.emplace_back(folded_word);
}

std::size_t FoldedWordSet::match_at(std::string_view folded, std::size_t at) const {
    const std::size_t n = folded.size();
    std::size_t k = at;
    std::uint32_t node = 0;
    // A short word added after a longer one leaves both in the tree, so the walk goes on past a
    // hit: with the units abc and then ab added, abcd gives the bytes of abc.
    std::size_t longest = 0;
    while (k < n) {
        node = child(node, next_folded_unit(folded, k));
        if (node == 0) break;
        if (nodes_[node].word) longest = k - at;
    }
    return longest;
}

std::pair<std::size_t, std::size_t> FoldedWordSet::find(std::string_view folded,
                                                        std::size_t from) const {
    if (empty()) return {npos, 0};
    const std::size_t n = folded.size();
    for (std::size_t k = from; k < n;) {
        const std::size_t start = k;
        const std::uint16_t first = next_folded_unit(folded, k);
        if ((first_codes_[first >> 6] >> (first & 63) & 1) == 0) continue;
        if (const std::size_t longest = match_at(folded, start); longest != 0)
            return {start, longest};
    }
    return {npos, 0};
}

namespace {

/// The words of a folded text: the runs between blanks.
std::vector<std::string> folded_words(std::string_view folded) {
    std::vector<std::string> words;
    std::size_t k = 0;
    while (k < folded.size()) {
        while (k < folded.size() && folded[k] == ' ') ++k;
        const std::size_t start = k;
        while (k < folded.size() && folded[k] != ' ') ++k;
        if (k > start) words.emplace_back(folded.substr(start, k - start));
    }
    return words;
}

/// True when the folded text holds the word as typed or by its reading.
bool holds_word(std::string_view folded, const FilterWord& word) {
    return folded.find(word.folded) != std::string_view::npos || word.reading.found_in(folded);
}

/// True when every text that holds `later` (as typed or by reading) holds
/// `earlier` too.
bool word_narrows(const FilterWord& later, const FilterWord& earlier) {
    if (later.folded.find(earlier.folded) == std::string::npos) return false;
    // An item may be held through any one of the later word's reading words, so a single one that
    // lacks the earlier word is enough to refuse.
    for (const std::string& reading_word : later.reading.words())
        if (!holds_word(reading_word, earlier)) return false;
    return true;
}

/// Joins parts that meet or overlap, in order.
std::vector<MatchedPart> joined(std::vector<MatchedPart> parts) {
    std::sort(parts.begin(), parts.end(),
              [](const MatchedPart& a, const MatchedPart& b) { return a.begin < b.begin; });
    std::vector<MatchedPart> out;
    for (const MatchedPart& part : parts) {
        // Parts that only touch are joined too: [0,2) and [2,4) give [0,4). The maximum keeps the
        // longer end when one part lies inside another, as [2,4) in [0,6).
        if (!out.empty() && part.begin <= out.back().end)
            out.back().end = std::max(out.back().end, part.end);
        else
            out.push_back(part);
    }
    return out;
}

}  // namespace

FilterQuery::FilterQuery(std::string_view text, const ReadingDictionary* readings) {
    for (std::string& folded : folded_words(fold_for_filter(text))) {
        FilterWord word;
        word.folded = std::move(folded);
        if (readings != nullptr && readings->ready() &&
            word.folded.find('\n') == std::string::npos)
            readings->add_reading_words(word.folded, word.reading);
        words_.push_back(std::move(word));
    }
}

FilterHold FilterQuery::holds(std::string_view folded_item, std::size_t from_word,
                              bool by_reading) const {
    // One word missing both ways refuses the item; one found by reading alone turns the whole
    // answer into by_reading. With no word left to test, the by_reading passed in decides.
    for (std::size_t w = from_word; w < words_.size(); ++w) {
        const FilterWord& word = words_[w];
        if (folded_item.find(word.folded) != std::string_view::npos) continue;
        if (!word.reading.found_in(folded_item)) return FilterHold::none;
        by_reading = true;
    }
    return by_reading ? FilterHold::by_reading : FilterHold::by_text;
}

bool FilterQuery::narrows(const FilterQuery& earlier) const {
    if (earlier.words_.size() > words_.size()) return false;
    // Words are paired by place, and extra later words can only narrow further. Going from ab to c
    // ab gives false unless c holds ab by itself, though every hit would hold ab.
    for (std::size_t i = 0; i < earlier.words_.size(); ++i)
        if (!word_narrows(words_[i], earlier.words_[i])) return false;
    return true;
}

std::vector<MatchedPart> FilterQuery::matched_parts(std::string_view item) const {
    std::string folded;
    std::vector<std::size_t> origins;
    fold_with_origins(item, folded, origins);
    std::vector<MatchedPart> parts;
    // origins is read at the end offset as well, so it needs an entry for folded.size() when a
    // match reaches the end of the text.
    const auto part_of = [&](std::size_t at, std::size_t length) {
        return MatchedPart{origins[at], origins[at + length]};
    };
    for (const FilterWord& word : words_) {
        if (const std::size_t at = folded.find(word.folded); at != std::string::npos) {
            parts.push_back(part_of(at, word.folded.size()));
            continue;
        }
        if (const auto [at, length] = word.reading.find(folded); at != FoldedWordSet::npos)
            parts.push_back(part_of(at, length));
    }
    return joined(std::move(parts));
}

}  // namespace kobiran
