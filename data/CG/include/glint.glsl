// The sun glint's lobe on the water. A pixel sees many wave flanks once the
// waves are finer than it: its highlight is their sum, wider and dimmer, not
// one flank's sparkle. The flanks it cannot show widen the lobe twice over:
// the waves the bump map's mip levels have averaged away (Toksvig 2005,
// "Mipmapping normal maps": a shorter averaged normal means more slopes), and
// the change of the normal across the pixel (Kaplanyan et al. 2016 and
// Tokuyoshi & Kaplanyan 2019, geometric specular anti-aliasing).
// GlintPower, the water effect's parameter: 120 is the sharpness the picture
// was tuned at (the control panel's glint size changes it).

// Phong's power as a roughness, widened, and back. averagedAway is the sum of
// the layers' averaged-away slopes, weighted as the layers are summed; the
// sum's slope is divided by its height (about 2.1, 4.41 squared) and the glint
// scales it by 0.8 (0.64 squared). acrossPixel is the glint normal's change
// across the pixel.
float widenedGlintPower(float averagedAway, float acrossPixel) {
    float roughness2 = 2.0 / (GlintPower + 2.0);
    float widened2 = min(roughness2 + averagedAway * 0.64 / 4.41 + acrossPixel, 1.0);
    return max(2.0 / widened2 - 2.0, 1.0);
}
