// kobiran_dict_check: reads dictionary files as KOBIRAN does and reports, with
// line numbers, what KOBIRAN will show and what it will drop or change.
// Exit status 0 when nothing would be lost in any file, 1 otherwise, 2 on a
// wrong command line.
#include <cstdio>
#include <string>

#include "dict_check/dict_check.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: kobiran_dict_check FILE...\n", stderr);
        return 2;
    }
    bool lost = false;
    for (int i = 1; i < argc; ++i) {
        const kobiran::DictCheck check = kobiran::check_dictionary(argv[i]);
        const std::string report = kobiran::format_dict_report(argv[i], check);
        std::fputs(report.c_str(), check.readable ? stdout : stderr);
        if (check.loses_something()) lost = true;
    }
    return lost ? 1 : 0;
}
