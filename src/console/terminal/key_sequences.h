#pragma once
// The escape sequences a terminal sends, matched one at a time: the parser
// half of the key decoder.
#include <cstddef>
#include <string_view>

#include "console/terminal/key_decoder.h"

namespace kobiran {

/// What a sequence parser says about the bytes at the start of its input.
enum class MatchStatus : std::uint8_t { complete, partial, not_mine };

/// What a complete sequence means.
enum class MatchAction : std::uint8_t { event, swallow, paste_begin, paste_end };

/// The answer for the sequence at the start of the bytes.
struct SequenceMatch {
    MatchStatus status = MatchStatus::not_mine;
    std::size_t length = 0;  ///< bytes of a complete sequence
    MatchAction action = MatchAction::swallow;
    InputEvent event;  ///< the event of MatchAction::event
    /// A sequence cut at KeyDecoder::MAX_SEQUENCE bytes: the rest of it (its
    /// further parameter and intermediate bytes and its final byte) is still
    /// to come and is swallowed as it comes.
    bool continues = false;
    /// A partial control string (see match_sequence): when the timer ends it
    /// unfinished it was typed, ESC and the keys behind it, not swallowed.
    bool typed_if_unfinished = false;
};

/// Matches the escape sequence that starts `s` (s[0] is ESC): the key forms of
/// xterm, VT220, rxvt and the linux console (those of rxvt and the linux
/// console only for their flavours), mouse reports, replies to queries and the
/// bracketed-paste marks. A well-formed sequence of no known meaning is
/// complete and swallowed; a sequence longer than KeyDecoder::MAX_SEQUENCE is
/// swallowed up to there and marked `continues`. A control string of the
/// terminal (OSC "ESC ]", DCS "ESC P", APC "ESC _", PM "ESC ^", SOS "ESC X")
/// is swallowed up to its end (BEL for OSC, or ST "ESC \\"); without its end
/// within MAX_CONTROL_STRING bytes, or with a control byte inside, it is not
/// one (the same bytes typed are Alt with a key, then keys). ESC before a key form (or before a sequence of no
/// known meaning) is Alt with it; ESC before a mouse report, a reply or a
/// paste mark is not mine: the ESC key, with that sequence behind it.
SequenceMatch match_sequence(std::string_view s, TerminalFlavour flavour);

/// The longest control string swallowed, its introducer and end included.
inline constexpr std::size_t MAX_CONTROL_STRING = 1024;

}  // namespace kobiran
