#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fonts, made once from the embedded Roboto typeface and shared by every open
// editor: nothing builds a typeface while painting. Each editor holds a Retainer for its
// lifetime; the record lives while at least one editor is open. Message thread only.
struct SharedFonts
{
    juce::Typeface::Ptr roboto;   // also the editor's look-and-feel default
    juce::Font readoutFont;       // the value readout and the entry field, height 12
    juce::Font labelFont;         // the version label, height 10
    juce::Font titleFont;         // the page title over the bands, height 11, spaced
    juce::Font menuFont;          // the zoom list, height 13
    juce::Font monitorFont;       // the correlation figures, height 10.5
    juce::Font bannerFont;        // the monitoring banner, height 10.5, bold

    static void retain();
    static void release();
    static SharedFonts* get() noexcept;   // null while no editor is open
    static int getEditorCount() noexcept;

    // A font of the record, or the framework's default at that height while no editor is open.
    static juce::Font fontOr (juce::Font SharedFonts::*font, float fallbackHeight);

    // Retains the record from construction to destruction: a member of each editor, declared
    // before anything that uses the fonts.
    struct Retainer
    {
        Retainer() { retain(); }
        ~Retainer() { release(); }
        Retainer (const Retainer&) = delete;
        Retainer& operator= (const Retainer&) = delete;
    };
};
