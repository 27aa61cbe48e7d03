#include "presets/NativePresetFileChooser.h"

void NativePresetFileChooser::chooseFileToImport (const juce::String& wildcard, Callback done)
{
    launch ("Import Preset", wildcard,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (done));
}

void NativePresetFileChooser::chooseFileToExport (const juce::String& wildcard, Callback done)
{
    launch ("Export Preset", wildcard,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (done));
}

bool NativePresetFileChooser::hasScreen()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void NativePresetFileChooser::confirmReplace (const juce::File& file, std::function<void (bool)> answer)
{
    if (! hasScreen())
    {
        if (answer)
            answer (false);   // nobody to ask: nothing is replaced
        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Export Preset")
                             .withMessage ("\"" + file.getFileName() + "\" already exists. Replace it?")
                             .withButton ("Replace")
                             .withButton ("Cancel");
    juce::AlertWindow::showAsync (options, [answer = std::move (answer), weak = std::weak_ptr<bool> (alive)] (int result)
    {
        if (! weak.expired() && answer)
            answer (result == 1);   // the first button
    });
}

void NativePresetFileChooser::launch (const juce::String& title, const juce::String& wildcard, int flags, Callback done)
{
    // Without a screen there is nowhere to show a panel (JUCE's fallback dialog would fault):
    // answer as a cancel.
    if (! hasScreen())
    {
        if (done)
            done (juce::File());
        return;
    }

    // One panel at a time: a new request replaces (and dismisses) the previous one.
    chooser = std::make_unique<juce::FileChooser> (title, startingPoint, wildcard);
    chooser->launchAsync (flags, [callback = std::move (done)] (const juce::FileChooser& fc)
    {
        if (callback)
            callback (fc.getResult());
    });
}
