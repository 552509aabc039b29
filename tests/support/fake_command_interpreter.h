#pragma once
// A command interpreter for tests: the programs on its search path, its
// environment and its text encoding are set by the test; running a command
// line records it and calls the test's stand-in for the command, and nothing
// is ever started.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/command_interpreter.h"

namespace kobiran {

class FakeCommandInterpreter final : public CommandInterpreter {
  public:
    /// Programs found on the search path, by exact name.
    std::set<std::string, std::less<>> programs;
    /// The environment.
    std::map<std::string, std::string, std::less<>> variables;
    /// The system's editor for a user who names none.
    std::string system_editor_name = "vi";
    /// Whether the user's text is UTF-8.
    bool utf8 = true;
    /// The stand-in for the command; empty: it runs and ends with status 0.
    std::function<CommandResult(std::string_view command_line)> command;
    /// Every command line run, in order.
    std::vector<std::string> command_lines;

    /// POSIX shell quoting.
    std::string quote(std::string_view native_name) const override {
        return quote_for_posix_shell(native_name);
    }
    bool program_on_path(std::string_view name) const override {
        return programs.find(name) != programs.end();
    }
    std::string environment(std::string_view name) const override {
        const auto found = variables.find(name);
        return found == variables.end() ? "" : found->second;
    }
    std::string system_editor() const override { return system_editor_name; }
    bool utf8_text() const override { return utf8; }
    CommandResult run(std::string_view command_line) override {
        command_lines.emplace_back(command_line);
        if (command) return command(command_line);
        return {true, 0};
    }
};

}  // namespace kobiran
