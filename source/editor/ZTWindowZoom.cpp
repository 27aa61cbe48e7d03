/*
 * Lets the user pick one of six zoom levels and applies it as the desktop's global scale. init
 * wires the items and the button and must run first; it selects the item matching the stored zoom
 * and applies that stored factor. openMenu adds a transparent Plate over the whole editor and then
 * the menu on top, so a press beside the menu reaches the Plate and closes it. isMenuOpen is just
 * whether the menu has a parent. chooseLevel marks the item, stores the percent under "Zoom",
 * rescales and closes the menu.
 */
#include "editor/ZTWindowZoom.h"

#include "look/ImageResources.h"
#include "look/Palette.h"
#include "look/SharedFonts.h"
#include "look/WidgetHitTest.h"
#include "processor/ZTGlobalSettings.h"

const std::array<int, ZTWindowZoom::kNumLevels> ZTWindowZoom::kZoomLevels { 75, 100, 125, 150, 175, 200 };
const std::array<const char*, ZTWindowZoom::kNumLevels> ZTWindowZoom::kZoomLabels { "75%", "100%", "125%", "150%", "175%", "200%" };

namespace
{
const juce::Colour kMenuBackground = Palette::plate;
const juce::Colour kHighlightedLine = Palette::plateHighlight;
const juce::Colour kText = Palette::plateText;
}

void ZTWindowZoom::Plate::mouseDown (const juce::MouseEvent&)
{
    // Closes on the press itself, not on release.
    if (onClick)
        onClick();
}

void ZTWindowZoom::Plate::paint (juce::Graphics& g) { g.fillAll (Palette::transparent); }

void ZTWindowZoom::ListItem::mouseDown (const juce::MouseEvent&)
{
    // The current level's line shows no press and, in mouseUp, chooses nothing.
    if (! selected)
    {
        pressed = true;
        repaint();
    }
}

void ZTWindowZoom::ListItem::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    // Chooses only when released over this line, so dragging away cancels.
    if (! selected && isOnWidget (*this, e) && onChoose)
        onChoose (index);
    repaint();
}

void ZTWindowZoom::ListItem::paint (juce::Graphics& g)
{
    g.fillAll (selected || pressed ? kHighlightedLine : kMenuBackground);
    g.setColour (kText);
    g.setFont (SharedFonts::fontOr (&SharedFonts::menuFont, 13.0f));   // the editor's font, not the system's
    g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
}

void ZTWindowZoom::ZoomBtn::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void ZTWindowZoom::ZoomBtn::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    if (isOnWidget (*this, e) && onClick)
        onClick();
    repaint();
}

void ZTWindowZoom::ZoomBtn::paint (juce::Graphics& g)
{
    const auto& image = pressed ? pressedImage : normalImage;
    if (! image.isValid())
        return;
    // Stretches the picture to the button, scaling width and height independently.
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) getWidth() / (float) image.getWidth(),
                                                                (float) getHeight() / (float) image.getHeight()));
}

std::unique_ptr<juce::AccessibilityHandler> ZTWindowZoom::ZoomBtn::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { if (onClick) onClick(); }));
}

ZTWindowZoom::ZTWindowZoom()
{
    // A missing resource leaves the image invalid, and paint then draws nothing.
    zoomButton.normalImage = loadResourceImage ("zoom_normal_png");
    zoomButton.pressedImage = loadResourceImage ("zoom_pressed_png");
}

void ZTWindowZoom::init (juce::Component* editorComponent, ZTGlobalSettings* globalSettings)
{
    parent = editorComponent;
    settings = globalSettings;

    plate.onClick = [this] { closeMenu(); };
    zoomButton.onClick = [this] { openMenu(); };
    for (int i = 0; i < kNumLevels; ++i)
    {
        auto& item = items[(size_t) i];
        item.label = labels[(size_t) i];
        item.setTitle ("Zoom " + item.label);
        item.index = i;
        item.selected = false;
        item.onChoose = [this] (int k) { chooseLevel (k); };
        addAndMakeVisible (item);
    }

    // A stored zoom that matches no level leaves 100% (item 1) highlighted: stored "110" gives
    // percent 110 and no match, yet the factor 1.1 is still applied below.
    const int percent = juce::roundToInt (readStoredFactor() * 100.0f);
    int selectedItem = 1;
    for (int i = 0; i < kNumLevels; ++i)
        if (i != 1 && kZoomLevels[(size_t) i] == percent)
            selectedItem = i;
    for (int i = 0; i < kNumLevels; ++i)
    {
        items[(size_t) i].selected = (i == selectedItem);
        items[(size_t) i].repaint();
    }

    if (parent != nullptr)
        parent->addAndMakeVisible (zoomButton);

    const float factor = readStoredFactor();
    // currentScale starts at 1.0, so a stored 100 or an unreadable setting leaves the desktop's
    // scale untouched.
    if (factor != currentScale)
    {
        currentScale = factor;
        juce::Desktop::getInstance().setGlobalScaleFactor (factor);
    }
}

