// JUCE's Linux message loop needs the X headers of juce_gui_basics.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddedEditor.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& p)
    : eventLoop (std::make_unique<juce::SharedResourcePointer<juce::HostDrivenEventLoop>>()),
      processor (p)
{
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return;
    setOpaque (true);
    addAndMakeVisible (*editor);
    setSize (editor->getWidth(), editor->getHeight());
}

EmbeddedEditor::~EmbeddedEditor()
{
    if (editor != nullptr)
        processor.editorBeingDeleted (editor.get());
    editor.reset();
    removeFromDesktop();
    eventLoop.reset();
}

void EmbeddedEditor::attachTo (void* parentWindow)
{
    addToDesktop (0, parentWindow);
    setVisible (true);
}

void EmbeddedEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void EmbeddedEditor::processPendingEvents() { (*eventLoop)->processPendingEvents(); }

juce::Rectangle<int> EmbeddedEditor::pixelBounds() const
{
    if (editor == nullptr)
        return {};
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return { juce::roundToInt ((float) editor->getWidth() * scale), juce::roundToInt ((float) editor->getHeight() * scale) };
}

bool EmbeddedEditor::followZoom()
{
    // Hosts that embed through suil (jalv, Audacity, Qtractor, MusE) size their frame from the
    // window's size hints, which JUCE sets with the window's size.
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    if (scale == shownScale || editor == nullptr)
        return false;
    shownScale = scale;
    const int width = editor->getWidth(), height = editor->getHeight();
    setSize (width + 1, height);   // the window follows only a change
    setSize (width, height);
    return true;
}
