#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The embedded artwork. Each picture exists as "<name>_png" and, at twice the size, as
// "<name>2x_png"; the choice is made when a picture is loaded.

// Scale factor of the main display. When the desktop knows no display (headless, or a host that
// opens the editor before a screen is known) it is the assumed scale: 1.0 unless a program that
// renders off-screen at double resolution has set another.
double mainDisplayScale();
void setAssumedDisplayScale (double scale);

// Whether pictures shown at this zoom on a display of this scale need the double-resolution
// files: whenever one picture pixel would cover more than one screen pixel.
bool wantsDoubleResolution (double zoom, double displayScale);

// Decodes "<name>2x_png" when doubleResolution, else "<name>_png", once per process through the
// image cache. An unknown name gives a null image.
juce::Image loadImage (const char* name, bool doubleResolution);

// As above, for the main display at the process-wide zoom.
juce::Image loadImage (const char* name);

// Decodes the resource of exactly this name (e.g. "zoom_normal_png"); null when unknown.
juce::Image loadResourceImage (const char* resourceName);

// A new typeface from the embedded Roboto Regular; SharedFonts makes the one the editors share.
juce::Typeface::Ptr robotoTypeface();
