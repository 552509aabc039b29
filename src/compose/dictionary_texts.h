#pragma once
// The dictionary files' own Shift-JIS texts, each beside its readable form.
#include <array>
#include <string_view>

#include "screen/screen_map.h"

namespace kobiran {

/// `index_names`: the names of the twelve dictionaries in index order (the
/// ten rows of the syllabary, then room names and drawing titles). The file
/// of entry i is `data_dir` + name + ".TWD".
inline constexpr std::array<std::string_view, INDEX_ENTRY_COUNT> INDEX_NAMES = {
    "\x82\xa0",          // あ
    "\x82\xa9",          // か
    "\x82\xb3",          // さ
    "\x82\xbd",          // た
    "\x82\xc8",          // な
    "\x82\xcd",          // は
    "\x82\xdc",          // ま
    "\x82\xe2",          // や
    "\x82\xe7",          // ら
    "\x82\xed",          // わ
    "\x8e\xba\x96\xbc",  // 室名
    "\x90\x7d\x96\xbc",  // 図名
};

/// "辞書に「/」で始まる項目行がありません": the notice for a dictionary file
/// without any section header.
inline constexpr std::string_view NO_HEADER_NOTICE =
    "\x8e\xab\x8f\x91\x82\xc9\x81\x75/\x81\x76\x82\xc5\x8e\x6e\x82\xdc\x82\xe9"
    "\x8d\x80\x96\xda\x8d\x73\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

}  // namespace kobiran
