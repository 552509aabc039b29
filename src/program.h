#pragma once
// The aggregate of all the state of one run: the console handle and the
// state of every subsystem, each member owned by the subsystem that names its
// type. It is passed by reference to the operations that need more than their
// own subsystem; the console primitives take only the console handle.
#include "compose/composed_text.h"
#include "compose/dictionary_panels.h"
#include "compose/history_list.h"
#include "compose/text_lines.h"
#include "console/console.h"
#include "navigation/screen_map.h"
#include "settings/text_settings.h"
#include "shell/history_file.h"
#include "shell/remembered_values.h"

namespace kobiran {

struct Program {
    explicit Program(ConsoleDevice& device) : con(device) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Console con;
    ScreenMap map;
    ComposedText text;
    TextLines text_lines{};
    TextSettings settings;
    RememberedValues remembered;
    HistoryListState history_list;
    DictionaryPanelState dictionary_panel;
    HistoryFile history;
};

}  // namespace kobiran
