#include "app/Startup.h"

#include "app/GApplication.h"

namespace {
constexpr const char* WINDOW_TITLE = "Ostrel Tavrin/Dunsel Winter 2011";
}

int initialize(bool fullscreen) {
    if (GApplication::instance().openWindow(WINDOW_TITLE, fullscreen) != 0) {
        return 999;
    }
    return 0;
}
