// Fast approximate anti-aliasing of an image: where the brightness of the four
// diagonal neighbours says an edge runs through a pixel, the image is sampled
// along the edge, which smooths stair steps without blurring flat areas.
vec3 antialiased(sampler2D image, vec2 at) {
    const vec3 toLuma = vec3(0.299, 0.587, 0.114);
    const float REDUCE_MIN = 1.0 / 128.0;
    const float REDUCE_MUL = 1.0 / 8.0;
    const float SPAN_MAX = 8.0;
    ivec2 size = textureSize(image, 0);
    vec2 texel = 1.0 / vec2(size);
    // The pixel and its diagonal neighbours are whole texels: read without
    // filtering (clamped at the border, as the image's sampler is).
    ivec2 p = ivec2(at * vec2(size));
    ivec2 last = size - 1;
    vec3 middle = texelFetch(image, clamp(p, ivec2(0), last), 0).rgb;
    float lumaNW = dot(texelFetch(image, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb, toLuma);
    float lumaNE = dot(texelFetch(image, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb, toLuma);
    float lumaSW = dot(texelFetch(image, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb, toLuma);
    float lumaSE = dot(texelFetch(image, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb, toLuma);
    float lumaM = dot(middle, toLuma);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    // Most pixels lie on no edge: they keep their colour and skip the rest.
    if (lumaMax - lumaMin < max(0.05, lumaMax * 0.125)) return middle;
    // Across an edge the brightness changes; along it is the direction to sample.
    vec2 direction = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * REDUCE_MUL, REDUCE_MIN);
    float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * scale, vec2(-SPAN_MAX), vec2(SPAN_MAX)) * texel;
    vec3 inner = 0.5 * (textureLod(image, at + direction * (1.0 / 3.0 - 0.5), 0.0).rgb +
                        textureLod(image, at + direction * (2.0 / 3.0 - 0.5), 0.0).rgb);
    vec3 outer = inner * 0.5 + 0.25 * (textureLod(image, at - direction * 0.5, 0.0).rgb +
                                       textureLod(image, at + direction * 0.5, 0.0).rgb);
    float lumaOuter = dot(outer, toLuma);
    // The wider span may reach another surface: then the inner pair alone.
    return (lumaOuter < lumaMin || lumaOuter > lumaMax) ? inner : outer;
}
