#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Picks the file to import a preset from or export it to. The answer may come later (an
// asynchronous dialog): `done` is called once, on the message thread, with the chosen file or
// with juce::File() when the user cancelled. It is not called once the chooser is destroyed.
class PresetFileChooser
{
public:
    using Callback = std::function<void (const juce::File&)>;

    virtual ~PresetFileChooser() = default;
    virtual void chooseFileToImport (const juce::String& wildcard, Callback done) = 0;
    virtual void chooseFileToExport (const juce::String& wildcard, Callback done) = 0;

    // Where the next panel opens: a folder, or for an export the file name it suggests.
    virtual void setStartingPoint (const juce::File& folderOrFile) { startingPoint = folderOrFile; }
    juce::File startingPoint;

    // Asks whether an existing file may be replaced (the export panel asked about the name the
    // user typed, not about the one with the extension added). `answer` is called once, on the
    // message thread, unless the chooser is destroyed first.
    virtual void confirmReplace (const juce::File& file, std::function<void (bool replace)> answer) = 0;
};
