#pragma once
// Measures of how sharp a picture of text is, on its luminance (rows of 0–255): a picture drawn
// at twice the resolution against one that was drawn once and enlarged.
#include <vector>

namespace korvana::test {

using GreyRows = std::vector<std::vector<int>>;

// The mean length, in pixels, of the runs between background and ink along the rows: the width
// of a stroke's edge.
double meanEdgeRun(const GreyRows& rows);
// How many of the pixel pairs (0, 1), (2, 3), ... of the rows differ by more than a faint step:
// none in a picture enlarged pixel for pixel.
int differingPixelPairs(const GreyRows& rows);
// The picture blown up to twice its size pixel for pixel, as an enlarged window shows it.
GreyRows enlargedTwice(const GreyRows& rows);

}  // namespace korvana::test
