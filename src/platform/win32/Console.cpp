#include "platform/Console.h"

#include "platform/win32/WideText.h"

#include <io.h>

#include <cstdio>
#include <iostream>

namespace {

ColorMode colorMode = ColorMode::Auto;
bool errorBoxesShown = true;

// The console's own attributes: white on black, and the light colours.
constexpr WORD DEFAULT_ATTRIBUTES = 7;
constexpr WORD LIGHT_GREEN = FOREGROUND_GREEN | FOREGROUND_INTENSITY;
constexpr WORD LIGHT_RED = FOREGROUND_RED | FOREGROUND_INTENSITY;

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

bool useColor() {
    switch (colorMode) {
        case ColorMode::Always: return true;
        case ColorMode::Never: return false;
        case ColorMode::Auto: return isConsole(GetStdHandle(STD_OUTPUT_HANDLE));
    }
    return false;
}

}  // namespace

void setColorMode(ColorMode mode) { colorMode = mode; }

void setErrorBoxesShown(bool shown) { errorBoxesShown = shown; }

void keepStandardStreamsOpen() {
    // The program's text is UTF-8 (its manifest says so): the console shows it as such.
    SetConsoleOutputCP(CP_UTF8);
    // A program started without standard streams writes into nothing, not into a
    // file it opens later.
    for (auto [stream, mode] : {std::pair{stdin, "r"}, std::pair{stdout, "w"}, std::pair{stderr, "w"}}) {
        if (_fileno(stream) < 0) std::freopen("NUL", mode, stream);
    }
}

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void setConsoleColor(std::ostream& out, ConsoleColor color) {
    if (!useColor()) return;
    out << std::flush;
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!isConsole(console)) {
        // Redirected but asked for colours: the same escapes as elsewhere.
        switch (color) {
            case ConsoleColor::Default: out << "\033[0m"; break;
            case ConsoleColor::LightGreen: out << "\033[92m"; break;
            case ConsoleColor::LightRed: out << "\033[91m"; break;
        }
        return;
    }
    switch (color) {
        case ConsoleColor::Default: SetConsoleTextAttribute(console, DEFAULT_ATTRIBUTES); break;
        case ConsoleColor::LightGreen: SetConsoleTextAttribute(console, LIGHT_GREEN); break;
        case ConsoleColor::LightRed: SetConsoleTextAttribute(console, LIGHT_RED); break;
    }
}

void showErrorBox(const std::string& text, const std::string& caption) {
    std::cout << std::flush;
    std::cerr << caption << ": " << text << std::endl;
    // A box waits for a person: never in a run that nobody watches.
    if (!errorBoxesShown || GetConsoleWindow() == nullptr || std::getenv("MOATLIGHT_NO_MESSAGE_BOXES") != nullptr)
        return;
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}
