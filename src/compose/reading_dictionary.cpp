#include "compose/reading_dictionary.h"

#include <migemo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "compose/filter_match.h"
#include "compose/filter_query.h"
#include "dos/cp932.h"
#include "dos/readable_file.h"

namespace kobiran {
namespace {

constexpr const char* DICTIONARY_FILE = "migemo-dict";

// The library writes its pattern with these operators: bytes that no word
// holds. The characters between them are written as folded units
// (character_unit), so that a pattern is read back one character at a time
// whatever bytes its Shift-JIS codes have.
constexpr char OR = '\x01';
constexpr char NEST_IN = '\x02';
constexpr char NEST_OUT = '\x03';
constexpr char SELECT_IN = '\x04';
constexpr char SELECT_OUT = '\x05';

/// The most words one pattern is read into (a pattern is a tree of its
/// words written out; this bounds a malformed one).
constexpr std::size_t PATTERN_WORD_LIMIT = 200000;

migemo* object_of(void* p) { return static_cast<migemo*>(p); }

/// The library's character code (a byte, or first byte * 256 + second) as
/// the unit of a folded text, unfolded.
int character_unit(unsigned int code, unsigned char* out) {
    std::string unit;
    append_folded_unit(unit, static_cast<std::uint16_t>(code));
    if (out != nullptr) std::memcpy(out, unit.data(), unit.size());
    return static_cast<int>(unit.size());
}

/// A code as its Shift-JIS bytes.
void append_code(std::string& out, std::uint16_t code) {
    if (code >= 0x100) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

/// Reads the library's pattern back into the words it stands for: an
/// alternation of sequences of characters, [classes] and (groups).
class PatternReader {
  public:
    explicit PatternReader(std::string_view pattern) : pattern_(pattern) {}

    std::vector<std::string> words() {
        std::vector<std::string> out = alternation(0);
        return out;
    }

  private:
    bool at_end() const { return k_ >= pattern_.size(); }
    char peek() const { return pattern_[k_]; }
    std::uint16_t character() { return next_folded_unit(pattern_, k_); }

    std::vector<std::string> alternation(int depth) {
        std::vector<std::string> out;
        for (;;) {
            std::vector<std::string> s = sequence(depth);
            out.insert(out.end(), s.begin(), s.end());
            if (at_end() || peek() != OR || out.size() > PATTERN_WORD_LIMIT) return out;
            ++k_;
        }
    }

    std::vector<std::string> sequence(int depth) {
        std::vector<std::string> out{std::string()};
        while (!at_end() && peek() != OR && peek() != NEST_OUT) {
            std::vector<std::string> next;
            if (peek() == NEST_IN) {
                ++k_;
                if (depth > 64) return {};
                const std::vector<std::string> inner = alternation(depth + 1);
                if (!at_end() && peek() == NEST_OUT) ++k_;
                for (const std::string& head : out)
                    for (const std::string& tail : inner) next.push_back(head + tail);
            } else if (peek() == SELECT_IN) {
                ++k_;
                std::vector<std::uint16_t> choices;
                while (!at_end() && peek() != SELECT_OUT) choices.push_back(character());
                if (!at_end()) ++k_;
                for (const std::string& head : out)
                    for (const std::uint16_t c : choices) {
                        next.push_back(head);
                        append_code(next.back(), c);
                    }
            } else if (peek() == SELECT_OUT) {
                ++k_;  // a stray end of a class: nothing
                continue;
            } else {
                const std::uint16_t c = character();
                for (std::string& head : out) append_code(head, c);
                continue;
            }
            if (next.size() > PATTERN_WORD_LIMIT) return {};
            out = std::move(next);
        }
        return out;
    }

    std::string_view pattern_;
    std::size_t k_ = 0;
};

/// The katakana of a folded code as its hiragana, as migemo-dict writes
/// readings; other codes as they are.
std::uint16_t hiragana_of(std::uint16_t code) {
    if (code >= 0x8340 && code <= 0x837E) return static_cast<std::uint16_t>(code - 0x8340 + 0x829F);
    if (code >= 0x8380 && code <= 0x8393) return static_cast<std::uint16_t>(code - 0x8380 + 0x82DE);
    if (code == 0x8152 || code == 0x8153) return static_cast<std::uint16_t>(code + 2);  // ヽヾ
    return code;
}

bool is_kana(std::uint16_t code) {
    return (code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396) ||
           code == 0x815B;  // ー
}

bool is_ascii_letter(std::uint16_t code) { return code >= 'a' && code <= 'z'; }

/// The characters, and the pairs of neighbouring characters, that some
/// folded text holds: each character a bit of its own; each pair once in an
/// open table that grows with the pairs met (the texts hold some thousands
/// of pairs, not the millions a table of every pair would be sized for).
class CharacterPairs {
  public:
    /// Takes in the units of `text` from byte `from` on, up to the first
    /// unit boundary at or after from + bytes; returns where it stopped.
    /// `before` is the unit before (0 at the start of a text or a line) and
    /// is left as the last unit taken in.
    std::size_t add(std::string_view text, std::size_t from, std::size_t bytes,
                    std::uint16_t& before) {
        const std::size_t end = std::min(text.size(), from + bytes);
        std::size_t k = from;
        while (k < end) {
            const std::uint16_t code = next_folded_unit(text, k);
            if (code == '\n') {
                before = 0;
                continue;
            }
            singles_[code >> 6] |= std::uint64_t{1} << (code & 63);
            if (before != 0) add_pair(std::uint32_t{before} << 16 | code);
            before = code;
        }
        return k;
    }

    /// True when every character of the folded word, and every pair of
    /// neighbours in it, may occur in the texts.
    bool may_hold(std::string_view folded) const {
        std::uint16_t before = 0;
        for (std::size_t k = 0; k < folded.size();) {
            const std::uint16_t code = next_folded_unit(folded, k);
            if ((singles_[code >> 6] >> (code & 63) & 1) == 0) return false;
            if (before != 0 && !holds_pair(std::uint32_t{before} << 16 | code)) return false;
            before = code;
        }
        return true;
    }

    /// True when some text holds the folded character.
    bool holds_character(std::uint16_t code) const {
        return (singles_[code >> 6] >> (code & 63) & 1) != 0;
    }

  private:
    /// A pair is its two units, the first never 0: no pair is 0, the empty slot.
    static std::size_t slot_of(std::uint32_t pair, std::size_t mask) {
        return static_cast<std::size_t>((std::uint64_t{pair} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    bool holds_pair(std::uint32_t pair) const {
        const std::size_t mask = pairs_.size() - 1;
        for (std::size_t k = slot_of(pair, mask);; k = (k + 1) & mask) {
            if (pairs_[k] == pair) return true;
            if (pairs_[k] == 0) return false;
        }
    }
    void add_pair(std::uint32_t pair) {
        std::size_t mask = pairs_.size() - 1;
        std::size_t k = slot_of(pair, mask);
        for (;; k = (k + 1) & mask) {
            if (pairs_[k] == pair) return;
            if (pairs_[k] == 0) break;
        }
        pairs_[k] = pair;
        // Kept at most half full.
        if (++pair_count_ * 2 <= pairs_.size()) return;
        std::vector<std::uint32_t> old(pairs_.size() * 2, 0);
        old.swap(pairs_);
        mask = pairs_.size() - 1;
        for (const std::uint32_t p : old) {
            if (p == 0) continue;
            std::size_t j = slot_of(p, mask);
            while (pairs_[j] != 0) j = (j + 1) & mask;
            pairs_[j] = p;
        }
    }

    std::vector<std::uint64_t> singles_ = std::vector<std::uint64_t>(65536 / 64);
    std::vector<std::uint32_t> pairs_ = std::vector<std::uint32_t>(1024, 0);
    std::size_t pair_count_ = 0;
};

/// The first line of the dictionary handed to the library: a comment in
/// Shift-JIS, so that the library, which tells the encoding from the first
/// bytes, takes the file as Shift-JIS however few its entries.
/// (「ＫＯＢＩＲＡＮの読み検索が項目に合わせて選んだ辞書の見出しです」)
constexpr std::string_view HEADER =
    ";\x81\x75\x82\x6a\x82\x6e\x82\x61\x82\x68\x82\x71\x82\x60\x82\x6d\x82\xcc\x93\xc7\x82\xdd"
    "\x8c\x9f\x8d\xf5\x82\xaa\x8d\x80\x96\xda\x82\xc9\x8d\x87\x82\xed\x82\xb9\x82\xc4\x91\x49"
    "\x82\xf1\x82\xbe\x8e\xab\x8f\x91\x82\xcc\x8c\xa9\x8f\x6f\x82\xb5\x82\xc5\x82\xb7\x81\x76\n";

/// An entry that every kept dictionary ends with, so that the library
/// always has one (it takes a dictionary without entries as none, and then
/// reads no Shift-JIS): ゝ, read ゝ, which only ever finds itself.
constexpr std::string_view LAST_ENTRY = "\x81\x54\t\x81\x54\n";

/// The work of one step of making the lookup: so many bytes of the folded
/// texts looked at for their characters, or of the dictionary read for its
/// entries (each about a millisecond or less).
constexpr std::size_t CHARACTER_PIECE_BYTES = std::size_t{256} << 10;
constexpr std::size_t ENTRY_PIECE_BYTES = std::size_t{128} << 10;

/// The most words that the pieces of one typed word make.
constexpr std::size_t PIECE_WORD_LIMIT = 20000;

/// True when a folded text is all kana (katakana once folded, and ー).
bool all_kana(std::string_view folded) {
    if (folded.empty()) return false;
    for (std::size_t k = 0; k < folded.size();)
        if (!is_kana(next_folded_unit(folded, k))) return false;
    return true;
}

/// True for a folded word of the dictionary that the filter takes: one
/// with a character beyond ASCII and no blank. The dictionary also reads
/// signs, digits and Latin letters (かっこ "(", さん "3", くうはく " "),
/// which nearly every item holds: a reading typed in kana would find them
/// all.
bool japanese_word(std::string_view folded) {
    if (folded.find(' ') != std::string_view::npos) return false;
    for (const char c : folded)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

/// The entries of migemo-dict with the words that the items may hold, read
/// a piece at a time; each kept reading and its words, folded, into
/// `readings`.
class EntryFilter {
  public:
    EntryFilter(const CharacterPairs& pairs,
                std::unordered_map<std::string, std::vector<std::string>>& readings)
        : pairs_(pairs), readings_(readings), kept_(HEADER) {}

    /// The next bytes of the file.
    void add(std::string_view bytes) {
        for (;;) {
            const std::size_t end = bytes.find('\n');
            if (end == std::string_view::npos) {
                rest_.append(bytes);
                return;
            }
            if (rest_.empty()) {
                entry(bytes.substr(0, end));
            } else {
                rest_.append(bytes.substr(0, end));
                entry(rest_);
                rest_.clear();
            }
            bytes.remove_prefix(end + 1);
        }
    }
    /// The kept entries once the file has been read, and their count.
    std::string finish(std::size_t& count) {
        if (!rest_.empty()) entry(rest_);
        count = count_;
        kept_ += LAST_ENTRY;
        return std::move(kept_);
    }

  private:
    void entry(std::string_view entry) {
        if (!entry.empty() && entry.back() == '\r') entry.remove_suffix(1);
        if (entry.empty() || entry.front() == ';') return;
        const std::size_t tab = entry.find('\t');
        if (tab == std::string_view::npos) return;
        line_.assign(entry.substr(0, tab));
        std::vector<std::string>* words_read = nullptr;
        for (std::size_t k = tab + 1; k <= entry.size();) {
            std::size_t next = entry.find('\t', k);
            if (next == std::string_view::npos) next = entry.size();
            const std::string_view word = entry.substr(k, next - k);
            k = next + 1;
            if (word.empty()) continue;
            // Most words go at their first character, told without folding
            // the word (but for a half-width kana, which may take the mark
            // after it in).
            const auto lead = static_cast<unsigned char>(word[0]);
            if (!(lead >= 0xA1 && lead <= 0xDF)) {
                const bool two = is_sjis_lead(lead) && word.size() > 1;
                const auto code = static_cast<std::uint16_t>(
                    two ? lead << 8 | static_cast<unsigned char>(word[1]) : lead);
                if (!pairs_.holds_character(fold_character(code))) continue;
            }
            folded_.clear();
            append_folded(folded_, word);
            if (!japanese_word(folded_) || !pairs_.may_hold(folded_)) continue;
            line_ += '\t';
            line_ += word;
            if (words_read == nullptr) {
                std::string reading;
                append_folded(reading, entry.substr(0, tab));
                words_read = &readings_[reading];
            }
            words_read->push_back(folded_);
        }
        if (words_read == nullptr) return;
        kept_ += line_;
        kept_ += '\n';
        ++count_;
    }

    const CharacterPairs& pairs_;
    std::unordered_map<std::string, std::vector<std::string>>& readings_;
    std::string kept_;
    std::string rest_;  // a line begun in the piece before
    std::string line_;
    std::string folded_;
    std::size_t count_ = 0;
};

}  // namespace

bool holds_reading_dictionary(FileEnvironment& files, const std::filesystem::path& directory) {
    // A regular file stands there (one this user may not read too).
    return !directory.empty() &&
           files.open(directory / DICTIONARY_FILE, ReadMode::any_name).kind == FileKind::regular;
}

std::filesystem::path write_temporary_file(FileEnvironment& files, std::string_view bytes) {
    TemporaryFile temp = files.create_temporary("kobiran-readings");
    if (temp.file == nullptr) return {};
    bool written = temp.file->write(bytes.data(), bytes.size());
    if (!temp.file->close()) written = false;
    if (!written) {
        files.remove(temp.path);
        return {};
    }
    return temp.path;
}

ReadingDictionary::ReadingDictionary() = default;
ReadingDictionary::~ReadingDictionary() { close(); }

void ReadingDictionary::close() {
    preparation_.reset();
    if (migemo_ != nullptr) migemo_close(object_of(migemo_));
    migemo_ = nullptr;
    entries_kept_ = 0;
    readings_.clear();
}

void ReadingDictionary::set_directory(std::filesystem::path directory) {
    close();
    directory_ = std::move(directory);
}

/// The lookup being made, a piece at a time: first the characters and
/// pairs of the texts, then the dictionary's entries, then the library's
/// loading of the entries kept.
struct ReadingDictionary::Preparation {
    enum class Phase { characters, entries, load };
    explicit Preparation(std::unordered_map<std::string, std::vector<std::string>>& readings)
        : filter(pairs, readings) {}

    Phase phase = Phase::characters;
    CharacterPairs pairs;
    std::size_t text = 0;      // the text being looked at
    std::size_t at = 0;        // where in it
    std::uint16_t before = 0;  // the unit before `at`
    OpenedFile dictionary;
    EntryFilter filter;
    std::string piece = std::string(ENTRY_PIECE_BYTES, '\0');
};

void ReadingDictionary::start_preparing() {
    close();
    preparation_ = std::make_unique<Preparation>(readings_);
}

bool ReadingDictionary::prepare_step(FileEnvironment& files,
                                     const std::vector<std::string_view>& folded_texts) {
    if (preparation_ == nullptr) return false;
    Preparation& p = *preparation_;
    const auto fail = [&] {
        preparation_.reset();
        entries_kept_ = 0;
        readings_.clear();
        return false;
    };
    switch (p.phase) {
        case Preparation::Phase::characters: {
            if (directory_.empty()) return fail();
            std::size_t budget = CHARACTER_PIECE_BYTES;
            while (budget > 0 && p.text < folded_texts.size()) {
                const std::string_view text = folded_texts[p.text];
                const std::size_t next = p.pairs.add(text, p.at, budget, p.before);
                budget -= std::min(budget, next - p.at);
                p.at = next;
                if (p.at >= text.size()) {
                    ++p.text;
                    p.at = 0;
                    p.before = 0;
                }
            }
            if (p.text < folded_texts.size()) return true;
            p.dictionary = files.open(directory_ / DICTIONARY_FILE, ReadMode::any_name);
            if (!p.dictionary.ok()) return fail();
            p.phase = Preparation::Phase::entries;
            return true;
        }
        case Preparation::Phase::entries: {
            const std::ptrdiff_t n = p.dictionary.file->read(p.piece.data(), p.piece.size());
            if (n < 0) return fail();
            if (n > 0) {
                p.filter.add(std::string_view(p.piece.data(), static_cast<std::size_t>(n)));
                return true;
            }
            p.dictionary = OpenedFile{};
            p.phase = Preparation::Phase::load;
            return true;
        }
        case Preparation::Phase::load:
            break;
    }
    const std::string kept = p.filter.finish(entries_kept_);
    preparation_.reset();
    const std::filesystem::path file = write_temporary_file(files, kept);
    if (file.empty()) return fail();
    migemo* m = migemo_open(nullptr);
    const std::string name = c_library_path(file);
    const bool loaded =
        m != nullptr && !name.empty() &&
        migemo_load(m, MIGEMO_DICTID_MIGEMO, name.c_str()) == MIGEMO_DICTID_MIGEMO;
    files.remove(file);
    if (!loaded) {
        if (m != nullptr) migemo_close(m);
        return fail();
    }
    const struct {
        int id;
        const char* name;
    } tables[] = {{MIGEMO_DICTID_ROMA2HIRA, "roma2hira.dat"},
                  {MIGEMO_DICTID_HIRA2KATA, "hira2kata.dat"},
                  {MIGEMO_DICTID_HAN2ZEN, "han2zen.dat"},
                  {MIGEMO_DICTID_ZEN2HAN, "zen2han.dat"}};
    for (const auto& table : tables) {
        const std::string path = c_library_path(directory_ / table.name);
        if (!path.empty()) migemo_load(m, table.id, path.c_str());
    }
    const auto op = [](char c) {
        static char ops[5][2] = {{OR, 0}, {NEST_IN, 0}, {NEST_OUT, 0}, {SELECT_IN, 0}, {SELECT_OUT, 0}};
        return reinterpret_cast<const unsigned char*>(ops[c - OR]);
    };
    migemo_set_operator(m, MIGEMO_OPINDEX_OR, op(OR));
    migemo_set_operator(m, MIGEMO_OPINDEX_NEST_IN, op(NEST_IN));
    migemo_set_operator(m, MIGEMO_OPINDEX_NEST_OUT, op(NEST_OUT));
    migemo_set_operator(m, MIGEMO_OPINDEX_SELECT_IN, op(SELECT_IN));
    migemo_set_operator(m, MIGEMO_OPINDEX_SELECT_OUT, op(SELECT_OUT));
    // After the dictionary: loading it sets the library's own writer.
    migemo_setproc_int2char(m, character_unit);
    migemo_ = m;
    return false;
}

bool ReadingDictionary::prepare(FileEnvironment& files,
                                const std::vector<std::string_view>& folded_texts) {
    start_preparing();
    while (prepare_step(files, folded_texts)) {
    }
    return ready();
}

std::vector<std::string> ReadingDictionary::library_words(std::string_view folded_word) const {
    // A reading: kana alone (ー among them), or romaji: ASCII letters alone
    // (and "-" for ー). A word that mixes them, or holds digits, signs or
    // kanji, is not read.
    std::string query;
    bool kana = false;
    bool romaji = false;
    for (std::size_t k = 0; k < folded_word.size();) {
        const std::uint16_t code = hiragana_of(next_folded_unit(folded_word, k));
        if (is_kana(code))
            kana = true;
        else if (is_ascii_letter(code) || (code == '-' && k > 1))
            romaji = true;
        else
            return {};
        append_code(query, code);
    }
    if (kana == romaji) return {};
    unsigned char* pattern =
        migemo_query(object_of(migemo_), reinterpret_cast<const unsigned char*>(query.c_str()));
    if (pattern == nullptr) return {};
    std::vector<std::string> words = PatternReader(reinterpret_cast<const char*>(pattern)).words();
    migemo_release(object_of(migemo_), pattern);
    for (std::string& word : words) word = fold_for_filter(word);
    return words;
}

const std::vector<std::string>& ReadingDictionary::pieces_of(
    std::string_view kana, std::unordered_map<std::string, std::vector<std::string>>& made,
    std::size_t& budget) const {
    const std::string key(kana);
    if (const auto found = made.find(key); found != made.end()) return found->second;
    std::vector<std::string> words = library_words(kana);
    words.emplace_back(kana);
    for (std::size_t k = 0; k < kana.size();) {
        next_folded_unit(kana, k);
        if (k >= kana.size()) break;
        // The head as typed, or each word that reads it.
        const std::string_view typed = kana.substr(0, k);
        const auto read = readings_.find(std::string(typed));
        // Copied: the table may grow (and move its entries) meanwhile.
        const std::vector<std::string> rest = pieces_of(kana.substr(k), made, budget);
        const auto join = [&](std::string_view first) {
            for (const std::string& last : rest) {
                if (budget == 0) return;
                // The head as typed before the rest as typed is the text itself.
                if (first == typed && last == kana.substr(k)) continue;
                --budget;
                words.push_back(std::string(first) + last);
            }
        };
        join(typed);
        if (read != readings_.end())
            for (const std::string& first : read->second) join(first);
    }
    return made[key] = std::move(words);
}

void ReadingDictionary::add_reading_words(std::string_view folded_word,
                                          FoldedWordSet& out) const {
    if (migemo_ == nullptr) return;
    // A word that holds the typed word adds nothing: the text as typed is
    // looked for first.
    const auto add = [&](const std::string& word) {
        if (word.find(folded_word) == std::string::npos) out.add(word);
    };
    const std::vector<std::string> words = library_words(folded_word);
    for (const std::string& word : words) add(word);
    // The reading in pieces: of the kana as typed, or of romaji, of the
    // kana forms that the library made of it.
    std::vector<std::string> kana;
    if (all_kana(folded_word)) {
        kana.emplace_back(folded_word);
    } else {
        for (const std::string& word : words)
            if (all_kana(word)) kana.push_back(word);
    }
    std::unordered_map<std::string, std::vector<std::string>> made;
    std::size_t budget = PIECE_WORD_LIMIT;
    for (const std::string& text : kana)
        for (const std::string& word : pieces_of(text, made, budget)) add(word);
}

}  // namespace kobiran
