// What the water between the surface and the bed does to the light seen
// through it. The refraction image keeps its depth: with the surface's own
// depth it tells how much water a view ray crosses. Light dies away in water
// each colour at its own rate, red first, and what is lost is replaced by the
// murk the water scatters toward the eye (Beer-Lambert with in-scatter).
// DepthUnproject: the main view's projection, third row (clip z = x * z + y):
// a window depth back to a distance along the view's axis.

float viewDistance(float windowDepth) {
    return DepthUnproject.y / (windowDepth * 2.0 - 1.0 + DepthUnproject.x);
}

// The water a ray crosses, from the distances of the surface and the bed along
// the view's axis; rayPerAxis: the ray's length per unit of the axis there.
float waterThickness(float surfaceDistance, float bedDistance, float rayPerAxis) {
    return max(bedDistance - surfaceDistance, 0.0) * rayPerAxis;
}

// The water under a pixel: x its thickness along the view ray, y its depth
// under the surface, from the window depths of the surface and of what is
// seen under it, the eye's distance and the ray's steepness (the height of
// the unit vector toward the eye).
vec2 waterColumn(float surfaceDepth, float bedDepth, float eyeDistance, float steepness) {
    float surfaceDistance = viewDistance(surfaceDepth);
    float thickness = waterThickness(surfaceDistance, viewDistance(bedDepth), eyeDistance / max(surfaceDistance, 0.001));
    return vec2(thickness, thickness * steepness);
}

// The bed seen through that much water, tinted toward the in-scattered murk.
vec3 throughWater(vec3 bed, float thickness) {
    vec3 kept = exp(-Extinction * thickness);
    return bed * kept + DeepColor * (1.0 - kept);
}

// Under the water the bed is silt: the deeper, the more its colour is mud.
vec3 siltedBed(vec3 bed, float depthBelow) {
    float grey = dot(bed, vec3(0.30, 0.59, 0.11));
    return mix(bed, grey * SiltColor, smoothstep(0.0, SiltDepth, depthBelow));
}

// The bed seen from above the water: silted by its depth under the surface,
// dimmed and clouded by the water along the ray.
vec3 seenThroughWater(vec3 bed, vec2 column) {
    return throughWater(siltedBed(bed, column.y), column.x);
}

// How much of the surface shows where the water is that deep: it fades out
// over the last ShoreFade units toward the shore and the walls.
float shoreCover(float depthBelow) {
    return smoothstep(0.0, ShoreFade, depthBelow);
}

// Foam where the water meets the shore, broken by the waves' pattern (0..1).
float foamAt(float depthBelow, float pattern) {
    float line = 1.0 - smoothstep(0.0, FoamWidth, depthBelow);
    return line * smoothstep(0.35, 0.75, pattern) * step(0.001, depthBelow);
}
