// A Ctrl+C typed a fraction of a millisecond after another key, a mouse
// report or the terminal's answers to the program's queries. The interrupt
// key throws away the input the program has not read yet, which may be the
// very byte the program's poll has just seen: the run must still end by the
// signal, every time, within the cancel's time. The moment is a matter of
// microseconds, so each case is run many times, with the gap between the
// two writes stepped through the range where it falls.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

using namespace std::chrono_literals;

// How long a cancelled run may take to end, however loaded the machine; a
// run that waits for another key never ends by itself.
constexpr auto CANCEL_TIME = 10s;
// The gaps tried, in microseconds: a read after a poll comes within tens of
// microseconds of the key that woke the program.
constexpr int LONGEST_GAP_US = 100;

// Runs per case: KOBIRAN_CTRL_C_RUNS, or 200 (a lost Ctrl+C came in 2 to 4 of
// every 100 runs of the program that lost it).
int runs() {
    const char* value = std::getenv("KOBIRAN_CTRL_C_RUNS");
    const int n = value != nullptr ? std::atoi(value) : 0;
    return n > 0 ? n : 200;
}

class CtrlCAfterInput : public KobiranRun {
  protected:
    const std::string old_history = dos_lines({DEFAULT_LINE, "窓", "会議室1"});

    void SetUp() override {
        write_file(dir.path() / "history.txt", old_history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }

    // Whether the run ended by SIGINT within the cancel's time, the files as
    // a cancel leaves them; what it did otherwise in `failure`.
    bool cancelled(TerminalSession& term, std::string& failure) const {
        const auto status = term.wait_exit(CANCEL_TIME);
        if (!status) {
            failure = "still running";
            return false;
        }
        if (!status->signaled || status->signal != SIGINT) {
            failure = status->signaled ? "ended by signal " + std::to_string(status->signal)
                                       : "exit status " + std::to_string(status->code);
            return false;
        }
        if (read_file(dir.path() / "history.txt") != old_history ||
            read_file(dir.path() / "jwc_temp.txt") != RESTORE_BLOCK) {
            failure = "the files are not as a cancel leaves them";
            return false;
        }
        return true;
    }

    /// Runs the case runs() times: `begin` starts the run and waits for the
    /// moment; then a key ("a") on even runs, `other` on odd ones, and the
    /// Ctrl+C are written a random gap (seeded by `seed`) apart. Every run
    /// must end as cancelled; the first that does not is described.
    void expect_every_ctrl_c_to_end_the_run(
        unsigned seed, const std::function<std::unique_ptr<TerminalSession>()>& begin,
        const std::string& other, const std::string& other_name) {
        std::mt19937 gaps(seed);
        std::uniform_int_distribution<int> gap_us(0, LONGEST_GAP_US);
        const int n = runs();
        int lost = 0;
        std::string first_failure;
        for (int run = 0; run < n; ++run) {
            SetUp();
            auto term = begin();
            if (HasFailure()) return;
            const bool key = run % 2 == 0;
            const int gap = gap_us(gaps);
            ASSERT_TRUE(term->send_apart(key ? "a" : other, "\x03", std::chrono::microseconds(gap)));
            std::string failure;
            if (!cancelled(*term, failure)) {
                ++lost;
                if (first_failure.empty())
                    first_failure = "run " + std::to_string(run + 1) + ", " + std::to_string(gap) +
                                    " us after " + (key ? "a key" : other_name) + ": " + failure +
                                    "\n" + term->screen_text();
            }
        }
        EXPECT_EQ(lost, 0) << lost << " of " << n << " runs did not end by the Ctrl+C; the first: "
                           << first_failure;
    }
};

TEST_F(CtrlCAfterInput, ACtrlCRightAfterAKeyOrAMouseReportEndsTheRun) {
    // Every other run a mouse report (the pointer moved) instead of a key.
    expect_every_ctrl_c_to_end_the_run(2027, [&] { return start_ready(); }, "\x1b[<35;10;5M",
                                       "a mouse report");
}

TEST_F(CtrlCAfterInput, ACtrlCWhileTheTerminalsAnswersArriveEndsTheRun) {
    // Once the queries are out (the device attributes query is the last),
    // while the program takes the answers in and reads its files: every
    // other run a key typed early, else an answer of a terminal that answers
    // late (the cell size in pixels), and the Ctrl+C.
    const auto queries_out = [&] {
        auto term = start();
        EXPECT_TRUE(term->wait_for(
            [&] { return term->transcript().find("\x1b[c") != std::string::npos; }))
            << term->screen_text();
        return term;
    };
    expect_every_ctrl_c_to_end_the_run(2028, queries_out, "\x1b[6;16;8t", "an answer");
}

}  // namespace
}  // namespace kobiran::e2e
