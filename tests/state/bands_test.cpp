// The band table: which band a middle test frequency names, at the ends of
// the ranges and where two overlap, and what a number outside it reads as.
#include <gtest/gtest.h>

#include <string>

#include "state/bands.h"

TEST(Bands, AMiddleFrequencyNamesTheFirstBandWhoseRangeHoldsItEndsIncluded) {
    const struct {
        double mhz;
        int band;
    } cases[] = {
        {29.0, 0},   {37.0, 0},  {37.01, 1}, {50.0, 1},  {134.0, 2}, {146.0, 2}, {150.0, 2}, {150.01, 3},
        {174.0, 3},  {400.0, 4}, {450.0, 4}, {460.01, 5}, {490.0, 5}, {490.01, 6}, {512.0, 6},
        {28.99, -1}, {50.01, -1}, {133.99, -1}, {174.01, -1}, {399.99, -1}, {512.01, -1}, {0.0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(band_of_frequency(c.mhz), c.band) << c.mhz;
}

TEST(Bands, ANumberOutsideTheTableReadsAsTheFirstBand) {
    for (int band : {-1, kBands, 99}) {
        EXPECT_FALSE(known_band(band));
        EXPECT_EQ(&band_info(band), &band_info(0)) << band;
    }
    EXPECT_TRUE(known_band(kBands - 1));
    EXPECT_EQ(std::string(band_info(kBands - 1).name), "UHF F");
}
