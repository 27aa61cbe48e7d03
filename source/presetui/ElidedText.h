#pragma once

#include <juce_graphics/juce_graphics.h>

// `text` as it fits into `maxWidth` in `font`: whole when it fits, else cut at the end with "…"
// (one character), so a long preset name never runs under a button beside it.
inline juce::String elidedText (const juce::Font& font, const juce::String& text, float maxWidth)
{
    if (font.getStringWidthFloat (text) <= maxWidth)
        return text;

    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const auto cut = [&] (int length) { return text.substring (0, length).trimEnd() + ellipsis; };
    int fits = 0, tooLong = text.length();   // the longest prefix that fits lies in [fits, tooLong)
    while (tooLong - fits > 1)
    {
        const int middle = (fits + tooLong) / 2;
        if (font.getStringWidthFloat (cut (middle)) <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    return cut (fits);
}
