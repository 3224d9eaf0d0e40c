#pragma once

// The program side of the weak-machine benchmark: the whole app (tuvek::runApp, with its own renderer
// choice, fonts and preferences) in this process, watched and driven from inside. It prints one line per
// event on standard output for the measuring process:
//   SHOWN <cpu ms>        the first frame that shows the welcome screen
//   USABLE <cpu ms>       the welcome screen standing (its entrance finished): the candidate can act
//   KEY <p50> <p99> <max> <n>    answer key -> that option painted as selected, in ms
//   NEXT <p50> <p99> <max> <n>   N -> the next question painted, in ms
//   RESULTS <cpu ms>      the results screen standing after the submission; the program then waits for
//                         a line on standard input (the measuring process reads its memory map) and ends
//   FAILED <reason>
// Without TUVEK_WEAK_EXAM it ends once usable. The candidate signs in with TUVEK_WEAK_PHONE and the
// password below; the service address comes with the program's arguments (--api-base).

namespace weak {

inline constexpr const char *kPassword = "weak-machine-1";

int runAppAndDrive(int argc, char **argv);

} // namespace weak
