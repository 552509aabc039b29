#include "compose/dictionary_search_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "compose/dictionary_file.h"
#include "compose/dictionary_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kobiran {
namespace {

/// The lines of a text found one after the other.
class LineFinder {
  public:
    explicit LineFinder(DictionaryText& text) : text_(text), bytes_(text.data()) {
        text.line_start.clear();
        text.other_lines.clear();
        text.line_start.push_back(0);
    }
    /// A line feed at next - 1 ends the line before `next`.
    void line_end(std::uint32_t next) {
        const std::uint32_t start = text_.line_start.back();
        if (next >= 2 && bytes_[next - 2] == '\r') ++cr_before_line_feed_;
        const char first = bytes_[start];
        if (next - start > PLAIN_LINE_BYTES || first == '/' || first == '\r')
            text_.other_lines.push_back(static_cast<std::uint32_t>(text_.line_start.size() - 1));
        text_.line_start.push_back(next);
    }
    /// The text ends at `n`: a last line without a line feed is no plain line.
    void finish(std::uint32_t n, std::size_t crs) {
        if (text_.line_start.back() != n) {
            text_.other_lines.push_back(static_cast<std::uint32_t>(text_.line_start.size() - 1));
            text_.line_start.push_back(n);
        }
        if (n == 0) text_.line_start.clear();
        text_.lone_cr = crs != cr_before_line_feed_;
    }

  private:
    DictionaryText& text_;
    const char* bytes_;
    std::size_t cr_before_line_feed_ = 0;
};

/// Finds the lines of the text, the ones that are not plain, and whether a
/// CR stands anywhere but before a line feed: one pass, sixteen bytes at a
/// time where the processor has the instructions for it.
void find_lines(DictionaryText& text) {
    const char* bytes = text.data();
    const auto n = static_cast<std::uint32_t>(text.length);
    LineFinder lines(text);
    std::size_t crs = 0;
    std::uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        // CR bytes are counted per byte lane (a match subtracts -1), at most
        // 255 blocks at a time, then summed.
        __m128i cr_lanes = zero;
        for (int blocks = 0; blocks < 255 && i + 16 <= n; ++blocks, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            cr_lanes = _mm_sub_epi8(cr_lanes, _mm_cmpeq_epi8(block, cr));
            auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, line_feed)));
            while (feeds != 0) {
                const auto bit = static_cast<std::uint32_t>(std::countr_zero(feeds));
                feeds &= feeds - 1;
                lines.line_end(i + bit + 1);
            }
        }
        const __m128i sums = _mm_sad_epu8(cr_lanes, zero);
        crs += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < n; ++i) {
        if (bytes[i] == '\r') ++crs;
        if (bytes[i] == '\n') lines.line_end(i + 1);
    }
    lines.finish(n, crs);
}

bool is_header(const char* piece) {
    return piece[0] == '/' && piece[1] != '/';
}

}  // namespace

bool hold_dictionary_text(DictionaryText& text, DictionaryReader& stream) {
    release_dictionary_text(text);
    text.start = stream.tell();
    if (stream.in_memory()) {
        // The converted image of a UTF-8 file is in memory already: it is
        // looked at where it is, not held a second time.
        const std::size_t rest = stream.image().size() - static_cast<std::size_t>(text.start);
        if (rest > std::min(text.limit, MAX_HELD_TEXT)) return false;
        const std::string_view image = stream.rest_in_memory();
        text.image = image.data();
        text.length = image.size();
        find_lines(text);
        text.held = true;
        return true;
    }
    const std::int64_t length = stream.read_rest(text.bytes, std::min(text.limit, MAX_HELD_TEXT));
    if (length < 0) return false;
    text.length = static_cast<std::size_t>(length);
    find_lines(text);
    text.held = true;
    return true;
}

void release_dictionary_text(DictionaryText& text) {
    text.held = false;
    text.image = nullptr;
    text.length = 0;
    text.lone_cr = false;
    text.line_start.clear();
    text.other_lines.clear();
}

bool read_text_piece(const DictionaryText& text, std::uint32_t pos, std::size_t size,
                     TextPiece& piece, char* out) {
    const char* bytes = text.data();
    const auto n = static_cast<std::uint32_t>(text.length);
    std::uint32_t k = std::min(pos, n);
    std::size_t given = 0;
    if (size >= 2) {
        while (given < size - 1 && k < n) {
            const char c = bytes[k++];
            if (c == '\r') continue;
            if (out != nullptr) out[given] = c;
            ++given;
            if (c == '\n') break;
        }
    }
    if (out != nullptr && size > 0) out[given] = '\0';
    piece.start = pos;
    piece.end = k;
    piece.length = static_cast<std::uint32_t>(given);
    return given > 0;
}

std::string_view plain_line_text(const DictionaryText& text, std::size_t k) {
    const char* line = text.data() + text.line_start[k];
    std::size_t length = text.line_start[k + 1] - text.line_start[k] - 1;  // the line feed
    if (length > 0 && line[length - 1] == '\r') --length;
    const void* nul = std::memchr(line, '\0', length);
    if (nul != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(nul) - line);
    return {line, length};
}

std::size_t next_other_line(const DictionaryText& text, std::size_t k) {
    const auto at = std::lower_bound(text.other_lines.begin(), text.other_lines.end(), k);
    return at == text.other_lines.end() ? text.line_count() : *at;
}

