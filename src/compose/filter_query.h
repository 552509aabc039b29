#pragma once
// What the filter looks for, worked out once per text typed: the words of
// the text (a blank, full-width or half-width, separates them), each in the
// filter's folded form (filter_match.h) and, where a reading dictionary is
// in use (reading_dictionary.h), with the folded words whose reading begins
// with it. An item is held when it holds every word, in any order, each as
// typed or by its reading; held by its text alone, it comes before the
// items held by a reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kobiran {

class ReadingDictionary;

/// A set of folded words, any of which a folded text may hold: a tree of
/// their characters, looked up at each character of the text.
class FoldedWordSet {
  public:
    /// Adds a folded word (an empty one is not taken).
    void add(std::string_view folded_word);
    bool empty() const { return nodes_.size() <= 1; }
    /// The words taken, as added (a word that held one taken before is
    /// not).
    const std::vector<std::string>& words() const { return words_; }

    /// The first place at or after byte `from` of `folded` (on a unit) where
    /// one of the words begins, and the bytes of the longest one found
    /// there; {npos, 0} when none is.
    std::pair<std::size_t, std::size_t> find(std::string_view folded, std::size_t from = 0) const;
    bool found_in(std::string_view folded) const { return find(folded).first != npos; }
    /// The bytes of the longest word that begins at byte `at` (on a unit)
    /// of `folded`; 0 when none does.
    std::size_t match_at(std::string_view folded, std::size_t at) const;
    /// The first characters of the words, each once, as folded units.
    const std::vector<std::string>& first_units() const { return first_units_; }

    static constexpr std::size_t npos = std::string_view::npos;

  private:
    struct Edge {
        std::uint16_t code;
        std::uint32_t node;
    };
    struct Node {
        std::vector<Edge> edges;  // sorted by code
        bool word = false;        // a word ends here
    };
    /// The node below `node` by `code`, or 0 for none.
    std::uint32_t child(std::uint32_t node, std::uint16_t code) const;

    std::vector<Node> nodes_{Node{}};  // node 0 is the root
    /// The codes that begin a word, one bit each.
    std::vector<std::uint64_t> first_codes_ = std::vector<std::uint64_t>(65536 / 64);
    std::vector<std::string> words_;
    std::vector<std::string> first_units_;
};

/// One word of the typed text.
struct FilterWord {
    /// The word folded.
    std::string folded;
    /// The folded words of its reading (empty without a reading dictionary,
    /// or when it has none).
    FoldedWordSet reading;
};

/// How an item holds a query.
enum class FilterHold : std::uint8_t {
    none,
    by_text,     ///< every word as typed
    by_reading,  ///< every word, one at least by its reading only
};

/// A part of an item's text that a word matched: its bytes [begin, end).
struct MatchedPart {
    std::size_t begin = 0;
    std::size_t end = 0;
};

class FilterQuery {
  public:
    FilterQuery() = default;
    /// The query of the Shift-JIS `text`; the readings of its words from
    /// `readings` when it is given and ready.
    FilterQuery(std::string_view text, const ReadingDictionary* readings);

    /// No word: the text is empty or only blanks.
    bool empty() const { return words_.empty(); }
    const std::vector<FilterWord>& words() const { return words_; }

    /// How the folded item holds the query.
    FilterHold holds(std::string_view folded_item) const { return holds(folded_item, 0, false); }
    /// How the folded item holds the query, known to hold its words before
    /// `from_word` (by a reading, for one of them at least, when
    /// `by_reading`).
    FilterHold holds(std::string_view folded_item, std::size_t from_word, bool by_reading) const;

    /// True when every item this query holds is held by `earlier` too, so
    /// that its hits are found among the earlier hits: each earlier word has
    /// a word here at its place that holds it (its text, and each of its
    /// reading's words, holds the earlier word as typed or by reading).
    bool narrows(const FilterQuery& earlier) const;

    /// The parts of the Shift-JIS `item` that the words matched (as typed
    /// where the item holds the word so, else by reading), in order, joined
    /// where they meet or overlap.
    std::vector<MatchedPart> matched_parts(std::string_view item) const;

  private:
    std::vector<FilterWord> words_;
};

}  // namespace kobiran
