#pragma once

// The engine runs at the host's rate but never below this one: slower hosts get an engine that
// runs as if at this rate, so its delays and ring-out last longer. It is also the rate an engine
// has until it is prepared.
constexpr float kMinimumWorkingRate = 44100.0f;
