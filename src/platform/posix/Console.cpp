/*
 * Writes coloured console text and error lines for a terminal. One process-wide mode decides about
 * colour, so a change of mode affects the calls that follow it. In Auto the answer is worked out
 * again at each call from stdout, whichever stream the colour code is then written to.
 */
#include "platform/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace {

ColorMode colorMode = ColorMode::Auto;

bool useColor() {
    switch (colorMode) {
        case ColorMode::Always: return true;
        case ColorMode::Never: return false;
        case ColorMode::Auto: return isatty(fileno(stdout)) == 1;
    }
    return false;
}

}  // namespace

void setColorMode(ColorMode mode) { colorMode = mode; }

void keepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only EBADF means the number is free. Left free, it would go to the next file opened,
        // which would then receive the text meant for stdout or stderr.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open returns the lowest free number: the closed one.
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

void setConsoleColor(std::ostream& out, ConsoleColor color) {
    if (!useColor()) return;
    switch (color) {
        case ConsoleColor::Default: out << "\033[0m"; break;
        case ConsoleColor::LightGreen: out << "\033[92m"; break;
        case ConsoleColor::LightRed: out << "\033[91m"; break;
    }
}

void showErrorBox(const std::string& text, const std::string& caption) {
    std::cout << std::flush;
    std::cerr << caption << ": " << text << std::endl;
}
bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// The console here has no boxes: the line on stderr is the whole message.
void setErrorBoxesShown(bool) {}
