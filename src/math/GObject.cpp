#include "math/GObject.h"

int GObject::update(double /*time*/, double /*dt*/) { return 0; }
