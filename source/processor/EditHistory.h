#pragma once

#include "presets/PresetEntry.h"
#include "processor/ABCompare.h"
#include "rules/ParameterSpecs.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <bitset>
#include <functional>

class Brume2AudioProcessor;

// The user's changes in the window, one step per gesture, for undo and redo. Kept by the
// processor, so closing the window loses nothing; message thread only. A step is opened before a
// change and closed after it, and records what the change did: the parameters it touched, the
// current preset, the A/B slots. Changes from the host (automation, its own editor) are never
// steps. Undo and redo set the parameters inside change gestures, as the window does, so hosts
// record them. Nothing here is written into the host state or into presets.
class EditHistory
{
public:
    // At least this many steps are kept; more while they are small (juce::UndoManager's units).
    static constexpr int kMinimumSteps = 100;
    // Wheel notches or arrow keys on one band closer together than this are one step.
    static constexpr double kBurstGapMs = 800.0;

    explicit EditHistory (Brume2AudioProcessor& processor);
    ~EditHistory();

    // Opens a step named `what` ("Undo <what>"). Opening again before it is closed joins the open
    // step. A `burstKey` of 0 or more joins the step to the previous one when that had the same
    // key, ended less than kBurstGapMs before and nothing was undone since.
    void beginStep (const juce::String& what, int burstKey = -1);
    // The parameters the open step may change: one by one, or all of them (presets, A/B).
    void touch (int parameterIndex);
    void touchAll();
    // Closes the step; it is recorded if it changed anything.
    void endStep();

    // False, changing nothing, when there is nothing to undo or redo or a step is open.
    bool undo();
    bool redo();
    bool canUndo() const { return depth == 0 && manager.canUndo(); }
    bool canRedo() const { return depth == 0 && manager.canRedo(); }
    juce::String getUndoDescription() const { return manager.getUndoDescription(); }
    juce::String getRedoDescription() const { return manager.getRedoDescription(); }
    int getNumUndoSteps() const { return manager.getUndoDescriptions().size(); }
    void clear();

    // Called after an undo or redo put values, preset or A/B slots back (the window refreshes).
    std::function<void()> onRestored;
    // Milliseconds of a steady clock; tests replace it.
    std::function<double()> clock;

    // What a step changes besides the parameters.
    struct Extras
    {
        PresetEntry preset;
        ABCompare::State compare;
    };

private:
    class Step;
    Extras currentExtras() const;
    void restore (const Step& step, bool after);

    Brume2AudioProcessor& processor;
    juce::UndoManager manager;

    int depth = 0;
    juce::String openName;
    int openBurstKey = -1;
    std::bitset<kNumParameters> touched;
    std::array<float, kNumParameters> valuesBefore {};
    Extras extrasBefore;

    int lastBurstKey = -1;
    double lastStepTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
