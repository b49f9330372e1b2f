// console.h: standard output and error as the programs need them on every system.
#pragma once

namespace snapgrab {

// Windows would turn every "\n" into "\r\n" and show UTF-8 names in the console's
// own code page; this makes its output the same bytes as everywhere else.
void prepare_console();

}  // namespace snapgrab
