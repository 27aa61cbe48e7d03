/*
 * Paints the lists' scrollbars as a rounded track with a rounded thumb drawn on top of it.
 * Orientation, mouse state and the button flags are ignored.
 */
#include "presetui/ScrollerLookAndFeel.h"
#include "look/Palette.h"

void ScrollerLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int, int, int width, int height,
                                         bool, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.setColour (Palette::scrollTrack);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) (height - 2), 2.0f);
    g.setColour (Palette::scrollThumb);
    // The thumb is placed along the vertical axis only and is drawn 2 pixels shorter, like the
    // track.
    g.fillRoundedRectangle (0.0f, (float) thumbStartPosition, (float) width, (float) (thumbSize - 2), 2.0f);
}
