#include "app/FpsText.h"

#include <cmath>
#include <cstdio>

std::string formatFps(double frameTime) {
    // One fractional digit of 0.1 / frameTime without the decimal point: the
    // digits of the rounded frame rate. A rate that rounds to 0 shows no digits.
    const double value = std::fabs(0.1 / frameTime);
    std::string digits;
    if (std::isfinite(value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", value * 10.0);
        digits = text;
        if (digits == "0") digits.clear();
    }
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%s fps", digits.c_str());
    return buffer;
}
