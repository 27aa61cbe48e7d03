#pragma once

// The plug-in's editor embedded in a host's X11 window, on the host's UI thread: while it exists,
// JUCE's messages run when the host calls processPendingEvents() (from its idle call or timer),
// not on JUCE's own message thread. Shared by the LV2 UI and the CLAP window.
//
// A zoom changes the global scale, and JUCE then keeps an embedded window's pixel size, shrinking
// or growing the window in editor units instead. followZoom() gives the window the editor's size
// again, so its pixels grow with the zoom; the caller then asks its host for pixelSize().

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class HostDrivenEventLoop;
}

class EmbeddedEditor : private juce::Component
{
public:
    // The caller's thread becomes JUCE's message thread. No editor: hasEditor() is false.
    explicit EmbeddedEditor (juce::AudioProcessor& processor);
    ~EmbeddedEditor() override;

    bool hasEditor() const noexcept { return editor != nullptr; }
    // Embeds the window in the host's window (an X11 window id) and shows it.
    void attachTo (void* parentWindow);
    void* windowHandle() { return getWindowHandle(); }
    void setShown (bool shown) { setVisible (shown); }

    void processPendingEvents();

    // The window's size in pixels: the editor's at the current zoom.
    juce::Rectangle<int> pixelBounds() const;
    // True when the zoom changed since the last call (the first call too): the window then has
    // the editor's size again, and the host should be asked for pixelBounds().
    bool followZoom();

private:
    void paint (juce::Graphics&) override;

    std::unique_ptr<juce::SharedResourcePointer<juce::HostDrivenEventLoop>> eventLoop;
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    float shownScale = 0.0f;
};
