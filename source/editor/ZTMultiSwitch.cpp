/*
 * A two-picture switch whose value the host holds through the callback. init loads one image per
 * state. Clicks and screen-reader actions go through toggle, which writes the new value and
 * reports it inside one begin/end gesture. refreshFromHost pulls the host's value back, with no
 * gesture. paint and the accessibility state both read getShownState, so they agree.
 */
#include "editor/ZTMultiSwitch.h"

#include "look/ImageResources.h"
#include "look/WidgetHitTest.h"

void ZTMultiSwitch::init (int index, const char* offImageName, const char* onImageName, ZTUICallback* newCallback)
{
    setParameterIndex (index);
    setCallback (newCallback);
    numStates = 2;
    images.add (loadImage (offImageName));
    images.add (loadImage (onImageName));
}

void ZTMultiSwitch::setStateImage (int state, const juce::Image& image)
{
    // Only replaces a slot that init already filled; other states are ignored.
    if (juce::isPositiveAndBelow (state, images.size()))
        images.set (state, image);
}

int ZTMultiSwitch::getShownState() const noexcept
{
    // Maps the value to a state and clamps it, so a value of 1.0 gives state 1, not 2.
    return juce::jlimit (0, numStates - 1, (int) ((float) numStates * value));
}

float ZTMultiSwitch::getNormalisedValue (int) { return getValue(); }

void ZTMultiSwitch::setNormalisedValue (int, float normalised) { setValue (normalised, true); }

bool ZTMultiSwitch::refreshFromHost (bool notify)
{
    // Returns whether the value changed; without a callback nothing is read.
    if (callback == nullptr)
        return false;
    const float p = callback->getValue (parameterIndex);
    if (p == value)
        return false;
    setValue (p, true);
    if (notify)
        callback->valueChanged (this, parameterIndex, value);
    return true;
}

void ZTMultiSwitch::toggle()
{
    if (callback == nullptr)
        return;
    // Alternates between 0 and 0.5: value 0 gives shown 0 and sets 0.5; value 0.5 gives 2 × 0.5 =
    // 1 and sets 0, which getShownState reads as state 0.
    const int shown = juce::jmin (1, (int) (2.0f * value));
    setValue ((float) ((shown + 1) % 2) * 0.5f, true);
    callback->beginChangeGesture (this, parameterIndex);
    callback->valueChanged (this, parameterIndex, value);
    callback->endChangeGesture (this, parameterIndex);
}

void ZTMultiSwitch::mouseUp (const juce::MouseEvent& e)
{
    // Toggles only when the release lands on the widget, so dragging off cancels the click.
    if (isOnWidget (*this, e))
        toggle();
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> ZTMultiSwitch::createAccessibilityHandler()
{
    struct Handler : juce::AccessibilityHandler
    {
        explicit Handler (ZTMultiSwitch& s)
            : AccessibilityHandler (s, juce::AccessibilityRole::toggleButton,
                                    juce::AccessibilityActions()
                                        .addAction (juce::AccessibilityActionType::press, [&s] { s.toggle(); })
                                        .addAction (juce::AccessibilityActionType::toggle, [&s] { s.toggle(); })),
              owner (s) {}
        juce::AccessibleState getCurrentState() const override
        {
            auto state = AccessibilityHandler::getCurrentState().withCheckable();
            return owner.getShownState() != 0 ? state.withChecked() : state;
        }
        ZTMultiSwitch& owner;
    };
    return std::make_unique<Handler> (*this);
}

void ZTMultiSwitch::paint (juce::Graphics& g)
{
    const int state = getShownState();
    if (! juce::isPositiveAndBelow (state, images.size()))
        return;
    const auto& image = images.getReference (state);
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
}
