// The sound list.
#include <cstring>

#include "FuzzInput.h"
#include "sound/GSoundManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A name that fills its array without a null byte makes strnlen return the array's full size,
    // and the trap reports it.
    for (const SoundEntry& entry : readSoundList(fuzzinput::write("sounds.ini", data, size)))
        if (strnlen(entry.name, sizeof entry.name) == sizeof entry.name) __builtin_trap();  // always terminated
    return 0;
}
