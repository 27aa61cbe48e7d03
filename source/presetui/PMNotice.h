#pragma once

#include "presetui/PMResources.h"

// A message over the preset browser, e.g. why a file was not loaded. Shown until the user clicks
// it (or presses a key); the browser under it stays as it was.
class PMNotice : public juce::Component
{
public:
    PMNotice();

    // Shows `title` and `message` over `area` of the parent.
    void show (juce::Component& parent, juce::Rectangle<int> area, const juce::String& title, const juce::String& message);
    void dismiss();
    bool isOpen() const { return getParentComponent() != nullptr; }

    juce::String getTitleText() const { return titleLabel.getText(); }
    juce::String getMessageText() const { return messageLabel.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::Rectangle<float> box() const;

    PMResources::SharedTypefaces typefaces;
    juce::Label titleLabel, messageLabel, hintLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMNotice)
};
