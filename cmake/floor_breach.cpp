// A source of compose/ that includes a header of shell/, a floor above it.
// It must not compile: scripts/test.sh builds it and expects the include to
// fail, which shows that the floors' include folders hold.
#include "shell/run.h"
