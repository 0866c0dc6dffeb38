/*
 * Keeps the sound libraries from printing their own messages on the console.
 */
#include "platform/SoundLogs.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {
// ALSA calls this in place of its own handler, which prints to stderr.
extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// The final 0 keeps a level already set in the environment. OpenAL Soft must not have read the
// variable yet.
void quietenSoundLibraryLog() { setenv("ALSOFT_LOGLEVEL", "0", 0); }

void quietenSoundDriverErrors() {
    // The same ALSA library that OpenAL opens later; it stays loaded.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
}
