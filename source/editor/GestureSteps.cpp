/*
 * Keeps at most one gesture step open in the edit history. The first gestureBegan opens it, every
 * gestureBegan touches its parameter, and gestureEnded closes it unless a Sliders page still has
 * the mouse button held. While the step is open, undo, redo and their menu entries are refused, so
 * the history never moves under an unfinished step.
 */
#include "editor/GestureSteps.h"

#include "editor/Sliders.h"

GestureSteps::~GestureSteps()
{
    // A window closed in the middle of a drag still leaves a whole step behind.
    if (gestureStepOpen)
        history.endStep();
}

void GestureSteps::gestureBegan (EComponent* source, int index)
{
    // Indices outside 0 to kNumParameters - 1 are ignored, opening and touching nothing.
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return;

    // Gestures that begin while a step is open join that step; only their parameter is touched.
    if (! gestureStepOpen)
    {
        const juce::String name (kParameterSpecs[(size_t) index].name);
        auto* page = dynamic_cast<Sliders*> (source);
        int burstKey = -1;
        juce::String what = name + " change";
        // A draw stroke names the step after the parameter without its band part, so a name such
        // as "X Band 3" gives "X drawing".
        if (page != nullptr && page->isDrawModeEnabled() && page->isMouseButtonHeld())
            what = name.upToFirstOccurrenceOf (" Band", false, false) + " drawing";
        else if (page != nullptr && page->isRepeatableChange())
            burstKey = index;
        history.beginStep (what, burstKey);
        gestureStepOpen = true;
    }
    // Touched on every begin, the first one included, so each parameter the step covers is
    // recorded.
    history.touch (index);
}

void GestureSteps::gestureEnded (EComponent* source, int index)
{
    // An end with no open step, or with an index out of range, changes nothing.
    if (! gestureStepOpen || ! juce::isPositiveAndBelow (index, kNumParameters))
        return;

    // A draw stroke ends a gesture at every band it leaves; its step ends with the release.
    if (auto* page = dynamic_cast<Sliders*> (source))
        if (page->isMouseButtonHeld())
            return;

    gestureStepOpen = false;
    history.endStep();
}

bool GestureSteps::undo()
{
    // Short-circuits, so the history is not even asked to undo while a gesture is in progress.
    return ! gestureStepOpen && history.undo();
}

bool GestureSteps::redo()
{
    return ! gestureStepOpen && history.redo();
}

bool GestureSteps::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // The command modifier is required and Alt rules a key out, so Ctrl+Alt+Z passes through
    // unhandled.
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    const bool z = code == 'Z' || code == 'z';
    const bool y = code == 'Y' || code == 'y';
    // Both letter cases are accepted, since the key code may come with either.
    if (z && ! mods.isShiftDown())
        undo();
    else if ((z && mods.isShiftDown()) || (y && ! mods.isShiftDown()))
        redo();
    else
        return false;
    // Reported as handled even when there was nothing to undo or redo, so the key is still
    // consumed.
    return true;
}

void GestureSteps::addMenuItems (juce::PopupMenu& menu, juce::Component& owner)
{
    const bool canUndo = history.canUndo() && ! gestureStepOpen;
    const bool canRedo = history.canRedo() && ! gestureStepOpen;
    // The entries check the owner, which holds this object, before touching this, because the menu
    // may outlive both.
    juce::Component::SafePointer<juce::Component> safe (&owner);
    // A disabled entry shows the bare word, without a step name.
    menu.addItem (canUndo ? "Undo " + history.getUndoDescription() : juce::String ("Undo"), canUndo, false,
                  [this, safe] { if (safe != nullptr) undo(); });
    menu.addItem (canRedo ? "Redo " + history.getRedoDescription() : juce::String ("Redo"), canRedo, false,
                  [this, safe] { if (safe != nullptr) redo(); });
}
