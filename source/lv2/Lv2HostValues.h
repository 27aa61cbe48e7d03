#pragma once

// Where a parameter's value comes from in an LV2 host: the host owns every control port, while
// the window, a preset, undo and A/B set the processor's parameters directly and tell the host
// afterwards. A port value is therefore taken only when it changes and differs from what the
// parameter already holds; a value the window has just sent, arriving late, is recognised as
// its own echo and not taken, so a drag never jumps back. Shared by the audio thread and the
// window's thread: every field is atomic, nothing allocates or waits.

#include "rules/ParameterSpecs.h"

#include "processor/PluginProcessor.h"

#include <array>
#include <atomic>

class Lv2HostValues
{
public:
    explicit Lv2HostValues (Brume2AudioProcessor& processor);

    // A port value the host holds: applied to the parameter when it is new and differs from it;
    // true when it was applied. Any thread.
    bool take (int index, float portValue) noexcept;

    // After a state is restored: `portValue` counts as already taken (NaN: none), and the next
    // value the host holds is taken only if it differs from the restored one by more than the
    // decimal text a session keeps control values in can lose.
    void markRestored (int index, float portValue) noexcept;

    // The window sends `portValue` to the host for this parameter.
    void noteSent (int index, float portValue) noexcept;

    // The control value the window has to send for a parameter at `normalised`, or NaN where
    // `hostHolds` (the port value the host last gave, NaN: none) already asks for that normalised
    // value. A float cannot carry every control value back exactly (12 ms set by the host reads
    // back as 12.000004 ms), so comparing in the control's unit would rewrite the host's numbers
    // each time the window opens.
    static float valueToSend (int index, float normalised, float hostHolds) noexcept;

private:
    static constexpr int kEchoes = 8;
    static constexpr float kSameWithin = 1.0e-6f;   // of a control's range
    struct Slot
    {
        std::atomic<float> seen;
        std::atomic<bool> restored { false };
        std::array<std::atomic<float>, kEchoes> sent;
        std::atomic<int> nextSent { 0 };
    };

    bool isEcho (Slot& slot, float portValue) const noexcept;

    Brume2AudioProcessor& processor;
    std::array<Slot, kNumParameters> slots;
};
