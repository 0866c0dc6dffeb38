#pragma once

#include <iosfwd>
#include <string>

// Coloured console lines: ANSI colours when standard output is a terminal,
// plain text otherwise (or as forced for tests).
enum class ConsoleColor { Default, LightGreen, LightRed };
enum class ColorMode { Auto, Always, Never };

void setColorMode(ColorMode mode);
void setConsoleColor(std::ostream& out, ConsoleColor color);

// A modal message box has no place in a console program here: the caption and
// the text go to standard error as one line.
void showErrorBox(const std::string& text, const std::string& caption);

// Whether showErrorBox may open a box that waits for a person (on systems that
// have them): not in runs that nobody watches (a fixed number of frames, a
// benchmark, a recording).
void setErrorBoxesShown(bool shown);

// Opens /dev/null on standard input, output and error where they are closed,
// so that no file the program opens later (the X connection, a CSV) takes
// their numbers and receives the program's messages.
void keepStandardStreamsOpen();

// Whether the error stream goes to a terminal (a console), where a line may be redrawn.
bool standardErrorIsTerminal();
