#pragma once

// The plug-in's own window as an LV2 X11 UI: the editor, embedded in the host's parent window,
// on the host's UI thread, which runs JUCE's messages at every idle call. The UI reaches the
// instance through instance-access; every change the window, a preset, undo or A/B makes is sent
// to the host as a port value (with touch gestures where the host offers them), so the host's
// controls and automation follow the window, and the host's automation moves the window through
// the parameters. The host's window follows the zoom through ui:resize.

#include "formats/EmbeddedEditor.h"
#include "lv2/Lv2Instance.h"

#include <lv2/ui/ui.h>

#include <array>
#include <atomic>

class Lv2Ui : private juce::AudioProcessorListener
{
public:
    Lv2Ui (Lv2Instance& instance, LV2UI_Write_Function write, LV2UI_Controller controller,
           void* parentWindow, const LV2UI_Resize* hostResize, const LV2UI_Touch* hostTouch,
           LV2UI_Widget* widget);
    ~Lv2Ui() override;

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* data);
    int idle();

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    void sendChangedValues();
    void followZoom();

    EmbeddedEditor window;
    Lv2Instance& instance;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Resize* const hostResize;
    const LV2UI_Touch* const hostTouch;

    // Set by the parameter listener on whatever thread changed a value; sent from idle().
    std::array<std::atomic<bool>, kNumParameters> changed {};
    // The value the host last told the window, per control (NaN: none yet).
    std::array<float, kNumParameters> hostValues {};
};
