/*
 * Shows a title, a message and a "Click to close" hint on a dark box over a shaded area of a
 * parent. show fills the labels, adds the notice to the parent and takes keyboard focus. Any mouse
 * release or any key then removes it again, so isOpen goes false.
 */
#include "presetui/PMNotice.h"

PMNotice::PMNotice()
{
    const juce::Font font (typefaces->regular);
    titleLabel.setFont (juce::Font (typefaces->semiBold).withHeight (18.0f));
    messageLabel.setFont (font.withHeight (14.0f));
    hintLabel.setFont (font.withHeight (11.0f));
    titleLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setJustificationType (juce::Justification::centredTop);
    hintLabel.setJustificationType (juce::Justification::centred);
    hintLabel.setText ("Click to close", juce::dontSendNotification);
    for (auto* label : { &titleLabel, &messageLabel, &hintLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        // The labels let mouse clicks pass through, so a click anywhere reaches the notice's own
        // mouseUp.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0x99FFFFFF));
    // Keyboard focus is needed for keyPressed to close the notice.
    setWantsKeyboardFocus (true);
    setTitle ("Message");
}

void PMNotice::show (juce::Component& parent, juce::Rectangle<int> area, const juce::String& title, const juce::String& message)
{
    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);
    // The title and message together form the description used by accessibility clients.
    setDescription (title + ": " + message);
    setBounds (area);
    parent.addAndMakeVisible (this);
    toFront (false);
    // Focus is taken only while the notice is on screen, since a component that is not showing
    // cannot take it.
    if (isShowing())
        grabKeyboardFocus();
}

void PMNotice::dismiss()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

juce::Rectangle<float> PMNotice::box() const
{
    // The box is 130 high and at most 300 wide, keeping 10 pixels on each side: a 250-wide notice
    // gets a 230 by 130 box, centred.
    return getLocalBounds().toFloat().withSizeKeepingCentre (juce::jmin (300.0f, (float) getWidth() - 20.0f), 130.0f);
}

void PMNotice::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xaa000000));
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (box(), 4.0f);
}

void PMNotice::resized()
{
    const auto area = box().reduced (10.0f, 8.0f).toNearestInt();
    titleLabel.setBounds (area.withHeight (24));
    messageLabel.setBounds (area.withTrimmedTop (30).withTrimmedBottom (18));
    // The hint takes the bottom 16 pixels; the message fills the space between the title and the
    // hint.
    hintLabel.setBounds (area.withTrimmedTop (area.getHeight() - 16));
}

void PMNotice::mouseUp (const juce::MouseEvent&)
{
    dismiss();
}

bool PMNotice::keyPressed (const juce::KeyPress&)
{
    dismiss();
    // Returning true consumes every key, so none reaches the components behind.
    return true;
}
