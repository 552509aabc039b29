#pragma once
// The aggregate of all the state of one run: the console handle, the command
// interpreter and the state of every subsystem, each member owned by the
// subsystem that names its type. It is passed by reference to the operations that need more than their
// own subsystem; the console primitives take only the console handle.
#include <vector>

#include "compose/composed_text.h"
#include "compose/dictionary_panels.h"
#include "compose/editor_choice.h"
#include "compose/history_list.h"
#include "compose/item_macros.h"
#include "compose/text_lines.h"
#include "console/console.h"
#include "dos/command_interpreter.h"
#include "dos/file_environment.h"
#include "screen/screen_map.h"
#include "editor/editor_copy.h"
#include "settings/text_settings.h"
#include "history/history_file.h"
#include "history/remembered_values.h"

namespace kobiran {

struct Program {
    /// A run on the console; its editors run through the interpreter, its
    /// files are in `files`.
    Program(ConsoleDevice& device, CommandInterpreter& interpreter, FileEnvironment& run_files)
        : con(device),
          command_interpreter(interpreter),
          history_list(run_files),
          dictionary_panel(run_files),
          files(&run_files) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Console con;
    CommandInterpreter& command_interpreter;
    ScreenMap map;
    ComposedText text;
    TextLines text_lines{};
    TextSettings settings;
    RememberedValues remembered;
    HistoryListState history_list;
    DictionaryPanelState dictionary_panel;
    HistoryFile history;
    /// The editor launch the key being dispatched has asked for.
    EditorRequest editor_request;
    /// The editor copies whose edit could not be taken back, by the file
    /// they are the copy of (shell/editor_command.h): the next launch on that
    /// file opens its kept copy again.
    std::vector<KeptEditorCopy> kept_editor_copies;
    /// The environment of every file the run reads and writes (the one the
    /// run was made with, unless read_files_through gave another).
    FileEnvironment* files;

    /// The values the item macros set, in the run's state.
    ItemMacroValues item_macro_values() {
        return {con.mouse.mouse_x_step, con.mouse.mouse_y_step, remembered.mouse_hash_value,
                remembered.leader_snap, settings.line_type};
    }

    /// Makes the run do its files in `environment` (a test's, with faults): the
    /// history stream, the dictionary stream and every later operation.
    void read_files_through(FileEnvironment& environment) {
        files = &environment;
        history_list.history_stream.read_through(environment);
        dictionary_panel.dictionary.stream.read_through(environment);
    }
};

}  // namespace kobiran