std::size_t line_of(const DictionaryText& text, std::uint32_t pos) {
    if (text.line_count() == 0) return 0;
    const auto after = std::upper_bound(text.line_start.begin(), text.line_start.end() - 1, pos);
    return static_cast<std::size_t>(after - text.line_start.begin()) - 1;
}

std::uint32_t find_in_text(const DictionaryText& text, std::uint32_t from, std::uint32_t to,
                           std::string_view pattern) {
    const char* bytes = text.data();
    to = std::min(to, static_cast<std::uint32_t>(text.length));
    const auto m = static_cast<std::uint32_t>(pattern.size());
    if (m == 0) return std::min(from, to);
    if (from >= to || to - from < m) return to;
    if (m == 1) {
        const void* hit = std::memchr(bytes + from, pattern[0], to - from);
        return hit != nullptr ? static_cast<std::uint32_t>(static_cast<const char*>(hit) - bytes) : to;
    }
    // Candidates are the positions whose first and last byte both fit; only
    // they are compared whole.
    const std::uint32_t end = to - m + 1;  // the last candidate + 1
    std::uint32_t i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(pattern[0]);
    const __m128i last = _mm_set1_epi8(pattern[m - 1]);
    const auto fits_at = [&](std::uint32_t k) {
        const __m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
        const __m128i at_last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k + m - 1));
        return _mm_and_si128(_mm_cmpeq_epi8(at_first, first), _mm_cmpeq_epi8(at_last, last));
    };
    // Sixty-four candidates at a time while none fits (nearly everywhere);
    // in a block where one may, sixteen at a time.
    while (i + 16 <= end) {
        if (i + 64 <= end) {
            const __m128i any = _mm_or_si128(_mm_or_si128(fits_at(i), fits_at(i + 16)),
                                             _mm_or_si128(fits_at(i + 32), fits_at(i + 48)));
            if (_mm_movemask_epi8(any) == 0) {
                i += 64;
                continue;
            }
        }
        const std::uint32_t block_end = std::min(i + 64, end);
        for (; i + 16 <= block_end; i += 16) {
            auto fits = static_cast<unsigned>(_mm_movemask_epi8(fits_at(i)));
            while (fits != 0) {
                const auto bit = static_cast<std::uint32_t>(std::countr_zero(fits));
                fits &= fits - 1;
                if (std::memcmp(bytes + i + bit + 1, pattern.data() + 1, m - 2) == 0) return i + bit;
            }
        }
    }
#endif
    for (; i < end; ++i) {
        if (bytes[i] == pattern[0] && bytes[i + m - 1] == pattern[m - 1] &&
            std::memcmp(bytes + i, pattern.data(), m) == 0)
            return i;
    }
    return to;
}

bool bytes_show_every_match(const DictionaryText& text, std::string_view pattern) {
    return !text.lone_cr && pattern.find_first_of("\r\n") == std::string_view::npos;
}

int index_held_text(Dictionary& d, bool count_matches, std::string_view composed_text,
                    int* matches) {
    const DictionaryText& text = d.text;
    std::array<char, INDEX_READ_LIMIT> piece_bytes{};
    int n = 0;
    std::int32_t lines = 0;
    // Where the indexing reader stops: after the 20th header, else at the end.
    auto index_end = static_cast<std::uint32_t>(text.length);
    // Plain lines are one piece each and no header: only the others are read.
    std::size_t plain_from = 0;
    for (const std::uint32_t k : text.other_lines) {
        if (n == MAX_SECTIONS) break;
        lines += static_cast<std::int32_t>(k - plain_from);
        plain_from = k + 1;
        std::uint32_t pos = text.line_start[k];
        const std::uint32_t line_end = text.line_start[k + 1];
        TextPiece piece;
        while (pos < line_end &&
               read_text_piece(text, pos, piece_bytes.size(), piece, piece_bytes.data())) {
            ++lines;
            pos = piece.end;
            if (!is_header(piece_bytes.data())) continue;
            const auto s = static_cast<std::size_t>(n);
            d.section_offset[s] = text.start + piece.start;
            d.section_line[s] = lines;
            d.section_label[s] = section_label_of(piece_bytes.data());
            if (++n == MAX_SECTIONS) {
                index_end = piece.end;
                break;
            }
        }
    }
    // The stream stands where the indexing reader would have left it.
    d.stream.seek(text.start + index_end);
    if (matches == nullptr) return n;
    *matches = 0;
    if (!count_matches) return n;

    // The pieces read up to index_end that contain the text: where the bytes
    // show every match only the lines with one in their bytes are looked at.
    const bool skip = bytes_show_every_match(text, composed_text);
    std::uint32_t from = 0;
    while (from < index_end) {
        const std::uint32_t at = skip ? find_in_text(text, from, index_end, composed_text) : from;
        if (at >= index_end) break;
        const std::size_t k = line_of(text, at);
        // (A plain line's text without its end holds every match then.)
        if (skip && is_plain_line(text, k)) {
            if (line_contains_text(plain_line_text(text, k), composed_text)) ++*matches;
        } else {
            std::uint32_t pos = text.line_start[k];
            TextPiece piece;
            while (pos < text.line_start[k + 1] && pos < index_end &&
                   read_text_piece(text, pos, piece_bytes.size(), piece, piece_bytes.data())) {
                pos = piece.end;
                if (line_contains_text(piece_bytes.data(), composed_text)) ++*matches;
            }
        }
        from = text.line_start[k + 1];
    }
    return n;
}

}  // namespace kobiran
