#include "console/terminal/windows_console.h"

namespace kobiran {
namespace {

// The alternate screen buffer: the user's screen comes back as it was.
constexpr std::string_view ENTER_BYTES = "\x1b[?1049h";

constexpr ConsoleModeBytes WINDOWS_MODE_BYTES{ENTER_BYTES, ENTER_BYTES,
                                              WindowsConsole::RESTORE_BYTES};

}  // namespace

WindowsConsole::WindowsConsole(std::unique_ptr<ConsoleHost> host)
    : ConsoleCore(std::move(host), WINDOWS_MODE_BYTES, TerminalFlavour::xterm, TextEncoding::utf8,
                  LINE_LIMIT) {}

}  // namespace kobiran
