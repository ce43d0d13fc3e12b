#include "kernel/tallowmir/smputil.h"

// Nothing to tidy when the development pad ends the process.
void UserSmpGlxExit() {}
