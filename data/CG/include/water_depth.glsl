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
