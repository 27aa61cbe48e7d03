/*
 * Records undo steps by bracketing edits: beginStep takes a snapshot of every parameter and of the
 * preset and A/B extras, touch marks the parameters that count, and endStep keeps the touched
 * parameters that changed as one Step in a juce::UndoManager. Nested begin/end pairs fold into the
 * outermost pair. Steps with the same burst key that come close together join one transaction and
 * coalesce. Undo and redo call restore, which writes the values back through gestures and puts
 * back the preset and A/B state.
 */
#include "processor/EditHistory.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <vector>

namespace
{
// A step counts its parameters, and a few units for the preset and A/B slots it carries.
constexpr int kUnitsPerStepOverhead = 8;
// Leaves room for about 200 steps that each change every parameter.
constexpr int kMaximumUnits = 200 * (kNumParameters + kUnitsPerStepOverhead);

double steadyMilliseconds()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

// One recorded step: the values it changed, before and after, and the extras when they changed.
class EditHistory::Step : public juce::UndoableAction
{
public:
    struct Change
    {
        int index;
        float before, after;
    };

    Step (EditHistory& h, std::vector<Change> c, const Extras& before, const Extras& after, bool extras)
        : history (h), changes (std::move (c)), extrasBefore (before), extrasAfter (after), hasExtras (extras) {}

    bool perform() override
    {
        // The first perform is the recording: the change has happened already.
        if (recorded)
            history.restore (*this, true);
        recorded = true;
        return true;
    }

    bool undo() override
    {
        history.restore (*this, false);
        return true;
    }

    int getSizeInUnits() override { return (int) changes.size() + kUnitsPerStepOverhead; }

    // Burst steps join: the first one's "before", the latest one's "after".
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override
    {
        // Returns null for an action of another type, so the manager keeps both actions.
        auto* next = dynamic_cast<Step*> (nextAction);
        if (next == nullptr)
            return nullptr;
        // For example, if parameter 3 goes from 0.2 to 0.3 and then from 0.3 to 0.5, the merged
        // step goes from 0.2 to 0.5.
        auto merged = changes;
        for (const auto& change : next->changes)
        {
            auto it = std::find_if (merged.begin(), merged.end(), [&] (const Change& c) { return c.index == change.index; });
            if (it != merged.end())
                it->after = change.after;
            else
                merged.push_back (change);
        }
        auto* step = new Step (history, std::move (merged), extrasBefore, next->extrasAfter, hasExtras || next->hasExtras);
        // Marked as recorded, so a later perform counts as a redo.
        step->recorded = true;
        return step;
    }

    EditHistory& history;
    std::vector<Change> changes;
    Extras extrasBefore, extrasAfter;
    bool hasExtras = false;
    bool recorded = false;
};

EditHistory::EditHistory (Brume2AudioProcessor& p)
    : clock (steadyMilliseconds),
      processor (p),
      manager (kMaximumUnits, kMinimumSteps)
{
}

EditHistory::~EditHistory() = default;

EditHistory::Extras EditHistory::currentExtras() const
{
    return { processor.presetStore.getCurrent(), processor.compare.getState() };
}

void EditHistory::beginStep (const juce::String& what, int burstKey)
{
    // A nested begin only deepens the count; the outer step keeps its name, key and snapshot.
    if (depth++ > 0)
        return;
    openName = what;
    openBurstKey = burstKey;
    touched.reset();
    // All values are saved, because which ones get touched is not yet known.
    for (int i = 0; i < kNumParameters; ++i)
        valuesBefore[(size_t) i] = processor.getParameterByIndex (i).getValue();
    extrasBefore = currentExtras();
}

void EditHistory::touch (int parameterIndex)
{
    // Touches outside a step, or with an index out of range, are ignored.
    if (depth > 0 && juce::isPositiveAndBelow (parameterIndex, kNumParameters))
        touched.set ((size_t) parameterIndex);
}

void EditHistory::touchAll()
{
    if (depth > 0)
        touched.set();
}

void EditHistory::endStep()
{
    // An unmatched end is ignored, and an inner end only lowers the count.
    if (depth == 0 || --depth > 0)
        return;

    std::vector<Step::Change> changes;
    for (int i = 0; i < kNumParameters; ++i)
    {
        const float now = processor.getParameterByIndex (i).getValue();
        // An untouched parameter is left out even when its value moved.
        if (touched.test ((size_t) i) && now != valuesBefore[(size_t) i])
            changes.push_back ({ i, valuesBefore[(size_t) i], now });
    }
    const auto extrasAfter = currentExtras();
    const bool extrasChanged = extrasBefore.preset != extrasAfter.preset
                            || extrasBefore.compare != extrasAfter.compare;
    if (changes.empty() && ! extrasChanged)
        return;

    const double now = clock();
    // A step joins the last one only if its key is non-negative and the same, it falls within the
    // gap, and there is something to undo and nothing to redo.
    const bool joinsBurst = openBurstKey >= 0 && openBurstKey == lastBurstKey && now - lastStepTime < kBurstGapMs
                         && manager.canUndo() && ! manager.canRedo();
    if (! joinsBurst)
        manager.beginNewTransaction (openName);
    manager.perform (new Step (*this, std::move (changes), extrasBefore, extrasAfter, extrasChanged));
    lastBurstKey = openBurstKey;
    lastStepTime = now;
}

bool EditHistory::undo()
{
    if (! canUndo())
        return false;
    // Resetting the key makes the next edit start its own transaction instead of joining a step
    // from before the undo.
    lastBurstKey = -1;
    return manager.undo();
}

bool EditHistory::redo()
{
    if (! canRedo())
        return false;
    lastBurstKey = -1;
    return manager.redo();
}

void EditHistory::clear()
{
    manager.clearUndoHistory();
    lastBurstKey = -1;
}

void EditHistory::restore (const Step& step, bool after)
{
    for (const auto& change : step.changes)
        processor.setParameterWithGesture (change.index, after ? change.after : change.before);

    // Extras are put back only when the step changed them, so a step with values only leaves the
    // preset and A/B state alone.
    if (step.hasExtras)
    {
        const auto& extras = after ? step.extrasAfter : step.extrasBefore;
        processor.presetStore.restoreCurrent (extras.preset);
        processor.compare.setState (extras.compare);
    }

    if (onRestored)
        onRestored();
}
