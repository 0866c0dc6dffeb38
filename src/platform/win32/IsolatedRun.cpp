#include "platform/IsolatedRun.h"

#include "platform/win32/WideText.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Exit codes of the child; anything else (an exception's code, say) counts as a crash.
constexpr DWORD CHILD_SUCCEEDED = 0;
constexpr DWORD CHILD_FAILED = 3;
constexpr const wchar_t* CHILD_OPTION = L"--isolated-work";
// Exception codes (0xC0000005, an access violation) are at or above this.
constexpr DWORD FIRST_EXCEPTION_CODE = 0xC0000000;

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

std::wstring ownProgram() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return L"";
        if (length < name.size()) return std::wstring(name.data(), length);
        name.resize(name.size() * 2);
    }
}

IsolatedOutcome outcomeOf(DWORD code) {
    IsolatedOutcome outcome;
    outcome.kind = code == CHILD_SUCCEEDED ? IsolatedOutcome::Kind::Succeeded
                   : code == CHILD_FAILED  ? IsolatedOutcome::Kind::Failed
                                           : IsolatedOutcome::Kind::Crashed;
    outcome.exitCode = static_cast<int>(code);
    return outcome;
}

// A crash in the child ends it at once with the exception's code: no error
// report, no debugger started (Wine's starts one), nothing that waits.
LONG WINAPI endWithTheException(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

std::string IsolatedOutcome::describe() const {
    switch (kind) {
        case Kind::Succeeded: return "succeeded";
        case Kind::Failed: return "failed";
        case Kind::Crashed: {
            const auto code = static_cast<DWORD>(exitCode);
            if (code < FIRST_EXCEPTION_CODE) return "crashed (exit code " + std::to_string(code) + ")";
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
            return std::string("crashed (exception ") + hex + ")";
        }
        case Kind::TimedOut: return "did not finish in time and was stopped";
        case Kind::NotIsolated: return "could not be run in a separate process";
    }
    return "";
}

// A function cannot be handed to another process: without a name there is no
// child, and the caller does the work itself.
IsolatedTrial::IsolatedTrial(const std::function<bool()>&) : started(std::chrono::steady_clock::now()) {}

IsolatedTrial::IsolatedTrial(const std::string& workName, const std::string& argument)
    : started(std::chrono::steady_clock::now()) {
    const std::wstring program = ownProgram();
    if (program.empty()) return;
    std::wstring command = quotedArgument(program) + L" " + CHILD_OPTION + L" " + quotedArgument(widen(workName)) +
                           L" " + quotedArgument(widen(argument));
    // The child dies with the program, whatever ends it: the job is closed with the
    // program's last handle.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process)) {
        CloseHandle(job);
        return;
    }
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    child = reinterpret_cast<std::intptr_t>(process.hProcess);
    group = reinterpret_cast<std::intptr_t>(job);
}

IsolatedTrial::~IsolatedTrial() {
    // A trial nobody collected is not left running.
    if (child != -1) {
        if (!finished) TerminateProcess(handleOf(child), 1);
        WaitForSingleObject(handleOf(child), INFINITE);
        CloseHandle(handleOf(child));
    }
    if (group != -1) CloseHandle(handleOf(group));
}

IsolatedOutcome IsolatedTrial::finish(std::chrono::milliseconds limit) {
    if (finished || child == -1) return outcome;
    finished = true;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const auto left = std::max(limit - spent, std::chrono::milliseconds(0));
    if (WaitForSingleObject(handleOf(child), static_cast<DWORD>(left.count())) == WAIT_TIMEOUT) {
        TerminateProcess(handleOf(child), 1);
        WaitForSingleObject(handleOf(child), INFINITE);
        outcome.kind = IsolatedOutcome::Kind::TimedOut;
        return outcome;
    }
    DWORD code = 0;
    GetExitCodeProcess(handleOf(child), &code);
    return outcome = outcomeOf(code);
}

std::optional<int> runIsolatedWorkIfAsked(int, char**) {
    // The wide command line: a path with letters outside the code page arrives whole.
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return std::nullopt;
    std::optional<int> code;
    if (count == 4 && std::wstring(arguments[1]) == CHILD_OPTION) {
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        SetUnhandledExceptionFilter(endWithTheException);
        const NamedWork work = findIsolatedWork(narrow(arguments[2]));
        code = static_cast<int>(work != nullptr && work(narrow(arguments[3])) ? CHILD_SUCCEEDED : CHILD_FAILED);
    }
    LocalFree(arguments);
    return code;
}

IsolatedOutcome runIsolated(const std::function<bool()>& work, std::chrono::milliseconds limit) {
    IsolatedTrial trial(work);
    return trial.finish(limit);
}
