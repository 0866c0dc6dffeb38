// Soft shadows from the light's depth map: four comparison taps on a 2 x 2
// grid around the point, each itself bilinearly filtered by the hardware, so
// sixteen depth samples shape the edge.
// Points outside the map are lit.
float shadowFactor(sampler2DShadow map, mat4 textureMatrix, vec3 worldPosition) {
    vec4 coord = textureMatrix * vec4(worldPosition, 1.0);
    if (coord.w <= 0.0) {
        return 1.0;
    }
    vec3 p = coord.xyz / coord.w;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) {
        return 1.0;
    }
    if (SoftShadows < 0.5) {
        return texture(map, vec3(p.xy, p.z - 0.0004));  // one filtered tap: the low quality preset
    }
    vec2 texel = 1.0 / vec2(textureSize(map, 0));
    float lit = 0.0;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            vec2 offset = (vec2(x, y) - 0.5) * texel * 2.0;
            lit += texture(map, vec3(p.xy + offset, p.z - 0.0004));
        }
    }
    return lit * 0.25;
}
