#pragma once

namespace vx::hls {

// Colour conversion between red, green and blue channels of 0 to 255 and hue, lightness and
// saturation. Hue is in sector units, one per sixth of the colour circle: 0 red, 1 yellow,
// 2 green, 3 cyan, 4 blue, 5 magenta; from channels it comes out in -1 to 5, where -1 and 5
// both stand for magenta. Saturation and lightness run from 0 to 1.
//
// Every named value along the way (channel fractions, largest and smallest fraction, h, s, l,
// and on the way back the smallest and largest channel and each channel fraction) is held as
// a 32-bit float, computed in double precision first. The results are exact functions of that
// rule, so the colouriser can rely on them to the bit.

// h, s and l of a colour.
void ConvertRGBToHLS(int red, int green, int blue, float& h, float& s, float& l);

// The colour of h, s and l. Channels are rounded to the nearest integer, ties to even.
// Values far outside the usual ranges can give channels beyond 32 bits: overflow (6).
void ConvertHLSToRGB(float h, float s, float l, int& red, int& green, int& blue);

float MaxOfThree(float a, float b, float c);
float MinOfThree(float a, float b, float c);

}  // namespace vx::hls
