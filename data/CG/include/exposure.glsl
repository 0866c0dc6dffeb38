// The shoulder of the exposure: values up to the knee pass unchanged; above it
// they approach white smoothly (the slope stays continuous at the knee), so
// bright surfaces keep their shading instead of clipping to flat white.
vec3 shoulder(vec3 color) {
    const float KNEE = 0.8;
    vec3 over = max(color - KNEE, 0.0);
    return min(color, KNEE) + (1.0 - KNEE) * (1.0 - exp(-over / (1.0 - KNEE)));
}
