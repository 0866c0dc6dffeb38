#pragma once

#include <windows.h>

// The demo's answer to a console event (Ctrl+C, Ctrl+Break, the console
// closed, the session ending): the handler installStopSignals registers.
// TRUE when the event is the demo's to answer, FALSE to let the system end
// the program (a second request of the same kind).
BOOL WINAPI answerConsoleEvent(DWORD event);
