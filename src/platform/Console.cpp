/*
 * Writes ANSI colour codes when the mode set by setColorMode allows them, and prints errors as one
 * line.
 */
#include "platform/Console.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

ColorMode colorMode = ColorMode::Auto;

bool useColor() {
    switch (colorMode) {
        case ColorMode::Always: return true;
        case ColorMode::Never: return false;
        // Standard output decides, whichever stream is being coloured.
        case ColorMode::Auto: return isatty(fileno(stdout)) == 1;
    }
    return false;
}

}  // namespace

void setColorMode(ColorMode mode) { colorMode = mode; }

void setConsoleColor(std::ostream& out, ConsoleColor color) {
    if (!useColor()) return;
    switch (color) {
        case ConsoleColor::Default: out << "\033[0m"; break;
        case ConsoleColor::LightGreen: out << "\033[92m"; break;
        case ConsoleColor::LightRed: out << "\033[91m"; break;
    }
}

void showErrorBox(const std::string& text, const std::string& caption) {
    // Flushed first, so that earlier output comes before the error where both share a terminal.
    std::cout << std::flush;
    std::cerr << caption << ": " << text << std::endl;
}
