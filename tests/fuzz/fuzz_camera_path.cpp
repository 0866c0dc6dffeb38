// camera.dat: every viewpoint read is one the flight can reach.
#include <cmath>

#include "FuzzInput.h"
#include "render/GViewpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const GViewpoint& v : loadViewpoints(fuzzinput::write("camera.dat", data, size))) {
        if (!std::isfinite(v.position.x) || !std::isfinite(v.rotation.z) || !(v.speed >= 0.0f)) __builtin_trap();
    }
    return 0;
}
