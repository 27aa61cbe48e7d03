#pragma once

// What a state block carries: Host = parameters, editor state and preset identity;
// Preset = the 65 parameter values only (the body of a preset file).
enum class StateScope : int { Host = 0, Preset = 1 };
