#pragma once

#include "look/WidgetHitTest.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A control of the top bar drawn from one of two pictures that fill it: a light wash while it is
// pressed, and it acts when the press is released over it. A right-click asks for its menu instead.
class PictureButton : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    // The two looks, for showsSecondPicture() false and true.
    void setImages (const juce::Image& first, const juce::Image& second)
    {
        pictures[0] = first;
        pictures[1] = second;
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto& picture = pictures[showsSecondPicture() ? 1 : 0];
        if (picture.isValid())
            g.drawImage (picture, getLocalBounds().toFloat());
        if (pressed && showsPress())
            g.fillAll (juce::Colour (0x18FFFFFF));
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
        {
            menuRequested();
            return;
        }
        pressed = true;
        repaint();
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! pressed)
            return;
        pressed = false;
        repaint();
        if (isOnWidget (*this, e))
            clicked();
    }

protected:
    virtual bool showsSecondPicture() const = 0;
    virtual void clicked() = 0;
    virtual void menuRequested() {}
    virtual bool showsPress() const { return true; }

private:
    juce::Image pictures[2];
    bool pressed = false;
};
