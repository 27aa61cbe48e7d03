/*
 * Paints the preset bar and turns mouse input into delegate calls. The constructor copies the
 * style's look; paint draws the preset name, cut with an ellipsis, between the arrow buttons and
 * adds a dimmed "*" when modified is set. A right-click asks for the menu, while a press and
 * release on the bar calls presetBarClicked. The arrow buttons call previousPresetClicked or
 * nextPresetClicked.
 */
#include "presetui/PMRevealButton.h"

#include "look/WidgetHitTest.h"
#include "presetui/ElidedText.h"

PMRevealButton::PMRevealButton (const PresetBarStyle& style, Delegate* d)
    : font (style.font),
      fontHeight (style.fontHeight),
      backgroundImage (style.backgroundImage),
      validTextColour (style.validTextColour),
      invalidTextColour (style.invalidTextColour),
      previousImages (style.previousImages),
      nextImages (style.nextImages),
      showArrows (style.showArrows),
      delegate (d)
{
    // The style's font is used at the style's own fontHeight.
    font.setHeight (fontHeight);

    // Until the view sets a preset, the bar shows "Unknown", drawn in invalidTextColour.
    preset.isValid = false;
    preset.name = "Unknown";
    preset.index = 0;
    preset.categoryIndex = 0;

    // Without arrows the buttons are never added as children, so they neither show nor take
    // clicks.
    if (showArrows)
    {
        previousButton.setImages (previousImages[0], previousImages[1], previousImages[2],
                                  style.arrowImageWidth, style.arrowImageHeight);
        nextButton.setImages (nextImages[0], nextImages[1], nextImages[2],
                              style.arrowImageWidth, style.arrowImageHeight);
        previousButton.delegate = this;
        nextButton.delegate = this;
        addAndMakeVisible (previousButton);
        addAndMakeVisible (nextButton);
    }
}

void PMRevealButton::resized()
{
    // Each arrow is a square as tall as the bar, at each end.
    previousButton.setBounds (0, 0, getHeight(), getHeight());
    nextButton.setBounds (getWidth() - getHeight(), 0, getHeight(), getHeight());
}

void PMRevealButton::paint (juce::Graphics& g)
{
    // An empty background image is skipped, leaving the bar transparent.
    if (backgroundImage.getWidth() > 0 && backgroundImage.getHeight() > 0)
        g.drawImage (backgroundImage, getLocalBounds().toFloat());

    const auto base = preset.isValid ? validTextColour : invalidTextColour;
    // While pressed, the text is drawn at 70% of its alpha.
    const auto colour = pressed ? base.withMultipliedAlpha (0.7f) : base;
    g.setColour (colour);
    g.setFont (font);

    // A long name is cut with "…" clear of the arrows.
    const float inset = showArrows ? (float) getHeight() : 0.0f;
    // A bar 200 by 24 with arrows leaves 200 - 2 * 24 = 152 pixels for the name.
    const float width = (float) getWidth() - 2.0f * inset;
    if (! modified)
    {
        g.drawText (elidedText (font, preset.name, width), getLocalBounds().toFloat().reduced (inset, 0.0f), justification, false);
        return;
    }

    // The name stays centred as a whole with its mark; a long name gives way to the mark.
    const juce::String mark (" *");
    const float markWidth = font.getStringWidthFloat (mark);
    const auto name = elidedText (font, preset.name, juce::jmax (0.0f, width - markWidth));
    const float nameWidth = font.getStringWidthFloat (name);
    // With width 152, a name 100 wide and a mark 10 wide, left = 24 + (152 - 110) / 2 = 45.
    const float left = inset + juce::jmax (0.0f, (width - nameWidth - markWidth) / 2.0f);
    const float height = (float) getHeight();
    g.drawText (name, juce::Rectangle<float> (left, 0.0f, nameWidth + 1.0f, height), juce::Justification::centredLeft, false);
    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.drawText (mark, juce::Rectangle<float> (left + nameWidth, 0.0f, markWidth, height), juce::Justification::centredLeft, false);
}

void PMRevealButton::mouseDown (const juce::MouseEvent& event)
{
    // A popup-menu click sets no pressed state, so the following mouseUp does nothing.
    if (event.mods.isPopupMenu())
    {
        if (delegate != nullptr)
            delegate->presetBarMenuRequested();
        return;
    }
    pressed = true;
    repaint();
}

void PMRevealButton::mouseUp (const juce::MouseEvent& event)
{
    if (! pressed)
        return;

    pressed = false;
    // Releasing the mouse off the bar cancels the click.
    if (isOnWidget (*this, event) && delegate != nullptr)
        delegate->presetBarClicked();
    repaint();
}

void PMRevealButton::simpleButtonClicked (PMSimpleButton* button)
{
    if (delegate == nullptr)
        return;

    if (button == &previousButton)
        delegate->previousPresetClicked();
    else if (button == &nextButton)
        delegate->nextPresetClicked();
}
