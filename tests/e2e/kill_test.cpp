// The program killed outright (SIGKILL: no handler runs, nothing is cleaned
// up) at random moments of many runs: during start-up, while the history
// file is rewritten and replaced at exit, during the output pass. Whatever
// the moment, "history.txt" and "jwc_temp.txt" are each either the old file
// or the new one, whole, and the CAD's file is never new while the history
// file is old (the history file is replaced first). Among the runs are
// history files that are written in place rather than renamed over: one
// with a second name (a hard link from another drawing) and one of an
// office group saved by a colleague; for those the old file may also be
// whole in the copy that is kept while the file is written over, from which
// the next run puts it back.
//
// Then rounds of two and of four runs on one history file (two drawings
// sharing the data directory), all ending at once, each killed at a random
// moment or not at all: the history file is always a whole version, and the
// text of every run that ended by itself is in it.
//
// The test suite makes 40 runs and 12 rounds; KOBIRAN_KILL_RUNS=1000 in the
// environment makes that many of each instead, for a campaign that takes
// some minutes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr int DEFAULT_RUNS = 40;
constexpr int DEFAULT_ROUNDS = 12;
constexpr int STARTUP_KILL_EVERY = 5;          // every fifth run is killed during start-up
constexpr int MAX_STARTUP_DELAY_US = 60'000;   // after the program was started
constexpr int MAX_SHUTDOWN_DELAY_US = 30'000;  // after Enter, at most
constexpr int MIN_SHUTDOWN_DELAY_US = 2'000;   // after Enter, at least as the upper bound
constexpr int REFERENCE_RUNS = 3;
constexpr std::uint32_t SEED = 19830501;

// The user and the group of an office whose history file a colleague saves.
constexpr uid_t OWNER = 23201;
constexpr uid_t COLLEAGUE = 23202;
constexpr gid_t OFFICE = 23203;
constexpr const char* SETPRIV = "/usr/bin/setpriv";

// How the history file is kept.
enum class HistoryKind { own, hard_linked, office_group };
constexpr HistoryKind HISTORY_KINDS[] = {HistoryKind::own, HistoryKind::hard_linked,
                                         HistoryKind::office_group};

const char* name_of(HistoryKind kind) {
    switch (kind) {
        case HistoryKind::own: return "own";
        case HistoryKind::hard_linked: return "hard-linked";
        default: return "office group";
    }
}

// Runs as another user can be started (the test runs as root).
bool colleague_possible() { return ::geteuid() == 0 && ::access(SETPRIV, X_OK) == 0; }

// The history file's name for the reader: where a copy of the old file is
// kept beside it (a write in place was killed), the next run puts the copy
// back, so the copy is what the file holds.
std::string history_as_next_run_finds(const fs::path& history) {
    const fs::path copy = history.parent_path() / "history-old.$$$";
    std::error_code error;
    if (fs::exists(fs::symlink_status(copy, error))) return read_file(copy);
    return read_file(history);
}

// Makes `history` the kind of file asked for; the directory `drawing` (with
// the CAD's file) is made the colleague's where the colleague runs.
void make_kind(HistoryKind kind, const fs::path& history, const std::vector<fs::path>& drawings) {
    if (kind == HistoryKind::hard_linked) {
        const fs::path other = history.parent_path() / "other-drawing" / "history.txt";
        fs::create_directories(other.parent_path());
        fs::remove(other);
        fs::create_hard_link(history, other);
    } else if (kind == HistoryKind::office_group) {
        ASSERT_EQ(::chown(history.parent_path().c_str(), OWNER, OFFICE), 0);
        ASSERT_EQ(::chmod(history.parent_path().c_str(), 03770), 0);
        ASSERT_EQ(::chown(history.c_str(), OWNER, OFFICE), 0);
        ASSERT_EQ(::chmod(history.c_str(), 0660), 0);
        for (const fs::path& drawing : drawings) {
            ASSERT_EQ(::chown(drawing.c_str(), COLLEAGUE, OFFICE), 0);
            ASSERT_EQ(::chown((drawing / "jwc_temp.txt").c_str(), COLLEAGUE, OFFICE), 0);
        }
    }
}

// Whether the history file still is the kind it was made.
bool kind_kept(HistoryKind kind, const fs::path& history) {
    struct stat st {};
    if (::stat(history.c_str(), &st) != 0) return false;
    if (kind == HistoryKind::hard_linked) return st.st_nlink == 2;
    if (kind == HistoryKind::office_group)
        return st.st_uid == OWNER && st.st_gid == OFFICE && (st.st_mode & 07777) == 0660;
    return st.st_nlink == 1;
}

