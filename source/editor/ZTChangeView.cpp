/*
 * Shows a text on an outlined plate, whose visibility is driven only by advanceFade on the
 * editor's timer.
 */
#include "editor/ZTChangeView.h"
#include "look/Palette.h"

#include "look/SharedFonts.h"

ZTChangeView::ZTChangeView()
    : font (SharedFonts::fontOr (&SharedFonts::readoutFont, 12.0f))
{
    // Starts invisible and lets every click through to the band beneath.
    setAlpha (0.0f);
    setInterceptsMouseClicks (false, false);
}

void ZTChangeView::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void ZTChangeView::advanceFade()
{
    // From 0, a fade-in takes 13 ticks (12 steps reach 0.96, and the 13th clamps to 1); at rest at
    // 0 it returns early.
    if (gestureActive || hoverActive)
        opacity = juce::jmin (1.0f, opacity + 0.08f);
    else if (opacity != 0.0f)
        opacity = juce::jmax (0.0f, opacity - 0.08f);
    else
        return;

    // The component keeps its alpha as a byte and repaints only when that byte changes.
    setAlpha (opacity);
}

void ZTChangeView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll (Palette::plate);
    g.setColour (Palette::plateOutline);
    g.drawRect (bounds, 1);
    g.setFont (font);
    g.drawText (text, bounds, juce::Justification::centred, true);
}
