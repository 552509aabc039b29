#pragma once
// What the CAD finds in KOBIRAN's answer, said in a few lines for a person:
// the texts and where they stand, the layer and character type, the leader
// and its start mark, messages, and the attributes given back.
#include <string>
#include <string_view>

namespace kobiran {

/// The summary of `answer` (the replaced "jwc_temp.txt") for the request the
/// CAD wrote before the run; each line ends in "\n", texts in UTF-8.
std::string summarise_answer(std::string_view request, std::string_view answer);

}  // namespace kobiran
