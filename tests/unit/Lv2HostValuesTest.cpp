// Which control value an LV2 host holds the processor takes: a host's move, yes; the window's own
// value coming back from the host, late or not, no (a drag must never jump back); a value within
// a session's decimal rounding of a just-restored one, no (the state block keeps every bit). And
// which value the window sends: none where the host's value already asks for the window's.

#include "ProcessorRig.h"
#include "lv2/Lv2HostValues.h"
#include "rules/ParameterPorts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int kHaas3 = kHaasFirstIndex + 2;
constexpr int kPan5 = kPanFirstIndex + 4;

struct HostValuesRig : ProcessorRig
{
    Lv2HostValues values { processor };

    float normalised (int index) { return processor.getParameterByIndex (index).getValue(); }

    // The window sets a value as the user does, and sends it to the host.
    float windowSets (int index, float normalisedValue)
    {
        processor.getParameterByIndex (index).setValueNotifyingHost (normalisedValue);
        const float port = ParameterPorts::fromNormalised (index, normalised (index));
        values.noteSent (index, port);
        return port;
    }
};
} // namespace

TEST (Lv2HostValues, AHostsMoveIsTakenAndAnUnchangedValueIsNotTakenAgain)
{
    HostValuesRig rig;
    EXPECT_TRUE (rig.values.take (kHaas3, -12.0f));
    EXPECT_EQ (rig.normalised (kHaas3), ParameterPorts::toNormalised (kHaas3, -12.0f));

    // The window moves on; the host still holds -12 ms: that is no new value from the host.
    rig.windowSets (kHaas3, 0.8f);
    EXPECT_FALSE (rig.values.take (kHaas3, -12.0f));
    EXPECT_EQ (rig.normalised (kHaas3), 0.8f);
}

TEST (Lv2HostValues, TheWindowsOwnValuesComingBackLateNeverMoveItBack)
{
    HostValuesRig rig;
    // A drag: three values sent before the host has passed on the first.
    const float first = rig.windowSets (kPan5, 0.30f);
    const float second = rig.windowSets (kPan5, 0.35f);
    const float third = rig.windowSets (kPan5, 0.40f);
    for (float echo : { first, second, third })
    {
        EXPECT_FALSE (rig.values.take (kPan5, echo)) << echo;
        EXPECT_EQ (rig.normalised (kPan5), 0.40f) << "after the echo of " << echo;
    }
    // Once the host has caught up, an old value is a real move again (automation drawn there).
    EXPECT_TRUE (rig.values.take (kPan5, first));
    EXPECT_EQ (rig.normalised (kPan5), ParameterPorts::toNormalised (kPan5, first));
}

TEST (Lv2HostValues, AfterARestoreOnlyASessionsRoundingIsIgnored)
{
    struct Case { const char* what; float offsetInMs; bool taken; };
    const Case cases[] = {
        { "the same value", 0.0f, false },
        { "decimal text's rounding", 2.0e-6f, false },
        { "a real difference", 0.01f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HostValuesRig rig;
        rig.processor.getParameterByIndex (kHaas3).setValueNotifyingHost (0.23456789f);   // as a state block sets it
        const float restored = rig.normalised (kHaas3);
        rig.values.markRestored (kHaas3, std::numeric_limits<float>::quiet_NaN());
        const float fromSession = ParameterPorts::fromNormalised (kHaas3, restored) + c.offsetInMs;
        EXPECT_EQ (rig.values.take (kHaas3, fromSession), c.taken);
        if (c.taken)
            EXPECT_EQ (rig.normalised (kHaas3), ParameterPorts::toNormalised (kHaas3, fromSession));
        else
            EXPECT_EQ (rig.normalised (kHaas3), restored);
    }
    // The tolerance is for the first value after a restore only: later the same step is a move.
    HostValuesRig rig;
    rig.values.markRestored (kHaas3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (rig.values.take (kHaas3, -5.0f));
    EXPECT_TRUE (rig.values.take (kHaas3, -5.0f + 2.0e-6f));
}

TEST (Lv2HostValues, TheWindowSendsNothingTheHostAlreadyHolds)
{
    // Values a host's generic controls set, typed in their units, that a float reads back a step off.
    struct Case { const char* what; int index; float hostValue; };
    const Case cases[] = {
        { "Haas Band 3 at 12 ms R", kHaas3, 12.0f },
        { "Pan Band 5 at 30% R", kPan5, 30.0f },
        { "Gain Band 7 at -6 dB", kGainFirstIndex + 6, -6.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HostValuesRig rig;
        ASSERT_TRUE (rig.values.take (c.index, c.hostValue));
        const float held = rig.normalised (c.index);
        ASSERT_NE (ParameterPorts::fromNormalised (c.index, held), c.hostValue) << "the case reads back exactly";
        // Opening the window: the host already holds this value, so its number stays as typed.
        EXPECT_TRUE (std::isnan (Lv2HostValues::valueToSend (c.index, held, c.hostValue)));

        // The window moves the control: the host is told the new value.
        rig.windowSets (c.index, 0.8f);
        const float moved = rig.normalised (c.index);
        EXPECT_EQ (Lv2HostValues::valueToSend (c.index, moved, c.hostValue), ParameterPorts::fromNormalised (c.index, moved));
        // Before the host has given any value, the window's is sent.
        EXPECT_EQ (Lv2HostValues::valueToSend (c.index, held, std::numeric_limits<float>::quiet_NaN()),
                   ParameterPorts::fromNormalised (c.index, held));
    }
}
