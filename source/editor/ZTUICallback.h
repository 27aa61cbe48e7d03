#pragma once

#include <juce_core/juce_core.h>

class EComponent;

// How the editor's value widgets read and write parameters by index: 0 to 63 the band
// parameters, 64 Bypass, -1 the pencil toggle (not a parameter). The bodies here are the
// defaults of a callback that is not bound to a processor.
class ZTUICallback
{
public:
    virtual ~ZTUICallback() = default;

    virtual void valueChanged (EComponent* source, int index, float value) { juce::ignoreUnused (source, index, value); }

    // The mouse came to rest on (entered) or left the widget's value for this index; the
    // editor shows the value without changing it.
    virtual void mouseEntered (EComponent*, int) {}
    virtual void mouseExited (EComponent*, int) {}
    // Notification hooks nothing in this program calls; kept so a widget can report them.
    virtual void widgetShown (EComponent*, int) {}
    virtual void widgetHidden (EComponent*, int) {}
    virtual void widgetResized (EComponent*, int) {}
    virtual void widgetRepainted (EComponent*, int) {}

    virtual juce::String getParameterName (int index) { juce::ignoreUnused (index); return "strVal"; }
    virtual float getDefaultValue (int index) { juce::ignoreUnused (index); return 0.0f; }
    virtual float getValue (int index) { juce::ignoreUnused (index); return 0.0f; }
    // The value as the user reads it, in its unit (for screen readers); empty when unknown.
    virtual juce::String getValueText (int index) { juce::ignoreUnused (index); return {}; }

    virtual void beginChangeGesture (EComponent* source, int index) { juce::ignoreUnused (source, index); }
    virtual void endChangeGesture (EComponent* source, int index) { juce::ignoreUnused (source, index); }

    // A right-click asked for the context menu of this index; it must not change the value.
    virtual void contextMenuRequested (EComponent* source, int index) { juce::ignoreUnused (source, index); }
};