void ZTWindowZoom::openMenu()
{
    if (parent == nullptr)
        return;
    plate.setBounds (0, 0, parent->getWidth(), parent->getHeight());
    parent->addAndMakeVisible (plate);
    parent->addAndMakeVisible (*this);
}

void ZTWindowZoom::closeMenu()
{
    if (parent == nullptr)
        return;
    parent->removeChildComponent (&plate);
    parent->removeChildComponent (this);
}

void ZTWindowZoom::chooseLevel (int levelIndex)
{
    // Out-of-range indexes change nothing, not even the menu.
    if (! juce::isPositiveAndBelow (levelIndex, kNumLevels))
        return;

    for (int i = 0; i < kNumLevels; ++i)
    {
        items[(size_t) i].selected = (i == levelIndex);
        items[(size_t) i].repaint();
    }

    const int level = kZoomLevels[(size_t) levelIndex];
    // Index 2 gives 125, stored as the text "125", and a factor of 1.25.
    const float factor = (float) level * 0.01f;
    // Without settings the level applies for this session only, and readStoredFactor then returns
    // currentScale.
    if (settings != nullptr && settings->properties != nullptr)
    {
        settings->properties->setValue ("Zoom", juce::String (level));
        settings->properties->save();
    }
    currentScale = factor;
    applyScale (factor);
    closeMenu();
}

void ZTWindowZoom::applyScale (float factor)
{
    // A window of the program's own (the Standalone's) keeps its size in editor units, so it grows
    // and shrinks with the zoom instead of squeezing the editor; a host's window is the host's.
    auto* top = parent != nullptr ? parent->getTopLevelComponent() : nullptr;
    const bool ownWindow = juce::JUCEApplicationBase::isStandaloneApp() && top != nullptr && top != parent;
    auto& desktop = juce::Desktop::getInstance();
    // Read before the change, because the old scale converts the window's position below.
    const float before = desktop.getGlobalScaleFactor();
    const auto logicalBounds = ownWindow ? top->getBounds() : juce::Rectangle<int>();
    desktop.setGlobalScaleFactor (factor);
    if (ownWindow)
    {
        // Same size in editor units, same top-left corner on the screen unless that would put
        // part of the window off the screen (the displays are in the new scale's units now).
        auto bounds = logicalBounds.withPosition ((logicalBounds.getPosition().toFloat() * before / factor).roundToInt());
        if (const auto* display = desktop.getDisplays().getDisplayForRect (bounds))
        {
            juce::BorderSize<int> frame;
            if (const auto* peer = top->getPeer())
                if (const auto known = peer->getFrameSizeIfPresent())
                    frame = *known;
            // The frame size counts, so the title bar and borders stay on screen too, not just the
            // editor.
            bounds = keepInside (bounds, display->userArea, frame);
        }
        top->setBounds (bounds.withWidth (bounds.getWidth() + 1));   // the peer resizes only on a change
        top->setBounds (bounds);
    }
}

juce::Rectangle<int> ZTWindowZoom::keepInside (juce::Rectangle<int> window, juce::Rectangle<int> workArea,
                                              juce::BorderSize<int> frame)
{
    const auto outer = frame.addedTo (window);
    auto placeAlong = [] (int start, int length, int areaStart, int areaEnd)
    {
        // Clamps the start into [areaStart, areaEnd - length]; jmax comes last, so a length wider
        // than the area starts at areaStart. With an area from 0 to 1920, start 1800 and length
        // 400, jmin gives 1520.
        return juce::jmax (areaStart, juce::jmin (start, areaEnd - length));
    };
    const int x = placeAlong (outer.getX(), outer.getWidth(), workArea.getX(), workArea.getRight());
    const int y = placeAlong (outer.getY(), outer.getHeight(), workArea.getY(), workArea.getBottom());
    // Moves the window by the frame's shift, so the client area keeps its place inside the frame.
    return window.translated (x - outer.getX(), y - outer.getY());
}

void ZTWindowZoom::closeMenuOnPressOutside (bool buttonDown, juce::Point<int> mouseOnScreen, juce::Rectangle<int> screenArea)
{
    // Only a press counts; a move or release outside leaves the menu open.
    if (buttonDown && isMenuOpen() && ! screenArea.contains (mouseOnScreen))
        closeMenu();
}

float ZTWindowZoom::readStoredFactor() const
{
    if (settings == nullptr || settings->properties == nullptr)
        return currentScale;
    // A missing key reads as "100"; text that is not a number reads as 0, which is under 20, so
    // currentScale is returned.
    const auto text = settings->properties->getValue ("Zoom", "100");
    const auto v = (float) text.getDoubleValue();
    if (v < 20.0f || v > 300.0f)
        return currentScale;
    return v * 0.01f;
}

int ZTWindowZoom::getSelectedItem() const
{
    for (int i = 0; i < kNumLevels; ++i)
        if (items[(size_t) i].selected)
            return i;
    return -1;
}

void ZTWindowZoom::paint (juce::Graphics& g) { g.fillAll (kMenuBackground); }

void ZTWindowZoom::resized()
{
    for (int i = 0; i < kNumLevels; ++i)
        items[(size_t) i].setBounds (0, 20 * i, getWidth(), 20);
}
