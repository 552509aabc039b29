// The program killed outright (SIGKILL: no handler runs, nothing is cleaned
// up) at random moments of many runs: during start-up, while the history
// file is rewritten and replaced at exit, during the output pass. Whatever
// the moment, "history.txt" and "jwc_temp.txt" are each either the old file
// or the new one, whole, and the CAD's file is never new while the history
// file is old (the history file is replaced first).
//
// The test suite makes 40 runs; KOBIRAN_KILL_RUNS=1000 in the environment
// makes that many instead, for a campaign that takes some minutes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr int DEFAULT_RUNS = 40;
constexpr int STARTUP_KILL_EVERY = 5;          // every fifth run is killed during start-up
constexpr int MAX_STARTUP_DELAY_US = 60'000;   // after the program was started
constexpr int MAX_SHUTDOWN_DELAY_US = 30'000;  // after Enter, at most
constexpr int MIN_SHUTDOWN_DELAY_US = 2'000;   // after Enter, at least as the upper bound
constexpr int REFERENCE_RUNS = 3;
constexpr std::uint32_t SEED = 19830501;

// The number of runs: KOBIRAN_KILL_RUNS when it holds a positive number.
int kill_runs() {
    const char* value = std::getenv("KOBIRAN_KILL_RUNS");
    if (value == nullptr || *value == '\0') return DEFAULT_RUNS;
    char* end = nullptr;
    const long runs = std::strtol(value, &end, 10);
    if (*end != '\0' || runs < 1 || runs > 1'000'000) {
        ADD_FAILURE() << "KOBIRAN_KILL_RUNS=" << value << " is not a number of runs";
        return DEFAULT_RUNS;
    }
    return static_cast<int>(runs);
}

class KillRun : public KobiranRun {
protected:
    std::string old_history;
    std::string new_history;
    std::string new_records;

