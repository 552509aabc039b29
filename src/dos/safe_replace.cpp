/*
 * Builds a file's new contents in a randomly named neighbour and moves it over the old file at the
 * end. FileReplacement's create() resolves the target, finds a free name and hands the new stream
 * to a DosTextWriter; callers write through out(), then commit() closes and renames. temp_path_
 * carries the ownership: while it is set, abandon() and the destructor delete that file, and
 * clearing it ends the claim.
 */
#include "dos/safe_replace.h"

#include <random>

#include "dos/native_path.h"

namespace kobiran {
namespace {

/// Names tried for a temporary file before giving up: each is new, so only
/// files that someone else has made under one of them make a try fail.
constexpr int TEMP_NAME_TRIES = 100;
constexpr int TEMP_NAME_LETTERS = 6;
constexpr std::string_view NAME_LETTERS = "0123456789abcdefghijklmnopqrstuvwxyz";

/// `sjis_name` with a dash and random letters before its extension, as
/// mkstemp makes names: "history.$$$" gives "history-k3x9q0.$$$".
std::string unique_name(std::string_view sjis_name, std::mt19937_64& random) {
    const std::size_t dot = sjis_name.rfind('.');
    // Without a dot, or with only a leading one, the letters go at the end: ".conf" gives
    // ".conf-k3x9q0".
    const std::size_t stem = dot == std::string_view::npos || dot == 0 ? sjis_name.size() : dot;
    std::string name(sjis_name.substr(0, stem));
    name += '-';
    for (int i = 0; i < TEMP_NAME_LETTERS; ++i)
        name += NAME_LETTERS[random() % NAME_LETTERS.size()];
    name += sjis_name.substr(stem);
    return name;
}

std::mt19937_64 seeded_random() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
}

}  // namespace

FileReplacement::~FileReplacement() { abandon(); }

ReplaceStatus FileReplacement::create(std::string_view sjis_target_path,
                                      std::string_view sjis_temp_name) {
    abandon();
    error_.clear();
    target_ = find_replace_target(native_path(sjis_target_path));
    if (target_.read_only) return ReplaceStatus::read_only;
    std::mt19937_64 random = seeded_random();
    for (int n = 0; n < TEMP_NAME_TRIES; ++n) {
        const std::string name = unique_name(sjis_temp_name, random);
        // The directory is that of the resolved target, not of a link to it, so the rename stays
        // within one directory and never has to cross file systems.
        const std::filesystem::path temp =
            target_.path.parent_path() / native_path(name).filename();
        bool name_taken = false;
        std::FILE* file = replace_detail::create_temp_file(temp, target_, name_taken, error_);
        if (file != nullptr) {
            writer_.adopt(file);
            // Set only once the file exists, so a failed try leaves nothing for abandon() to
            // delete.
            temp_path_ = temp;
            temp_name_ = name;
            return ReplaceStatus::ok;
        }
        // Another name helps only when this one was in use.
        if (!name_taken) break;
    }
    return ReplaceStatus::not_created;
}

ReplaceStatus FileReplacement::commit() {
    if (!active()) return ReplaceStatus::not_written;
    if (!writer_.commit()) {
        abandon();
        return ReplaceStatus::not_written;
    }
    // On failure temp_path_ stays set, so the destructor deletes the new contents unless keep() is
    // called first.
    if (!replace_detail::rename_over(temp_path_, target_.path, error_))
        return ReplaceStatus::not_replaced;
    temp_path_.clear();
    return ReplaceStatus::ok;
}

void FileReplacement::keep() {
    writer_.close();
    temp_path_.clear();
}

void FileReplacement::abandon() {
    // Closed first, since Windows refuses to delete a file that stdio holds open.
    writer_.close();
    if (!temp_path_.empty()) replace_detail::remove_file(temp_path_);
    temp_path_.clear();
}

bool replace_file(std::string_view sjis_temp_path, std::string_view sjis_target_path,
                  std::string* error) {
    std::string said;
    const bool renamed =
        replace_detail::rename_over(native_path(sjis_temp_path), native_path(sjis_target_path), said);
    if (!renamed && error != nullptr) *error = said;
    return renamed;
}

bool delete_file(std::string_view sjis_path) {
    return replace_detail::remove_file(native_path(sjis_path));
}

}  // namespace kobiran
