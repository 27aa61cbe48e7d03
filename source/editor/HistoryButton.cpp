/*
 * An undo or redo button that mirrors the history reached through GestureSteps. update reads
 * whether a step is available and its description, and changes the tooltip, and repaints, only
 * when these differ from what is shown. press, from a click or from accessibility, acts through
 * GestureSteps, so it is refused while a gesture step is open, and then refreshes at once. Before
 * attach, update and press do nothing.
 */
#include "editor/HistoryButton.h"

namespace
{
juce::String tooltipFor (bool redo, bool available, const juce::String& step)
{
    // For example, an available undo step named "Gain change" reads "Undo Gain change (Ctrl+Z)".
    const juce::String key = redo ? "Ctrl+Shift+Z" : "Ctrl+Z";
    if (! available)
        return (redo ? "Nothing to redo (" : "Nothing to undo (") + key + ")";
    return (redo ? "Redo " : "Undo ") + step + " (" + key + ")";
}
} // namespace

HistoryButton::HistoryButton (bool isRedo) : redo (isRedo)
{
    setTitle (redo ? "Redo" : "Undo");
    setDescription (redo ? "Repeats the last change undone." : "Takes back the last change made in the window.");
    // Starts in the unavailable state, matching available being false, until attach calls update.
    setTooltip (tooltipFor (redo, false, {}));
    setWantsKeyboardFocus (false);
}

void HistoryButton::attach (GestureSteps& s)
{
    steps = &s;
    update();
}

void HistoryButton::update()
{
    if (steps == nullptr)
        return;
    const auto& history = steps->history;
    const bool nowAvailable = redo ? history.canRedo() : history.canUndo();
    // The description is left empty when nothing is available, so a later step with the same state
    // still compares correctly.
    const auto step = nowAvailable ? (redo ? history.getRedoDescription() : history.getUndoDescription()) : juce::String();
    if (nowAvailable == available && step == shownStep)
        return;
    // The picture depends only on availability, so a tooltip change alone needs no repaint.
    const bool changedLook = nowAvailable != available;
    available = nowAvailable;
    shownStep = step;
    setTooltip (tooltipFor (redo, available, shownStep));
    if (changedLook)
        repaint();
}

bool HistoryButton::press()
{
    if (steps == nullptr)
        return false;
    const bool done = redo ? steps->redo() : steps->undo();
    // Refreshed right away rather than on the next tick, so the look follows the press without
    // delay.
    update();
    return done;
}

std::unique_ptr<juce::AccessibilityHandler> HistoryButton::createAccessibilityHandler()
{
    class Handler : public juce::AccessibilityHandler
    {
    public:
        explicit Handler (HistoryButton& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::button,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&b] { b.press(); })),
              button (b) {}

        juce::String getHelp() const override { return button.getTooltip(); }

    private:
        HistoryButton& button;
    };
    return std::make_unique<Handler> (*this);
}
