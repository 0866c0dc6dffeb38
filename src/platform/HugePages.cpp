/*
 * Works out the tunables value that turns on huge pages, keeping the settings already there.
 */
#include "platform/HugePages.h"

namespace {
constexpr const char* HUGE_PAGES_TUNABLE = "glibc.malloc.hugetlb";
}  // namespace

std::optional<std::string> tunablesForHugePages(const std::string& thpMode, const char* tunables) {
    if (thpMode.find("[madvise]") == std::string::npos) return std::nullopt;  // "always" needs no asking
    const std::string current = tunables != nullptr ? tunables : "";
    if (current.find(HUGE_PAGES_TUNABLE) != std::string::npos) return std::nullopt;  // set, or set off
    // Tunables are joined by colons: "a=2" becomes "a=2:glibc.malloc.hugetlb=1".
    return (current.empty() ? "" : current + ":") + HUGE_PAGES_TUNABLE + "=1";
}
