#pragma once
// The keys' rules over the filter (compose/filter_panel.h): the main loop
// hands every key to filter_before_key first and calls filter_after_key
// once it has dispatched the key.
#include "compose/filter_panel.h"
#include "keys/program.h"

namespace kobiran {

/// What the main loop does with the key after filter_before_key.
enum class FilterStep {
    pass_on,   ///< dispatch the key as always
    took_key,  ///< the filter took the key: the next pass begins
    ends_run,  ///< Enter took a hit: the run is over
};

/// Tab or f.2 turns the filter on or off. While it is on, the filter takes
/// the keys of its own (ESC, and every key on a hit), and turns itself off
/// before a key that leaves the input line for another place (Up to the
/// settings row, Left to the dictionary index, Home on an empty text, CTRL +
/// Down and CTRL + ROLL DOWN with a text), which is then dispatched as always.
FilterStep filter_before_key(Program& p, FilterPanel& f);

/// One step of the work the filter does before it is first turned on, for
/// the main loop to call while no key waits: the next of its files read.
/// Sets `prepared` once all of them are.
void prepare_filter(Program& p, FilterPanel& f);

/// Turns the filter on: the files read as far as they changed, the hits of
/// the composed text on the first page, the focus on the input line. Does
/// nothing on a console that keeps no screen to put back.
void turn_filter_on(Program& p, FilterPanel& f);

}  // namespace kobiran
