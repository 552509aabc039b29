#pragma once
// What the console core needs of the platform it runs on: a terminal (POSIX,
// console/posix) or a Windows console window (console/win32), or a fake in
// the tests. The host enters and leaves the program's modes, hands over the
// input as it comes (terminal bytes or console input records), waits, writes,
// knows the window's size, the clock and the requests of the user and the
// system (a cancel, a stop, a continue, a new window size). Everything above
// it (the byte queue, the mouse driver, the key decoders, the screen model,
// the renderer, the pacing of frames, the bell, the notice of a small window)
// is the core's, the same on every platform.
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/console_records.h"
#include "console/terminal/key_decoder.h"

namespace kobiran {

/// The size of the console window in cells.
struct ConsoleWindowSize {
    int columns = 80;
    int rows = 25;
};

/// The input a host hands over: terminal bytes (for the key decoder) and
/// console input records (for the record decoder), in the order they came
/// within each kind.
struct HostInput {
    std::string bytes;
    std::vector<ConsoleRecord> records;

    void clear() {
        bytes.clear();
        records.clear();
    }
};

/// How the terminal reports mouse positions: in cells, or in pixels of cells
/// of the given size.
struct MouseUnits {
    bool pixels = false;
    int cell_width = 0;
    int cell_height = 0;
    bool operator==(const MouseUnits&) const = default;
};

/// The platform under the console core.
class ConsoleHost {
  public:
    virtual ~ConsoleHost() = default;

    // --- the program's modes ----------------------------------------------
    /// Saves the user's modes and sets the program's (raw input, mouse and
    /// window reports). `restore_bytes` undo what the core writes after
    /// entering; the host writes them whenever the modes are put back, also
    /// at exit and after a crash. False, with nothing changed, when the
    /// user's modes cannot be saved (nothing could put them back) or the
    /// program's cannot be set.
    virtual bool enter_program_modes(std::string_view restore_bytes) = 0;
    /// Writes the restore bytes and puts the saved modes back for good
    /// (nothing when none are saved).
    virtual void restore_modes() = 0;
    /// Gives the terminal back for a while (a stop, a child in the
    /// foreground): the restore bytes written and the user's modes set, to
    /// be taken again by resume_modes. By default restore_modes.
    virtual void leave_modes() { restore_modes(); }
    /// Sets the program's modes again after leave_modes; false when they
    /// cannot be. By default enter_program_modes.
    virtual bool resume_modes(std::string_view restore_bytes) {
        return enter_program_modes(restore_bytes);
    }

    // --- input ------------------------------------------------------------
    /// Appends the input waiting now, without waiting; false when the input
    /// has gone (the terminal closed, the console gone).
    virtual bool read_input(HostInput& in) = 0;
    /// Waits, without using the processor, until input may be waiting, a
    /// request has come, or timeout_ms has passed (negative: no limit).
    virtual void wait(int timeout_ms) = 0;
    /// An answer of the terminal to the host's queries (mode reports, the
    /// cell size, the device attributes), in the order it came. `leaving`:
    /// the program is leaving its modes, nothing is to be switched on.
    virtual void take_answer(const InputEvent& answer, bool leaving) {
        (void)answer;
        (void)leaving;
    }
    /// Until when (now_ms) answers still on their way are worth waiting for
    /// before the modes are left, so that none reaches the shell as typed
    /// text; -1 when none is.
    virtual std::int64_t answers_deadline() { return -1; }
    /// How the mouse reports queued from now on count.
    virtual MouseUnits mouse_units() { return {}; }

    // --- output -----------------------------------------------------------
    /// Writes bytes to the terminal (UTF-8 text and sequences, or Shift-JIS
    /// for a Shift-JIS terminal). False when not all of them reached it: what
    /// the terminal shows is then not known.
    virtual bool write(std::string_view bytes) = 0;
    /// The size of the window; zero or less when it is not known.
    virtual ConsoleWindowSize window_size() = 0;

    // --- requests ---------------------------------------------------------
    /// The signal number of the cancel that has come (Ctrl+C, a hang-up,
    /// SIGTERM, the window closed); 0 while none has. Once set it stays.
    virtual int cancel_signal() = 0;
    /// Records `sig` as the cancel when none has come yet.
    virtual void request_cancel(int sig) = 0;
    /// The cancel of a console whose input has gone.
    virtual int gone_signal() const { return SIGTERM; }
    /// True (once) when the user asked the program to stop (job control).
    virtual bool take_stop_request() { return false; }
    /// True (once) when the program was continued after a stop it could not
    /// see coming.
    virtual bool take_continued() { return false; }
    /// True (once) when the window's size changed (where the host learns it
    /// from a signal; a console sends resize records instead).
    virtual bool take_window_resized() { return false; }
    /// True while a request waits to be taken.
    virtual bool request_waiting() { return cancel_signal() != 0; }
    /// Stops the process as the stop request asked, returning once it has
    /// been continued.
    virtual void stop() {}

    /// Milliseconds of a monotonic clock.
    virtual std::int64_t now_ms() = 0;
};

}  // namespace kobiran
