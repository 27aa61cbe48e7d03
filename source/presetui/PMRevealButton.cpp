#include "presetui/PMRevealButton.h"

#include "editor/WidgetHitTest.h"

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
    font.setHeight (fontHeight);

    preset.isValid = false;
    preset.name = "Unknown";
    preset.index = 0;
    preset.categoryIndex = 0;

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
    previousButton.setBounds (0, 0, getHeight(), getHeight());
    nextButton.setBounds (getWidth() - getHeight(), 0, getHeight(), getHeight());
}

void PMRevealButton::paint (juce::Graphics& g)
{
    if (backgroundImage.getWidth() > 0 && backgroundImage.getHeight() > 0)
        g.drawImage (backgroundImage, getLocalBounds().toFloat());

    const auto base = preset.isValid ? validTextColour : invalidTextColour;
    const auto colour = pressed ? base.withMultipliedAlpha (0.7f) : base;
    g.setColour (colour);
    g.setFont (font);

    if (! modified)
    {
        g.drawText (preset.name, getLocalBounds(), justification, true);
        return;
    }

    // The name stays centred as a whole with its mark; a long name gives way to the mark, which
    // stays clear of the arrows.
    const juce::String mark (" *");
    const float markWidth = font.getStringWidthFloat (mark);
    const float inset = showArrows ? (float) getHeight() : 0.0f;
    const float width = (float) getWidth() - 2.0f * inset;
    const float nameWidth = juce::jmin (font.getStringWidthFloat (preset.name), juce::jmax (0.0f, width - markWidth));
    const float left = inset + juce::jmax (0.0f, (width - nameWidth - markWidth) / 2.0f);
    const float height = (float) getHeight();
    g.drawText (preset.name, juce::Rectangle<float> (left, 0.0f, nameWidth + 1.0f, height), juce::Justification::centredLeft, true);
    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.drawText (mark, juce::Rectangle<float> (left + nameWidth, 0.0f, markWidth, height), juce::Justification::centredLeft, false);
}

void PMRevealButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PMRevealButton::mouseUp (const juce::MouseEvent& event)
{
    if (! pressed)
        return;

    pressed = false;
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
