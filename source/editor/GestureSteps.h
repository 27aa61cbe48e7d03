#pragma once

#include "editor/EComponent.h"
#include "processor/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Turns the window's change gestures into undo steps of the processor's history and offers undo
// and redo: a drag or a whole draw stroke (all the bands it crossed) is one step, quick wheel
// notches or arrow keys on one band are one step, every other gesture one step of its own.
class GestureSteps
{
public:
    explicit GestureSteps (EditHistory& h) : history (h) {}
    ~GestureSteps();

    // From the editor's own gesture callbacks (index 0 ... 64).
    void gestureBegan (EComponent* source, int index);
    void gestureEnded (EComponent* source, int index);

    // Runs `change` as one step named `what`, covering every parameter, the preset and A/B.
    template <typename Change>
    void record (const juce::String& what, Change&& change)
    {
        history.beginStep (what);
        history.touchAll();
        change();
        history.endStep();
    }

    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; true when the key was one of them.
    bool keyPressed (const juce::KeyPress& key);

    // "Undo <what>" and "Redo <what>", greyed when there is nothing to take back or repeat.
    // `owner` holds this object; the entries do nothing once it is gone.
    void addMenuItems (juce::PopupMenu& menu, juce::Component& owner);

    bool undo();
    bool redo();

    EditHistory& history;

private:
    bool gestureStepOpen = false;
};
