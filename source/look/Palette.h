#pragma once

// Every colour the editor and the preset browser draw with, named by what it paints; one home,
// so a change of look is one edit. The artwork's colours live in resources/images/generate.py,
// whose PAGE_COLOURS are the page colours below.

#include <juce_graphics/juce_graphics.h>

namespace Palette
{
// The pages, in tab order: Haas, Pan, Width (the "MS" tab), Gain.
inline const juce::Colour haasPage { 0xFFDA5B5B };
inline const juce::Colour panPage { 0xFF8CB95B };
inline const juce::Colour widthPage { 0xFFF5A623 };
inline const juce::Colour gainPage { 0xFF4A90E2 };
inline const juce::Colour unassignedPage { 0xB2CCCCCC };   // a page before the editor gives it its colour

// The window.
inline const juce::Colour windowBackground { 0xFF999999 };
inline const juce::Colour labelText { 0xFF4A4A4A };        // the page title and the version label
inline const juce::Colour guideLine { 0x804A4A4A };        // the line over the bands, the meters' ticks
inline const juce::Colour meterContour { 0x1A000000 };     // how far each band leans
inline const juce::Colour meterPeak { 0x33000000 };
inline const juce::Colour meterDashes { 0x21000000 };

// The readout, the value field, menus, the zoom list and tooltips: light text on a dark plate.
inline const juce::Colour plate { 0xFF26262B };
inline const juce::Colour plateOutline { 0xBFFFFFFF };
inline const juce::Colour plateText { 0xFFFFFFFF };
inline const juce::Colour plateHighlight { 0xFF4A4A52 };   // the chosen or pointed-at row
inline const juce::Colour plateDimmedText { 0x80FFFFFF };
inline const juce::Colour focusRing { 0xFFFFFFFF };
inline const juce::Colour refusedText { 0xFFFF7070 };      // a typed value that is no value

// The preset browser.
inline const juce::Colour transparent { 0x00000000 };
inline const juce::Colour browserShade { 0x99000000 };     // over the window while the browser is open
inline const juce::Colour dialogueShade { 0xAA000000 };
inline const juce::Colour dialoguePanel { 0xFF333333 };
inline const juce::Colour dialogueText { 0xFFEEEEEE };
inline const juce::Colour dialogueWarning { 0xFFE8A050 };
inline const juce::Colour panelEdge { 0xFF141414 };
inline const juce::Colour panelDivider { 0xFF2B2B2B };
inline const juce::Colour listBackground { 0xFF202020 };
inline const juce::Colour listSelectedRow { 0xFF555555 };
inline const juce::Colour buttonPlate { 0xFF000000 };
inline const juce::Colour buttonText { 0xFFFFFFFF };
inline const juce::Colour buttonInactiveText { 0xFF808080 };
inline const juce::Colour scrollTrack { 0xFF4E4E4E };
inline const juce::Colour scrollThumb { 0xFFCCCCCC };
inline const juce::Colour nameField { 0xFFEEEEEE };        // the save-as field
inline const juce::Colour nameText { 0xFF3D3D3D };

// Monitoring (solo, mute, mono check, correlation); generate.py's MONITOR_ALERT, CORR_WARNING and
// CORR_ALARM are the same colours.
inline const juce::Colour monitorAlert { 0xFFE0662B };         // something is not heard: banner, solo mark
inline const juce::Colour correlationWarning { 0xFFE39A1E };   // correlation below 0
inline const juce::Colour correlationAlarm { 0xFFD63A3A };     // correlation below -0.5
inline const juce::Colour silentWash { 0x38202024 };           // over the columns of bands not heard
inline const juce::Colour gaugePlate { 0x30000000 };           // under a band's correlation gauge
inline const juce::Colour scopeBackground { 0xFF202024 };      // the stereo-field scope
inline const juce::Colour scopeGrid { 0x40FFFFFF };
inline const juce::Colour scopeText { 0xA0FFFFFF };
inline const juce::Colour scopeDots { 0xE0F0C060 };
} // namespace Palette
