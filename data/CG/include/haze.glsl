// The air between the eye and a far surface: its colour turns toward the
// sky's at the horizon with distance (aerial perspective), so that the land's
// far edge melts into the sky box's own hazy band instead of ending in a rim.
// HazeColor is the sky's horizon haze; from HazeNear to HazeFar units the
// air's share grows smoothly to HazeStrength.
vec3 hazed(vec3 color, float distance) {
    return mix(color, HazeColor, HazeStrength * smoothstep(HazeNear, HazeFar, distance));
}
