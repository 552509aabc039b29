#pragma once
// All the state of one run, gathered in one place and passed by reference to
// the operations. Each member belongs to the subsystem that names its type.
#include "compose/composed_text.h"
#include "compose/panel_state.h"
#include "compose/text_lines.h"
#include "console/console_device.h"
#include "console/console_state.h"
#include "navigation/screen_map.h"
#include "settings/text_settings.h"
#include "shell/history_file.h"
#include "shell/remembered_values.h"

namespace kobiran {

struct Program {
    explicit Program(ConsoleDevice& device) : console(device) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ConsoleDevice& console;
    ConsoleState con;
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
