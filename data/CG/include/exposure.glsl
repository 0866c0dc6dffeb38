// The shoulder of the exposure: values up to the knee pass unchanged; above it
// they approach white smoothly (the slope stays continuous at the knee) and
// reach it at WHITE, so bright surfaces keep their shading instead of
// clipping to flat white, and only the very brightest light (a sun glint's
// core) is white. A rational curve (Reinhard's with a white point): one
// division, where an exponential cost the final pass about 1 ms more on a
// software renderer.
vec3 shoulder(vec3 color) {
    const float KNEE = 0.8;
    const float WHITE = 3.0;
    const float WHITE_OVER = (WHITE - KNEE) / (1.0 - KNEE);
    vec3 over = max(color - KNEE, 0.0) / (1.0 - KNEE);
    return min(color, KNEE) + (1.0 - KNEE) * min(over * (1.0 + over / (WHITE_OVER * WHITE_OVER)) / (1.0 + over), 1.0);
}