    void put_old_files() {
        write_file(dir.path() / "history.txt", old_history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    // A history file near the length the rewrite copies, so that the rewrite
    // takes a noticeable part of the shut-down.
    void SetUp() override {
        std::vector<std::string> lines = {DEFAULT_LINE};
        for (int i = 1; i <= 600; ++i) lines.push_back("履歴の行 " + std::to_string(i) + " 会議室・倉庫・廊下");
        old_history = dos_lines(lines);
    }
    struct ReplaceTimes {
        microseconds history{};  // after Enter, when history.txt was new
        microseconds records{};  // after Enter, when jwc_temp.txt was new
    };
    // A run to its end, the two files watched for the moments they change.
    ReplaceTimes uninterrupted_run() {
        ReplaceTimes times;
        auto term = start_ready();
        finish_text(*term);
        const auto enter = Clock::now();
        const auto since_enter = [&] { return std::chrono::duration_cast<microseconds>(Clock::now() - enter); };
        while (since_enter() < std::chrono::seconds(30)) {
            if (times.history.count() == 0 && read_file(dir.path() / "history.txt") != old_history)
                times.history = since_enter();
            if (read_file(dir.path() / "jwc_temp.txt") != CAD_FILE) {
                times.records = since_enter();
                break;
            }
            std::this_thread::sleep_for(microseconds(100));
        }
        EXPECT_TRUE(exits_with(*term, 0));
        return times;
    }
    // Types the text and presses Enter on a program that has started.
    void finish_text(TerminalSession& term) {
        ASSERT_TRUE(term.send("会議室1"));
        ASSERT_TRUE(term.wait_for_text("文字入力：会議室1"));
        ASSERT_TRUE(term.send("\r"));
    }
};

TEST_F(KillRun, FilesAreAlwaysTheOldOrTheNewOnesWhole) {
    // The new files, from runs that are not interrupted; the moments at
    // which the files are replaced are taken from the middle one of three.
    std::vector<ReplaceTimes> times;
    for (int i = 0; i < REFERENCE_RUNS; ++i) {
        put_old_files();
        times.push_back(uninterrupted_run());
        if (i == 0) {
            new_history = read_file(dir.path() / "history.txt");
            new_records = read_file(dir.path() / "jwc_temp.txt");
        }
        ASSERT_EQ(read_file(dir.path() / "history.txt"), new_history);
        ASSERT_EQ(read_file(dir.path() / "jwc_temp.txt"), new_records);
    }
    ASSERT_NE(new_history, old_history);
    ASSERT_EQ(new_history.rfind(dos_lines({DEFAULT_LINE, "会議室1", "履歴の行 1 会議室・倉庫・廊下"}), 0), 0u);
    ASSERT_EQ(new_records, "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "会議室1") + RESTORE_BLOCK);
    std::sort(times.begin(), times.end(),
              [](const ReplaceTimes& a, const ReplaceTimes& b) { return a.records < b.records; });
    const microseconds history_replaced = times[REFERENCE_RUNS / 2].history;
    const microseconds records_replaced = times[REFERENCE_RUNS / 2].records;

    // Kills after Enter fall within half as much again as the uninterrupted
    // run took to replace the CAD's file, so that most land inside the
    // shut-down.
    const int shutdown_delay_us = static_cast<int>(std::clamp<long long>(
        records_replaced.count() * 3 / 2, MIN_SHUTDOWN_DELAY_US, MAX_SHUTDOWN_DELAY_US));
    std::mt19937 random(SEED);
    int both_old = 0, history_new_only = 0, both_new = 0, finished = 0;
    int broken_files = 0, records_first = 0;  // each an expectation that failed
    const int runs = kill_runs();
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        put_old_files();
        std::unique_ptr<TerminalSession> term;
        int delay_us = 0;
        if (run % STARTUP_KILL_EVERY == 0) {
            delay_us = std::uniform_int_distribution<int>(0, MAX_STARTUP_DELAY_US)(random);
            term = start();
        } else {
            delay_us = std::uniform_int_distribution<int>(0, shutdown_delay_us)(random);
            term = start_ready();
            finish_text(*term);
        }
        std::this_thread::sleep_for(microseconds(delay_us));
        term->send_signal(SIGKILL);
        const auto status = term->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->signaled || (status->exited && status->code == 0));
        if (status->exited) ++finished;

        const std::string history = read_file(dir.path() / "history.txt");
        const std::string records = read_file(dir.path() / "jwc_temp.txt");
        const bool history_is_new = history == new_history;
        const bool records_are_new = records == new_records;
        EXPECT_TRUE(history_is_new || history == old_history) << "history.txt is neither file";
        EXPECT_TRUE(records_are_new || records == CAD_FILE) << "jwc_temp.txt is neither file";
        EXPECT_TRUE(history_is_new || !records_are_new) << "the CAD's file replaced before the history";
        if (run % STARTUP_KILL_EVERY == 0) {
            EXPECT_FALSE(history_is_new) << "killed " << delay_us << " us after the start";
            EXPECT_FALSE(records_are_new);
        }
        broken_files += !history_is_new && history != old_history;
        broken_files += !records_are_new && records != CAD_FILE;
        records_first += !history_is_new && records_are_new;
        both_old += !history_is_new && !records_are_new;
        history_new_only += history_is_new && !records_are_new;
        both_new += history_is_new && records_are_new;
    }
    std::printf("[ kill runs ] %d runs (%d killed during start-up); replaced %lld us (history) "
                "and %lld us (records) after Enter, kills up to %d us after it; "
                "old/old %d, new/old %d, new/new %d; %d ended before the kill; "
                "%d files missing or half written, %d CAD answers new with the history old\n",
                runs, (runs + STARTUP_KILL_EVERY - 1) / STARTUP_KILL_EVERY,
                static_cast<long long>(history_replaced.count()),
                static_cast<long long>(records_replaced.count()), shutdown_delay_us, both_old,
                history_new_only, both_new, finished, broken_files, records_first);
}

}  // namespace
}  // namespace kobiran::e2e
