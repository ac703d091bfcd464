#pragma once
// `orvela --console [--quiet] PROGRAM.bas`: a user's program without a window, for
// console screen readers, Braille on the console and scripts. Each screen line goes to
// standard output (UTF-8) once the program completes it, and the line in progress when
// the program waits for a key; keys come from standard input (single keys from a
// terminal, put in raw mode for the run; lines from a pipe, each followed by Enter).
// Speech and sounds as the window has them unless --quiet. Settings, "ram.dat" and
// "data.dta" as in the window; ram.dat is saved at every ending but a load error.
//
// Exit codes:
//   0    END, the last line, or STOP ("Stopped in line N" on standard error)
//   1    a run error (its message and line on standard error)
//   2    a load error (each one on standard error), an unreadable file, a bad command line
//   3    the input ended while the program waited for a key
//   130  Ctrl+C (SIGINT) stopped the program ("Stopped in line N" on standard error)
//   128+N  another signal N ended it (SIGTERM, SIGHUP; SIGPIPE when standard output went)

namespace orvela {

// The command line asks for the console.
bool wantsconsole(int argc, char** argv);
// Runs it; returns the process's exit code.
int runconsole(int argc, char** argv);

}  // namespace orvela