// A number from the environment variable when it holds a positive number.
int count_from_environment(const char* variable, int otherwise) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return otherwise;
    char* end = nullptr;
    const long runs = std::strtol(value, &end, 10);
    if (*end != '\0' || runs < 1 || runs > 1'000'000) {
        ADD_FAILURE() << variable << "=" << value << " is not a number of runs";
        return otherwise;
    }
    return static_cast<int>(runs);
}

// The number of runs: KOBIRAN_KILL_RUNS when it holds a positive number.
int kill_runs() { return count_from_environment("KOBIRAN_KILL_RUNS", DEFAULT_RUNS); }
int kill_rounds() { return count_from_environment("KOBIRAN_KILL_RUNS", DEFAULT_ROUNDS); }

class KillRun : public KobiranRun {
protected:
    std::string old_history;
    std::string new_history;
    std::string new_records;

    void put_old_files(HistoryKind kind = HistoryKind::own) {
        std::error_code ignored;
        fs::remove(dir.path() / "history-old.$$$", ignored);
        fs::remove(dir.path() / "history.txt", ignored);  // a file of its own, not the last one's
        write_file(dir.path() / "history.txt", old_history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        make_kind(kind, dir.path() / "history.txt", {dir.path()});
        launcher.clear();
        if (kind == HistoryKind::office_group)
            launcher = {SETPRIV, "--reuid=" + std::to_string(COLLEAGUE),
                        "--regid=" + std::to_string(OFFICE), "--clear-groups"};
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
    int in_copy = 0, kinds_lost = 0;
    const int runs = kill_runs();
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        HistoryKind kind = HISTORY_KINDS[run % std::size(HISTORY_KINDS)];
        if (kind == HistoryKind::office_group && !colleague_possible()) kind = HistoryKind::own;
        SCOPED_TRACE(name_of(kind));
        put_old_files(kind);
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

        const std::string history = history_as_next_run_finds(dir.path() / "history.txt");
        const std::string records = read_file(dir.path() / "jwc_temp.txt");
        in_copy += fs::exists(dir.path() / "history-old.$$$");
        const bool kept = kind_kept(kind, dir.path() / "history.txt");
        EXPECT_TRUE(kept) << "the history file lost its links, owner, group or mode";
        kinds_lost += !kept;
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
                "%d files missing or half written, %d CAD answers new with the history old; "
                "%d old histories whole in the copy of a write in place; %d histories that lost "
                "their links, owner, group or mode\n",
                runs, (runs + STARTUP_KILL_EVERY - 1) / STARTUP_KILL_EVERY,
                static_cast<long long>(history_replaced.count()),
                static_cast<long long>(records_replaced.count()), shutdown_delay_us, both_old,
                history_new_only, both_new, finished, broken_files, records_first, in_copy,
                kinds_lost);
}

// Rounds of runs that end at once on one history file, in two drawings'
// directories that share the data directory's history; each run is killed at
// a random moment after its Enter, or left to end (one in three).
class KilledTogether : public KobiranRun {
  protected:
    fs::path history() const { return data_dir() / "history.txt"; }
    fs::path drawing(int n) const { return dir.path() / ("drawing" + std::to_string(n)); }

    std::unique_ptr<TerminalSession> start_in(const fs::path& directory, HistoryKind kind) const {
        TerminalOptions options;
        options.program = KOBIRAN_BINARY;
        if (kind == HistoryKind::office_group) {
            options.program = SETPRIV;
            options.arguments = {"--reuid=" + std::to_string(COLLEAGUE),
                                 "--regid=" + std::to_string(OFFICE), "--clear-groups",
                                 KOBIRAN_BINARY};
        }
        options.working_directory = directory.string();
        options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
        return std::make_unique<TerminalSession>(options);
    }

