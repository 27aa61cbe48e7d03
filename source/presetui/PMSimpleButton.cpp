/*
 * Draws a button from up to three pictures, or from its text on a plate when it has no normal
 * picture. A press followed by a release over the button calls the delegate's simpleButtonClicked,
 * and only while active is set.
 */
#include "presetui/PMSimpleButton.h"
#include "look/Palette.h"

#include "look/WidgetHitTest.h"

void PMSimpleButton::setImages (const juce::Image& normal, const juce::Image& pressedPicture, const juce::Image& inactive,
                                float width, float height)
{
    normalImage = normal;
    pressedImage = pressedPicture;
    inactiveImage = inactive;
    imageWidth = width;
    imageHeight = height;
}

void PMSimpleButton::mouseDown (const juce::MouseEvent&)
{
    // An inactive button ignores presses entirely.
    if (! active)
        return;

    pressed = true;
    repaint();
}

void PMSimpleButton::mouseUp (const juce::MouseEvent& event)
{
    // A release with no press before it, such as one that began while the button was inactive,
    // does nothing.
    if (! active || ! pressed)
        return;

    pressed = false;
    if (isOnWidget (*this, event) && delegate != nullptr)
        delegate->simpleButtonClicked (this);
    repaint();
}

void PMSimpleButton::paint (juce::Graphics& g)
{
    if (normalImage.isValid())
    {
        auto target = getLocalBounds().toFloat();
        // A fixed picture size centres the picture: 56 by 24 in a 60 by 30 button is drawn at (2,
        // 3).
        if (imageWidth > 0.0f && imageHeight > 0.0f)
            target = { (float) (getWidth() / 2.0 - imageWidth / 2.0), (float) (getHeight() / 2.0 - imageHeight / 2.0),
                       imageWidth, imageHeight };

        // The inactive picture wins over pressed, and pressed over normal.
        const auto& picture = ! active ? inactiveImage : (pressed ? pressedImage : normalImage);
        if (picture.isValid())
            g.drawImage (picture, target);
        return;
    }

    // Without a normal picture the button draws its text centred on a plate, greyed while
    // inactive.
    g.fillAll (Palette::buttonPlate);
    g.setColour (active ? Palette::buttonText : Palette::buttonInactiveText);
    g.setFont (14.0f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
