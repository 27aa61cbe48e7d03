#pragma once

// Where a band's data lives in the engine: four 4-lane vectors, band b in vector b % 4, lane
// b / 4. Each vector holds the bands k, k + 4, k + 8 and k + 12, one from each group of the
// crossover tree's first tier, so the second tier splits all four groups in one pass.

#include "rules/ParameterSpecs.h"

constexpr int kBandVectors = 4;
constexpr int kBandLanes = 4;
static_assert (kBandVectors * kBandLanes == kNumBands, "every band has one vector and one lane");

constexpr int vectorOfBand (int band) noexcept { return band % kBandVectors; }
constexpr int laneOfBand (int band) noexcept { return band / kBandVectors; }
constexpr int bandAt (int vector, int lane) noexcept { return lane * kBandVectors + vector; }

// The element (vector * 4 + lane) of a band in a flat array laid out like the vectors.
constexpr int elementOfBand (int band) noexcept { return vectorOfBand (band) * kBandLanes + laneOfBand (band); }
