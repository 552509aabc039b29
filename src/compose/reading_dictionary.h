#pragma once
// The readings of the filter: a word typed in hiragana, katakana (either
// width) or romaji finds the items that hold a word of that reading, and
// finds them while the reading is still being typed (げ, げん, げんか all
// find 玄関). The readings are C/Migemo's (the cmigemo library, made for
// exactly this incremental search) with its dictionary migemo-dict, made
// from the SKK dictionary, in its Shift-JIS form.
//
// The whole dictionary takes some 26 MiB in the library and a one-letter
// query there some 60 ms; but only the words that the items hold can ever
// match. So the dictionary is read once per change of the items and only
// its entries with a word whose characters, and each pair of neighbouring
// characters, occur in the folded items are handed to the library (a word
// the items hold always passes; a few that they do not may pass too, which
// costs nothing but room).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/file_environment.h"

namespace kobiran {

class FoldedWordSet;

/// Where the reading dictionary is looked for, and what to say when it is
/// not there.
struct ReadingPlace {
    /// The directory of migemo-dict and its tables (roma2hira.dat,
    /// hira2kata.dat, han2zen.dat, zen2han.dat), in their Shift-JIS form;
    /// empty when none was found.
    std::filesystem::path directory;
    /// Row 24's notice when none was found: how to turn reading search on.
    std::string notice;
};

/// The environment variable that names the directory of the reading
/// dictionary in place of the places looked at otherwise.
inline constexpr const char* READING_DICTIONARY_VARIABLE = "KOBIRAN_MIGEMO_DICT";

/// The reading dictionary of this run: the directory that
/// KOBIRAN_MIGEMO_DICT names when it is set (an empty value turns reading
/// search off); else on Windows the folder "cmigemo" beside the program; on
/// POSIX share/cmigemo/cp932 beside the program's bin directory, then
/// /usr/local/share/cmigemo/cp932 and /usr/share/cmigemo/cp932 (Debian's
/// cmigemo-common). A directory counts when it holds migemo-dict.
ReadingPlace find_reading_dictionary(FileEnvironment& files);

/// True when the directory holds a migemo-dict.
bool holds_reading_dictionary(FileEnvironment& files, const std::filesystem::path& directory);

/// The name under which the C library's fopen opens the file, or "" when
/// it has none (on Windows a path outside the ANSI code page that has no
/// short name either).
std::string c_library_path(const std::filesystem::path& path);

/// Writes the bytes into a new file of the temporary directory, made for
/// this run alone; its path, or empty when it could not be written.
std::filesystem::path write_temporary_file(FileEnvironment& files, std::string_view bytes);

class ReadingDictionary {
  public:
    ReadingDictionary();
    ~ReadingDictionary();
    ReadingDictionary(const ReadingDictionary&) = delete;
    ReadingDictionary& operator=(const ReadingDictionary&) = delete;

    /// The directory to read the dictionary from (empty: none); the lookup
    /// already made is dropped.
    void set_directory(std::filesystem::path directory);
    const std::filesystem::path& directory() const { return directory_; }

    /// Makes the lookup for the words that these folded texts may hold.
    /// False when the dictionary could not be read (not ready then).
    bool prepare(FileEnvironment& files, const std::vector<std::string_view>& folded_texts);
    /// The same a piece at a time, each a millisecond or so, for the idle
    /// time: start_preparing() drops the lookup (and any lookup half made)
    /// and begins; each prepare_step() does the next piece and answers true
    /// while pieces are left. Every step must be given the same texts, unchanged;
    /// once it answers false, ready() tells whether the lookup was made.
    void start_preparing();
    bool prepare_step(FileEnvironment& files, const std::vector<std::string_view>& folded_texts);
    /// True between start_preparing() and the step that ends the work.
    bool preparing() const { return preparation_ != nullptr; }
    /// True once prepare has made the lookup.
    bool ready() const { return migemo_ != nullptr; }
    /// The dictionary's entries handed to the library by the last prepare.
    std::size_t entries_kept() const { return entries_kept_; }

    /// Adds to `out` the folded words whose reading begins with the folded
    /// word (hiragana, katakana or romaji; a word without kana or ASCII
    /// letters has none), its kana forms among them; and the words that a
    /// reading typed in pieces makes (げんかんほーる: 玄関 read げんかん, then
    /// ほーる as typed; あるみさっしまど: アルミサッシ as typed, then 窓 read
    /// まど): a head of the word, as typed or by a whole reading, followed
    /// by what the rest of the word stands for. A word that holds the typed
    /// word itself is left out (the text as typed is looked for anyway).
    void add_reading_words(std::string_view folded_word, FoldedWordSet& out) const;

  private:
    void close();
    /// The library's folded words for a folded word.
    std::vector<std::string> library_words(std::string_view folded_word) const;
    /// The folded words that a folded kana text stands for: itself, its
    /// library words, and each head of it, as typed or by a whole reading,
    /// followed by what the rest stands for. `budget` bounds the words made.
    const std::vector<std::string>& pieces_of(
        std::string_view kana, std::unordered_map<std::string, std::vector<std::string>>& made,
        std::size_t& budget) const;

    struct Preparation;

    std::filesystem::path directory_;
    std::unique_ptr<Preparation> preparation_;  // the lookup being made
    void* migemo_ = nullptr;  // the library's migemo object
    std::size_t entries_kept_ = 0;
    /// The kept entries: each folded reading and the folded words read so.
    std::unordered_map<std::string, std::vector<std::string>> readings_;
};

}  // namespace kobiran
