#include "platform/SoundLogs.h"

#include <cstdlib>

void quietenSoundLibraryLog() {
    // Kept when the user set one.
    if (std::getenv("ALSOFT_LOGLEVEL") == nullptr) _putenv_s("ALSOFT_LOGLEVEL", "0");
}

// Windows's sound drivers print nothing to the console.
void quietenSoundDriverErrors() {}
