#include "support/text_sharpness.h"

#include <algorithm>
#include <cstdlib>

namespace korvana::test {

double meanEdgeRun(const GreyRows& rows) {
    constexpr int kLeastContrast = 64;  // rows with less between background and ink hold no stroke
    int runs = 0, pixels = 0;
    for (const auto& row : rows) {
        if (row.size() < 3) continue;
        // The background is the row's middle value; the ink the value farthest from it.
        std::vector<int> sorted = row;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const int background = sorted[sorted.size() / 2];
        const auto [lowest, highest] = std::minmax_element(row.begin(), row.end());
        const int ink = background - *lowest > *highest - background ? *lowest : *highest;
        if (std::abs(background - ink) < kLeastContrast) continue;
        // Between the two, with an eighth of the contrast as the margin of each.
        const int margin = std::abs(background - ink) / 8;
        const int low = std::min(background, ink) + margin, high = std::max(background, ink) - margin;
        const auto between = [&](int v) { return v > low && v < high; };
        for (size_t x = 1; x < row.size(); ++x) {
            if (!between(row[x]) || between(row[x - 1])) continue;
            size_t end = x;
            while (end < row.size() && between(row[end])) ++end;
            if (end == row.size()) continue;  // cut off by the edge of the picture
            ++runs;
            pixels += static_cast<int>(end - x);
        }
    }
    return runs ? static_cast<double>(pixels) / runs : 0.0;
}

int differingPixelPairs(const GreyRows& rows) {
    constexpr int kFaintStep = 24;
    int differing = 0;
    for (const auto& row : rows)
        for (size_t x = 0; x + 1 < row.size(); x += 2)
            if (std::abs(row[x] - row[x + 1]) > kFaintStep) ++differing;
    return differing;
}

GreyRows enlargedTwice(const GreyRows& rows) {
    GreyRows enlarged;
    for (const auto& row : rows) {
        std::vector<int> wide;
        for (int v : row) wide.insert(wide.end(), {v, v});
        enlarged.push_back(wide);
        enlarged.push_back(wide);
    }
    return enlarged;
}

}  // namespace korvana::test
