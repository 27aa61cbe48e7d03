/*
 * Gives the framework-drawn parts of the window (menus, tooltips, text fields and alert windows)
 * the palette's plate colours and the shared Roboto fonts. The constructor takes the shared
 * typeface only if SharedFonts already holds a record, so it belongs after an editor's retain;
 * otherwise the framework's default typeface stays. getTooltipBounds and drawTooltip both lay out
 * the text with the same 13 px font and 320 px balanced width, so the measured box fits what is
 * painted.
 */
#include "look/ZTLookAndFeel.h"

#include "look/Palette.h"
#include "look/SharedFonts.h"

namespace
{
constexpr float kTooltipHeight = 13.0f;
}

ZTLookAndFeel::ZTLookAndFeel()
{
    // With no record, because no editor has retained one yet, the default sans-serif typeface is
    // left as the framework's.
    if (auto* fonts = SharedFonts::get())
        setDefaultSansSerifTypeface (fonts->roboto);

    using C = juce::LookAndFeel_V4::ColourScheme::UIColour;
    // Starts from the dark scheme and replaces the entries that show as plates, so widgets given
    // no colour below still follow the palette.
    auto scheme = getDarkColourScheme();
    scheme.setUIColour (C::windowBackground, Palette::plate);
    scheme.setUIColour (C::widgetBackground, Palette::plate);
    scheme.setUIColour (C::menuBackground, Palette::plate);
    scheme.setUIColour (C::outline, Palette::plateOutline);
    scheme.setUIColour (C::defaultText, Palette::plateText);
    scheme.setUIColour (C::defaultFill, Palette::plateHighlight);
    scheme.setUIColour (C::highlightedText, Palette::plateText);
    scheme.setUIColour (C::highlightedFill, Palette::plateHighlight);
    scheme.setUIColour (C::menuText, Palette::plateText);
    setColourScheme (scheme);

    // Colour IDs of each widget kind are set as well as the scheme, so these widgets take the
    // palette directly.
    setColour (juce::PopupMenu::backgroundColourId, Palette::plate);
    setColour (juce::PopupMenu::textColourId, Palette::plateText);
    setColour (juce::PopupMenu::headerTextColourId, Palette::plateDimmedText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::plateHighlight);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::plateText);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::plate);
    setColour (juce::TooltipWindow::textColourId, Palette::plateText);
    setColour (juce::TooltipWindow::outlineColourId, Palette::plateOutline);
    setColour (juce::TextEditor::backgroundColourId, Palette::plate);
    setColour (juce::TextEditor::textColourId, Palette::plateText);
    setColour (juce::TextEditor::outlineColourId, Palette::plateOutline);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::focusRing);
    setColour (juce::AlertWindow::backgroundColourId, Palette::plate);
    setColour (juce::AlertWindow::textColourId, Palette::plateText);
    setColour (juce::AlertWindow::outlineColourId, Palette::plateOutline);
}

juce::Font ZTLookAndFeel::getPopupMenuFont()
{
    return SharedFonts::fontOr (&SharedFonts::menuFont, 13.0f);
}

juce::Rectangle<int> ZTLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    // One line up to 320 px, more lines beyond; below and right of the pointer, inside the area.
    const auto font = SharedFonts::fontOr (&SharedFonts::readoutFont, kTooltipHeight).withHeight (kTooltipHeight);
    juce::AttributedString text;
    text.append (tipText, font, Palette::plateText);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (text, 320.0f);
    // The extra 14 px of width and 8 px of height are 7 px and 4 px of padding per side, the same
    // inset drawTooltip lays the text into.
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 8.0f);
    // Right of the area's centre the box sits 12 px left of the pointer, otherwise 24 px right of
    // it; below the centre it sits 6 px above, otherwise 6 px below. Example: pointer x 900,
    // centre 640, width 200 gives a left edge of 900 − 212 = 688, then the box is kept inside the
    // area.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void ZTLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<int> bounds (width, height);
    g.fillAll (Palette::plate);
    g.setColour (Palette::plateOutline);
    g.drawRect (bounds, 1);

    const auto font = SharedFonts::fontOr (&SharedFonts::readoutFont, kTooltipHeight).withHeight (kTooltipHeight);
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, font, Palette::plateText);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 320.0f);
    // The text is laid out again and drawn inset 7 by 4 px, matching the padding getTooltipBounds
    // added to the measured layout.
    layout.draw (g, bounds.reduced (7, 4).toFloat());
}

void ZTLookAndFeel::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (Palette::focusRing);
    // The half-pixel inset pulls the 1.5 px stroke inward so less of it falls outside the given
    // bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.5f);
}
