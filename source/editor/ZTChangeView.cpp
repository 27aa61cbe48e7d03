#include "editor/ZTChangeView.h"

#include "editor/SharedFonts.h"
#include "rules/ParameterLaws.h"
#include "rules/ParameterSpecs.h"

#include <cmath>
#include <regex>

namespace
{
// Lower case, trimmed, with the micro sign (either code point) as "u".
std::string normalisedInput (const juce::String& text)
{
    return text.trim().toLowerCase()
        .replace (juce::CharPointer_UTF8 ("\xc2\xb5"), "u")
        .replace (juce::CharPointer_UTF8 ("\xce\xbc"), "u")
        .toStdString();
}

const char* const kNumber = "([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+))";

std::optional<float> haasFromText (const std::string& s, float currentValue)
{
    static const std::regex pattern (std::string ("^([lr])?\\s*") + kNumber + "\\s*(us|ms|s)?\\s*([lr])?$");
    std::smatch m;
    if (! std::regex_match (s, m, pattern) || (m[1].matched && m[4].matched))
        return std::nullopt;
    double amount = std::stod (m[2].str());
    if (amount < 0.0)
        return std::nullopt;   // a delay has no sign; the side says which channel
    const auto unit = m[3].str();
    const double ms = unit == "us" ? amount / 1000.0 : unit == "s" ? amount * 1000.0 : amount;
    const auto side = m[1].matched ? m[1].str() : m[4].matched ? m[4].str() : std::string();
    const bool left = side.empty() ? currentValue >= 0.5f : side == "l";
    return ZTChangeView::haasValueForDelay ((float) ms, left);
}

std::optional<float> panFromText (const std::string& s)
{
    if (s == "c" || s == "centre" || s == "center")
        return 0.5f;
    static const std::regex pattern (std::string ("^([lr])?\\s*") + kNumber + "\\s*%?\\s*([lr])?$");
    std::smatch m;
    if (! std::regex_match (s, m, pattern) || (m[1].matched && m[3].matched))
        return std::nullopt;
    double percent = std::stod (m[2].str());
    const bool hasSide = m[1].matched || m[3].matched;
    if (hasSide)
    {
        if (percent < 0.0 || m[2].str()[0] == '+')
            return std::nullopt;   // "L" with a sign is contradictory
        if ((m[1].matched ? m[1].str() : m[3].str()) == "l")
            percent = -percent;
    }
    return (float) ParameterLaws::panFromPercent (juce::jlimit (-100.0, 100.0, percent));
}

std::optional<float> widthFromText (const std::string& s)
{
    static const std::regex pattern (std::string ("^") + kNumber + "\\s*%?$");
    std::smatch m;
    if (! std::regex_match (s, m, pattern))
        return std::nullopt;
    return (float) ParameterLaws::widthFromPercent (juce::jlimit (0.0, 100.0, std::stod (m[1].str())));
}

std::optional<float> gainFromText (const std::string& s)
{
    static const std::regex silence ("^-\\s*inf\\s*(db)?$");
    if (std::regex_match (s, silence))
        return 0.0f;
    static const std::regex pattern (std::string ("^") + kNumber + "\\s*(db)?$");
    std::smatch m;
    if (! std::regex_match (s, m, pattern))
        return std::nullopt;
    const double decibels = std::stod (m[1].str());
    return ZTChangeView::gainValueForLinear (std::pow (10.0, decibels / 20.0));
}
}

ZTChangeView::ZTChangeView()
{
    setAlpha (0.0f);
    setInterceptsMouseClicks (false, false);
}

float ZTChangeView::haasDelayMs (float value)
{
    return (float) std::abs (ParameterLaws::haasMs (value));
}

float ZTChangeView::haasValueForDelay (float delayMs, bool leftDelayed)
{
    const double ms = juce::jlimit (0.0, ParameterLaws::kMaxHaasMs, (double) delayMs);
    return (float) ParameterLaws::haasFromMs (leftDelayed ? ms : -ms);
}

double ZTChangeView::gainLinear (float value)
{
    return ParameterLaws::gainFactor (value);
}

float ZTChangeView::gainValueForLinear (double linear)
{
    if (! (linear > 0.0))
        return 0.0f;
    return (float) juce::jlimit (0.0, 1.0, ParameterLaws::gainFromFactor (linear));
}

juce::String ZTChangeView::textForValue (int index, float value)
{
    if (index >= kHaasFirstIndex && index < kPanFirstIndex)
    {
        // The side named is the delayed channel: above the centre the left one.
        const float delayMs = haasDelayMs (value);
        const juce::String side = delayMs < 0.000005f ? "" : value > 0.5f ? " L" : " R";
        if (delayMs < 0.1f)
            return juce::String (delayMs * 1000.0f, 2) + " us" + side;
        return juce::String (delayMs, delayMs < 10.0f ? 3 : 2) + " ms" + side;
    }
    if (index >= kPanFirstIndex && index < kWidthFirstIndex)
    {
        const int percent = (int) std::round (ParameterLaws::panPercent (value));
        if (percent == 0)
            return "0%";
        return juce::String (std::abs (percent)) + (percent < 0 ? "% L" : "% R");
    }
    if (index >= kWidthFirstIndex && index < kGainFirstIndex)
        return juce::String ((int) std::round (ParameterLaws::widthPercent (value))) + "%";
    if (index >= kGainFirstIndex && index < kBypassParameterIndex)
    {
        const float gain = (float) gainLinear (value);
        if (gain <= 0.00001f)
            return "-inf";
        const float decibels = 20.0f * std::log10 (gain);
        if (decibels <= -100.0f)
            return "-inf";
        auto number = juce::String (decibels, 1);
        if (number == "-0.0")
            number = "0.0";
        else if (decibels > 0.0f && number != "0.0")
            number = "+" + number;
        return number + " dB";
    }
    return {};
}

std::optional<float> ZTChangeView::valueForText (int index, const juce::String& text, float currentValue)
{
    const auto s = normalisedInput (text);
    if (index >= kHaasFirstIndex && index < kPanFirstIndex)
        return haasFromText (s, currentValue);
    if (index >= kPanFirstIndex && index < kWidthFirstIndex)
        return panFromText (s);
    if (index >= kWidthFirstIndex && index < kGainFirstIndex)
        return widthFromText (s);
    if (index >= kGainFirstIndex && index < kBypassParameterIndex)
        return gainFromText (s);
    return std::nullopt;
}

void ZTChangeView::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void ZTChangeView::advanceFade()
{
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
    g.fillAll (juce::Colour (0xFF26262B));
    g.setColour (juce::Colour (0xBFFFFFFF));
    g.drawRect (bounds, 1);
    if (auto* fonts = SharedFonts::get())
        g.setFont (fonts->readoutFont.withHeight (12.0f));
    else
        g.setFont (12.0f);
    g.drawText (text, bounds, juce::Justification::centred, true);
}
