#pragma once

// The crossover tree's transfer functions, computed in double precision from the published
// crossover frequencies, independently of the code under test: an oracle for where each band
// sits and what the whole bank passes.
//
// Each crossover is a 4th-order Linkwitz-Riley pair (two cascaded 2nd-order Butterworth sections,
// bilinear transform prewarped with k = tan (pi f / fs)); its allpass is lowpass + highpass. A
// four-way split at f1 < f2 < f3 gives
//   out0 = LP1 AP2 AP3,  out1 = HP1 LP2 AP3,  out2 = HP1 HP2 LP3,  out3 = HP1 HP2 HP3.
// Tier 1 splits the input at crossovers 3, 7 and 11 into four groups; tier 2 splits group g at
// crossovers 4g, 4g+1 and 4g+2; band 4g + j is output j of group g's split.

#include <array>
#include <cmath>
#include <complex>

namespace CrossoverModel
{
// The product's 15 crossover frequencies in Hz, as published.
inline constexpr std::array<double, 15> kPublishedCrossoverHz {
    63.2444, 120.978, 240.2, 480.911, 1000.11, 1926.8, 2618.98, 3117.64,
    3722.8, 5034.44, 6452.58, 7677.2, 9008.31, 10445.9, 11990.0
};

inline constexpr double kPi = 3.141592653589793;

using Complex = std::complex<double>;

// One 2nd-order Butterworth section at `hz`, evaluated at z = e^{j 2 pi f / fs}.
inline Complex butterworth (double hz, double rate, double f, bool highpass)
{
    const double k = std::tan (kPi * hz / rate);
    const Complex zInv = std::polar (1.0, -2.0 * kPi * f / rate);
    const Complex zInv2 = zInv * zInv;
    const Complex denominator = (1.0 + std::sqrt (2.0) * k + k * k) + 2.0 * (k * k - 1.0) * zInv
                                + (1.0 - std::sqrt (2.0) * k + k * k) * zInv2;
    const Complex numerator = highpass ? (1.0 - 2.0 * zInv + zInv2) : k * k * (1.0 + 2.0 * zInv + zInv2);
    return numerator / denominator;
}

inline Complex lowpass (double hz, double rate, double f) { const auto h = butterworth (hz, rate, f, false); return h * h; }
inline Complex highpass (double hz, double rate, double f) { const auto h = butterworth (hz, rate, f, true); return h * h; }
inline Complex allpass (double hz, double rate, double f) { return lowpass (hz, rate, f) + highpass (hz, rate, f); }

inline Complex fourWayOutput (int output, double f1, double f2, double f3, double rate, double f)
{
    switch (output)
    {
        case 0:  return lowpass (f1, rate, f) * allpass (f2, rate, f) * allpass (f3, rate, f);
        case 1:  return highpass (f1, rate, f) * lowpass (f2, rate, f) * allpass (f3, rate, f);
        case 2:  return highpass (f1, rate, f) * highpass (f2, rate, f) * lowpass (f3, rate, f);
        default: return highpass (f1, rate, f) * highpass (f2, rate, f) * highpass (f3, rate, f);
    }
}

// Band `band`'s response at frequency f (Hz) for sample rate `rate`.
inline Complex bandResponse (int band, double rate, double f)
{
    const auto& c = kPublishedCrossoverHz;
    const int group = band / 4, output = band % 4;
    const auto g = (size_t) group * 4;
    return fourWayOutput (group, c[3], c[7], c[11], rate, f)
           * fourWayOutput (output, c[g], c[g + 1], c[g + 2], rate, f);
}

// The sum of all 16 bands at frequency f.
inline Complex bankResponse (double rate, double f)
{
    Complex sum;
    for (int band = 0; band < 16; ++band)
        sum += bandResponse (band, rate, f);
    return sum;
}

// The share of a white (flat-spectrum) signal's energy that the summed bank passes: the mean of
// |H|^2 over a dense, even grid from 0 to half the sample rate (midpoint rule).
inline double whiteNoiseEnergyRatio (double rate, int points = 20000)
{
    double sum = 0.0;
    for (int i = 0; i < points; ++i)
        sum += std::norm (bankResponse (rate, (i + 0.5) / points * rate * 0.5));
    return sum / points;
}

// Band b's edges: the crossovers below and above it (band 0 from 20 Hz, band 15 up to 20 kHz).
inline double lowerEdge (int band) { return band == 0 ? 20.0 : kPublishedCrossoverHz[(size_t) band - 1]; }
inline double upperEdge (int band) { return band == 15 ? 20000.0 : kPublishedCrossoverHz[(size_t) band]; }
// Band b's centre: the geometric mean of its edges.
inline double centre (int band) { return std::sqrt (lowerEdge (band) * upperEdge (band)); }
} // namespace CrossoverModel