    // Whether `file` is a whole version: the settings line, then each of the
    // round's texts at most once, then the old texts as they were.
    static bool whole_version(const std::string& file, const std::vector<std::string>& old_lines,
                              const std::set<std::string>& texts, std::set<std::string>& kept) {
        const std::string old_block = dos_lines(old_lines).substr(dos_lines({old_lines[0]}).size());
        const std::string settings = dos_lines({old_lines[0]});
        if (!file.starts_with(settings) || !file.ends_with(old_block)) return false;
        std::string middle = file.substr(settings.size(), file.size() - settings.size() - old_block.size());
        while (!middle.empty()) {
            const std::size_t end = middle.find("\r\n");
            if (end == std::string::npos) return false;
            const std::string line = middle.substr(0, end);
            if (texts.count(line) == 0 || !kept.insert(line).second) return false;
            middle.erase(0, end + 2);
        }
        return true;
    }
};

TEST_F(KilledTogether, EveryTextOfARunThatEndedIsKeptAndTheFileIsAlwaysWhole) {
    std::vector<std::string> old_lines = {DEFAULT_LINE};
    for (int i = 1; i <= 300; ++i) old_lines.push_back("履歴の行 " + std::to_string(i) + " 会議室・倉庫");
    std::mt19937 random(SEED + 1);
    const int rounds = kill_rounds();
    for (const int together : {2, 4}) {
        int torn = 0, lost = 0, confirmed = 0, killed = 0, in_copy = 0, kinds_lost = 0;
        for (int round = 0; round < rounds; ++round) {
            HistoryKind kind = HISTORY_KINDS[round % std::size(HISTORY_KINDS)];
            if (kind == HistoryKind::office_group && !colleague_possible()) kind = HistoryKind::own;
            SCOPED_TRACE(std::to_string(together) + " runs, round " + std::to_string(round) + ", " +
                         name_of(kind));
            std::error_code ignored;
            // Fresh files each round, the lock file among them.
            fs::remove(data_dir() / "history-old.$$$", ignored);
            fs::remove(data_dir() / "history.txt.lock", ignored);
            fs::remove(history(), ignored);
            write_file(history(), dos_lines(old_lines));
            std::vector<fs::path> drawings;
            for (int n = 0; n < together; ++n) {
                drawings.push_back(drawing(n));
                write_file(drawing(n) / "jwc_temp.txt", CAD_FILE);
            }
            make_kind(kind, history(), drawings);

            std::vector<std::unique_ptr<TerminalSession>> terms;
            std::set<std::string> texts;
            for (int n = 0; n < together; ++n) {
                const std::string text = "室" + std::to_string(round) + "の" + std::to_string(n);
                texts.insert(utf8_to_cp932(text));
                terms.push_back(start_in(drawing(n), kind));
                ASSERT_TRUE(terms.back()->wait_for([&] { return first_screen_drawn(*terms.back()); }))
                    << terms.back()->screen_text();
                ASSERT_TRUE(terms.back()->send(text));
                ASSERT_TRUE(terms.back()->wait_for_text("文字入力：" + text));
            }
            // Each killed (two in three) at its own moment within the time
            // the runs take to end together, or left to end.
            std::vector<std::pair<microseconds, int>> kills;
            for (int n = 0; n < together; ++n)
                if (random() % 3 != 0)
                    kills.emplace_back(microseconds(std::uniform_int_distribution<int>(
                                           0, MAX_SHUTDOWN_DELAY_US * together)(random)),
                                       n);
            std::sort(kills.begin(), kills.end());
            for (auto& term : terms) ASSERT_TRUE(term->send("\r"));
            const auto enter = Clock::now();
            for (const auto& [delay, n] : kills) {
                std::this_thread::sleep_until(enter + delay);
                terms[static_cast<std::size_t>(n)]->send_signal(SIGKILL);
            }
            std::set<std::string> must_keep;
            for (int n = 0; n < together; ++n) {
                const auto status = terms[static_cast<std::size_t>(n)]->wait_exit();
                ASSERT_TRUE(status.has_value());
                EXPECT_TRUE(status->signaled || (status->exited && status->code == 0))
                    << "exit status " << status->code << ": "
                    << after_screen(*terms[static_cast<std::size_t>(n)]);
                if (status->exited && status->code == 0) {
                    must_keep.insert(utf8_to_cp932("室" + std::to_string(round) + "の" + std::to_string(n)));
                    ++confirmed;
                } else {
                    ++killed;
                }
            }
            in_copy += fs::exists(data_dir() / "history-old.$$$");
            const std::string file = history_as_next_run_finds(history());
            std::set<std::string> kept;
            const bool whole = whole_version(file, old_lines, texts, kept);
            EXPECT_TRUE(whole) << "the history file is no whole version";
            torn += !whole;
            for (const std::string& text : must_keep) {
                const bool there = kept.count(text) != 0;
                EXPECT_TRUE(there) << "a text of a run that ended is lost";
                lost += whole && !there;
            }
            const bool kind_ok = kind_kept(kind, history());
            EXPECT_TRUE(kind_ok) << "the history file lost its links, owner, group or mode";
            kinds_lost += !kind_ok;
        }
        std::printf("[ kill runs ] %d rounds of %d runs ending together: %d runs killed, %d ended "
                    "by themselves; %d histories not whole, %d texts of ended runs lost, %d old "
                    "histories whole in the copy of a write in place, %d histories that lost "
                    "their links, owner, group or mode\n",
                    rounds, together, killed, confirmed, torn, lost, in_copy, kinds_lost);
    }
}

}  // namespace
}  // namespace kobiran::e2e
