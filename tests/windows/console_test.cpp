// The console as a Windows user meets it: the recompilation's colours in the
// console's own attributes, and the "Error" box with its text.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Console.h"

namespace {

using namespace std::chrono_literals;

// The standard message box's text control.
constexpr int MESSAGE_BOX_TEXT = 0xFFFF;

// A console window for this test program: started from a script it has a
// console without a window (Wine's), where no box would open.
HANDLE consoleOutput() {
    if (GetConsoleWindow() == nullptr) {
        FreeConsole();
        AllocConsole();
    }
    static const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    return output;
}

// Where the console's cursor is, to read back what is written from there.
COORD cursorOf(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info {};
    GetConsoleScreenBufferInfo(console, &info);
    return info.dwCursorPosition;
}

TEST(WindowsConsole, TheRecompilationsColoursAreTheConsolesAttributes) {
    const HANDLE console = consoleOutput();
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    const HANDLE previous = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, console);
    setColorMode(ColorMode::Auto);
    struct Case {
        ConsoleColor color;
        WORD attribute;
    };
    const Case cases[] = {
        {ConsoleColor::LightGreen, FOREGROUND_GREEN | FOREGROUND_INTENSITY},
        {ConsoleColor::LightRed, FOREGROUND_RED | FOREGROUND_INTENSITY},
    };
    for (const Case& c : cases) {
        const COORD start = cursorOf(console);
        setConsoleColor(std::cout, c.color);
        DWORD written = 0;
        WriteConsoleA(console, "ok", 2, &written, nullptr);
        setConsoleColor(std::cout, ConsoleColor::Default);
        WriteConsoleA(console, "!\n", 2, &written, nullptr);
        WORD attributes[3] = {};
        DWORD read = 0;
        ASSERT_TRUE(ReadConsoleOutputAttribute(console, attributes, 3, start, &read));
        EXPECT_EQ(attributes[0], c.attribute);
        EXPECT_EQ(attributes[1], c.attribute);
        EXPECT_EQ(attributes[2], 7) << "the console's white on black afterwards";
    }
    SetStdHandle(STD_OUTPUT_HANDLE, previous);
}

// Closes every "Error" box that opens while it lives, keeping what each said.
class ErrorBoxes {
public:
    ErrorBoxes() : watcher([this] { watch(); }) {}
    ~ErrorBoxes() {
        done = true;
        watcher.join();
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return texts;
    }

private:
    void watch() {
        while (!done) {
            if (const HWND box = FindWindowA("#32770", "Error")) {
                char text[512] = {};
                GetDlgItemTextA(box, MESSAGE_BOX_TEXT, text, sizeof text);
                {
                    std::lock_guard lock(mutex);
                    texts.emplace_back(text);
                }
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                while (IsWindow(box)) std::this_thread::sleep_for(10ms);
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::vector<std::string> texts;
    std::thread watcher;
};

TEST(WindowsConsole, AnErrorBoxOpensOnlyWhenSomebodyWatches) {
    ASSERT_NE(consoleOutput(), INVALID_HANDLE_VALUE);
    struct Case {
        const char* what;
        bool shown;
        bool variableSet;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"a run somebody watches", true, false, {"Could not find a suiting effect for your hardware"}},
        {"a run with a frame count, a benchmark or a recording", false, false, {}},
        {"the variable set", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _putenv_s("MOATLIGHT_NO_MESSAGE_BOXES", c.variableSet ? "1" : "");
        setErrorBoxesShown(c.shown);
        testing::internal::CaptureStderr();
        {
            ErrorBoxes boxes;
            showErrorBox("Could not find a suiting effect for your hardware", "Error");
            EXPECT_EQ(boxes.seen(), c.boxes);
        }
        // The line goes to the console in every case.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Could not find a suiting effect for your hardware\n");
    }
    setErrorBoxesShown(true);
}

}  // namespace
