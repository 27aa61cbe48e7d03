#pragma once

#include <juce_core/juce_core.h>

// The plug-in's folders on Linux, after the XDG base directories:
//   user data (user presets)   $XDG_DATA_HOME/<maker>/<product>     (~/.local/share when unset)
//   configuration (settings)   $XDG_CONFIG_HOME/<maker>/<product>   (~/.config when unset)
//   factory library            the first of <install prefix>/share, $XDG_DATA_HOME,
//                              ~/.local/share, each of $XDG_DATA_DIRS (/usr/local/share:/usr/share
//                              when unset) and /opt that holds <maker>/<product>/<factory folder>
// Older versions kept user presets in ~/.config/<maker>/<product>; that root is reported as
// legacy so its presets can be moved. Tests pass their own roots and never reach the real home.
struct PluginFolders
{
    struct Roots
    {
        juce::File user;                       // user data root
        juce::File shared;                     // first root searched for the factory library
        juce::Array<juce::File> moreShared;    // searched after `shared`, in order
        juce::File config;                     // settings root; the user root when left empty
        juce::Array<juce::File> legacyUser;    // user roots of older versions

        // From the environment ($HOME and the XDG variables) and the compiled-in install prefix.
        static Roots system();
    };

    PluginFolders (const juce::String& makerName, const juce::String& productName, const Roots& roots = Roots::system());

    juce::File userFolder;                     // <user>/<maker>/<product>, created when missing
    juce::File configFolder;                   // <config>/<maker>/<product> (not created here)
    juce::Array<juce::File> sharedFolders;     // <root>/<maker>/<product> for every factory root, in order
    juce::File sharedFolder;                   // the first of them; the store picks the one it reads
    juce::Array<juce::File> legacyUserFolders; // <legacy root>/<maker>/<product>
};
