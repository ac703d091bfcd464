#pragma once
// The user's own program in the window: opened from a file, run by Start in place of the
// built-in game, read afresh from the disk at every Start so an edit made in another
// editor runs at once. What loading and running say is printed and spoken.
#include <QStringList>
#include <string>

namespace orvela {

// Loads the program at path (as the file system spells it) and remembers it in the
// settings; says its name and number of lines, or each load error with its line.
// False when the file cannot be read (said too); the program loaded before stays.
bool openuserprogram(const std::string& path);
// Start runs the built-in game again.
void usebuiltingame();
// Whether Start runs a user's program, and which.
bool userprogramchosen();
const std::string& userprogrampath();

// Start's run of the user's program: a load error, a run error or a stop is printed and
// spoken with its line; a run error leaves the review's caret on its line.
void runuserprogram();
// Whether runuserprogram is running a program now.
bool userprogramrunning();
// The stop key: the running program ends at its next statement.
void stopuserprogram();

// INPUT by ear: each character typed is said by its key name (a capital with the
// capital-letter tone), a chord's text as it is, and Backspace says what it took away.
void installinputecho();

// The program named on a command line (its first argument that is no option), as the
// file system spells it; "" for none.
std::string programargument(const QStringList& arguments);

// At start-up: the program named on the command line, or else the one loaded last when it
// still exists.
void openstartprogram(const std::string& commandline);

}  // namespace orvela
