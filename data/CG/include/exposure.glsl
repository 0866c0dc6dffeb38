// The shoulder of the exposure: values up to the knee pass unchanged; above it
// they approach white smoothly (the slope stays continuous at the knee, and
// white is reached only far above 1), so bright surfaces keep their shading
// instead of clipping to flat white. A rational curve: one division, where an
// exponential cost the final pass about 1 ms more on a software renderer.
vec3 shoulder(vec3 color) {
    const float KNEE = 0.8;
    vec3 over = max(color - KNEE, 0.0) / (1.0 - KNEE);
    return min(color, KNEE) + (1.0 - KNEE) * over / (1.0 + over);
}
