#pragma once

// Helpers for tests that drive the editor's widgets the way a user does: synthesized mouse
// events, a callback that records what the widgets report, and throw-away folder roots.

#include "TestSupport.h"
#include "support/MouseEvents.h"
#include "editor/EComponent.h"
#include "presets/PluginFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace editortest
{
inline juce::MouseEvent mouseAt (juce::Component& target, float x, float y,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    return MouseEvents::at (target, { x, y }, mods, clicks);
}

inline const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys kShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys kAlt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys kCtrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys kCtrlShift { kCtrl.withFlags (juce::ModifierKeys::shiftModifier) };

inline void click (juce::Component& c, float x, float y)
{
    c.mouseDown (mouseAt (c, x, y));
    c.mouseUp (mouseAt (c, x, y));
}

inline void wheel (juce::Component& c, float x, float y, float deltaY, juce::ModifierKeys mods = {})
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    c.mouseWheelMove (mouseAt (c, x, y, mods), details);
}

struct Event
{
    enum Kind { Begin, Change, End, Menu, Enter, Exit } kind;
    int index;
    float value;
};

// Records every report of a widget; getValue answers from a table of 65 parameter values.
class RecordingCallback : public ZTUICallback
{
public:
    RecordingCallback() { values.fill (0.5f); }

    void valueChanged (EComponent*, int index, float value) override
    {
        events.push_back ({ Event::Change, index, value });
        if (juce::isPositiveAndBelow (index, (int) values.size()))
            values[(size_t) index] = value;
    }
    void beginChangeGesture (EComponent*, int index) override { events.push_back ({ Event::Begin, index, 0.0f }); }
    void endChangeGesture (EComponent*, int index) override { events.push_back ({ Event::End, index, 0.0f }); }
    void contextMenuRequested (EComponent*, int index) override { events.push_back ({ Event::Menu, index, 0.0f }); }
    void mouseEntered (EComponent*, int index) override { events.push_back ({ Event::Enter, index, 0.0f }); }
    void mouseExited (EComponent*, int index) override { events.push_back ({ Event::Exit, index, 0.0f }); }
    float getValue (int index) override { return juce::isPositiveAndBelow (index, (int) values.size()) ? values[(size_t) index] : 0.0f; }

    int count (Event::Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<Event> events;
    std::array<float, 65> values {};
};

// What the host sees of the parameters: every value change and gesture edge, in order.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    struct Entry { int index; char kind; };   // 'b' begin, 'e' end, 'v' value

    void parameterValueChanged (int index, float) override { entries.push_back ({ index, 'v' }); }
    void parameterGestureChanged (int index, bool starting) override { entries.push_back ({ index, starting ? 'b' : 'e' }); }

    // Every value change lies inside a begin/end pair of its own parameter.
    bool changesLieInGestures() const
    {
        std::map<int, int> open;
        for (const auto& e : entries)
        {
            if (e.kind == 'b') ++open[e.index];
            else if (e.kind == 'e') --open[e.index];
            else if (open[e.index] <= 0) return false;
        }
        for (const auto& [index, depth] : open)
            if (depth != 0) return false;
        return true;
    }
    int count (char kind) const
    {
        return (int) std::count_if (entries.begin(), entries.end(), [kind] (const Entry& e) { return e.kind == kind; });
    }

    std::vector<Entry> entries;
};

// Runs the menu entry with this text, as a click on it does; false when there is none.
inline bool runMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

// Where the per-user settings of a processor built on these roots live.
inline juce::File settingsFileIn (const TemporaryRoots& folders)
{
    return folders.user().getChildFile ("Zuvotone/Brume 2/Brume.settings");
}
}
