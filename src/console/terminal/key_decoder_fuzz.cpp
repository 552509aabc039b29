// Fuzz entry point for the key decoder: any terminal input, in any pieces,
// with any timing. Besides the sanitizers it checks what every caller relies
// on: console bytes come one or two at a time, a redefined key is always
// 0xFF + a code byte, no NUL byte is ever delivered, and where the input is
// cut makes no difference.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "fuzz_support.h"

namespace {

using kobiran::InputEvent;

std::vector<InputEvent> decode(kobiran::TerminalFlavour flavour, kobiran::TextEncoding encoding,
                               std::string_view input, std::size_t cut) {
    kobiran::KeyDecoder decoder(flavour, encoding);
    std::vector<InputEvent> events;
    decoder.feed(input.substr(0, cut), 0, events);
    decoder.feed(input.substr(cut), 1, events);
    decoder.expire(1000, events);
    if (decoder.deadline() != -1) __builtin_trap();  // the timer decides everything kept
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto flavour = static_cast<kobiran::TerminalFlavour>(data[0] % 3);
    const auto encoding = static_cast<kobiran::TextEncoding>((data[0] / 3) % 2);
    const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = input.empty() ? 0 : data[1] % (input.size() + 1);

    const std::vector<InputEvent> whole = decode(flavour, encoding, input, input.size());
    const std::vector<InputEvent> split = decode(flavour, encoding, input, cut);
    kobiran::fuzz::check_console_bytes(whole);
    if (whole != split) __builtin_trap();

    // Timed pieces: the input cut into pieces of data[1] % 7 + 1 bytes, the
    // timer let run out between some of them.
    kobiran::KeyDecoder decoder(flavour, encoding);
    std::vector<InputEvent> events;
    const std::size_t piece = data[1] % 7 + 1;
    std::int64_t now = 0;
    for (std::size_t i = 0; i < input.size(); i += piece) {
        decoder.feed(input.substr(i, piece), now, events);
        now += (static_cast<unsigned char>(input[i]) & 1) ? 100 : 1;
        decoder.expire(now, events);
    }
    decoder.expire(now + 1000, events);
    kobiran::fuzz::check_console_bytes(events);
    return 0;
}
