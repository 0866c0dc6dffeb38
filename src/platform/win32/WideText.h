#pragma once

#include <windows.h>

#include <string>

// Paths are UTF-8 inside the demo and UTF-16 at the Win32 calls.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

// The system's own words for an error code (GetLastError), without the line break.
std::string systemMessage(DWORD code);

// One argument of a command line, quoted as CommandLineToArgvW and the C
// runtime read it back (backslashes before a quote doubled).
std::wstring quotedArgument(const std::wstring& argument);
