// The console as a Windows user meets it: the recompilation's colours in the
// console's own attributes, the "Error" box with its text, and the answer to
// each console event.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Console.h"
#include "platform/IsolatedRun.h"
#include "platform/StopSignals.h"
#include "platform/win32/ConsoleEvents.h"
#include "platform/win32/WideText.h"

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

// The child: answers console events as the system would hand them over (it
// calls the handler installStopSignals registers; Wine sends no Ctrl+Break
// and no close event, Ctrl+C it does, and the Wine run tests that one through
// the console), and says what came of each.
bool answersConsoleEvents(const std::string& phase) {
    installStopSignals();
    if (phase == "start-up") {
        answerConsoleEvent(CTRL_BREAK_EVENT);  // ends the program with its line
        return false;
    }
    stopSignalsReachTheLoop();
    if (phase == "closed") {
        // The system ends the program when the handler returns: it holds on
        // while the loop, which sees the request, writes what it made.
        std::thread([] { answerConsoleEvent(CTRL_CLOSE_EVENT); }).detach();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (stopSignal() == 0 && std::chrono::steady_clock::now() < deadline) Sleep(1);
        std::printf("the loop was asked by SIG%s\n", stopSignalName(stopSignal()));
        return true;
    }
    const BOOL first = answerConsoleEvent(CTRL_BREAK_EVENT);
    std::printf("first Ctrl+Break: %s, asked by SIG%s\n", first ? "answered" : "left to the system",
                stopSignalName(stopSignal()));
    const BOOL second = answerConsoleEvent(CTRL_BREAK_EVENT);
    std::printf("second Ctrl+Break: %s\n", second ? "answered" : "left to the system");
    return true;
}
const bool childRegistered = (registerIsolatedWork("answer-events", answersConsoleEvents), true);

// Runs this program again as the child above; its output and exit code.
struct ChildRun {
    std::string output;
    DWORD exitCode = STILL_ACTIVE;
};
ChildRun runChild(const std::string& phase) {
    SECURITY_ATTRIBUTES inherited {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    CreatePipe(&read, &write, &inherited, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = quotedArgument(self) + L" --isolated-work answer-events " + widen(phase);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process {};
    ChildRun run;
    const bool started =
        CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(write);
    if (started) {
        char buffer[256];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
        WaitForSingleObject(process.hProcess, 60'000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(read);
    std::erase(run.output, '\r');
    return run;
}

TEST(WindowsConsole, EachConsoleEventIsAnsweredAsASignalIs) {
    struct Case {
        const char* phase;
        std::string output;
        DWORD exitCode;
    };
    const Case cases[] = {
        // During start-up nothing is made yet: the program ends at once, with its line.
        {"start-up", "Stopped by SIGBREAK during start-up\n", 128 + SIGBREAK},
        // From the first frame Ctrl+Break is a request; a second one is left to the system.
        {"loop", "first Ctrl+Break: answered, asked by SIGBREAK\nsecond Ctrl+Break: left to the system\n", 0},
        // Closing the console asks the loop to stop as SIGTERM does.
        {"closed", "the loop was asked by SIGTERM\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        const ChildRun run = runChild(c.phase);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

}  // namespace
