/*
 * Fills the parameter table that ParameterSpecs.h declares. A macro expands each of the four pages
 * into sixteen band rows, and Bypass is added after them. Every row spans 0 ... 1, so each default
 * is already a normalised value: 0.5 for Haas, Pan and Gain, 1.0 for Width and 0.0 for Bypass.
 * normalisedDefault returns it unchanged, for example (0.5 - 0) / (1 - 0) = 0.5.
 */
#include "ParameterSpecs.h"

namespace
{
// Display names are spelled out so the table can be constexpr and read at a glance.
#define BRUME_BANDS(prefix, def, first)                                                               \
    ParameterSpec { first + 0, 0.0f, 1.0f, def, prefix " Band 1" },                                  \
    ParameterSpec { first + 1, 0.0f, 1.0f, def, prefix " Band 2" },                                  \
    ParameterSpec { first + 2, 0.0f, 1.0f, def, prefix " Band 3" },                                  \
    ParameterSpec { first + 3, 0.0f, 1.0f, def, prefix " Band 4" },                                  \
    ParameterSpec { first + 4, 0.0f, 1.0f, def, prefix " Band 5" },                                  \
    ParameterSpec { first + 5, 0.0f, 1.0f, def, prefix " Band 6" },                                  \
    ParameterSpec { first + 6, 0.0f, 1.0f, def, prefix " Band 7" },                                  \
    ParameterSpec { first + 7, 0.0f, 1.0f, def, prefix " Band 8" },                                  \
    ParameterSpec { first + 8, 0.0f, 1.0f, def, prefix " Band 9" },                                  \
    ParameterSpec { first + 9, 0.0f, 1.0f, def, prefix " Band 10" },                                 \
    ParameterSpec { first + 10, 0.0f, 1.0f, def, prefix " Band 11" },                                \
    ParameterSpec { first + 11, 0.0f, 1.0f, def, prefix " Band 12" },                                \
    ParameterSpec { first + 12, 0.0f, 1.0f, def, prefix " Band 13" },                                \
    ParameterSpec { first + 13, 0.0f, 1.0f, def, prefix " Band 14" },                                \
    ParameterSpec { first + 14, 0.0f, 1.0f, def, prefix " Band 15" },                                \
    ParameterSpec { first + 15, 0.0f, 1.0f, def, prefix " Band 16" }
} // namespace

// The rows run in index order: Haas 0-15, Pan 16-31, Width 32-47, Gain 48-63, Bypass 64.
// sanitisedParameterValue looks a row up by its position, so each row has to sit at its own index.
const std::array<ParameterSpec, kNumParameters> kParameterSpecs { {
    BRUME_BANDS ("Haas", 0.5f, kHaasFirstIndex),
    BRUME_BANDS ("Pan", 0.5f, kPanFirstIndex),
    BRUME_BANDS ("Width", 1.0f, kWidthFirstIndex),
    BRUME_BANDS ("Gain", 0.5f, kGainFirstIndex),
    ParameterSpec { kBypassParameterIndex, 0.0f, 1.0f, 0.0f, "Bypass" },
} };

#undef BRUME_BANDS
