// JUCE's Linux message loop needs the X headers of juce_gui_basics.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Lv2Ui.h"

#include "rules/ParameterPorts.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <cmath>
#include <limits>

Lv2Ui::Lv2Ui (Lv2Instance& i, LV2UI_Write_Function writeFunction, LV2UI_Controller c, void* parentWindow,
              const LV2UI_Resize* resize, const LV2UI_Touch* touch, LV2UI_Widget* widget)
    : eventLoop (std::make_unique<juce::SharedResourcePointer<juce::HostDrivenEventLoop>>()),
      instance (i),
      write (writeFunction),
      controller (c),
      hostResize (resize),
      hostTouch (touch)
{
    hostValues.fill (std::numeric_limits<float>::quiet_NaN());
    auto& processor = instance.getProcessor();
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return;

    setOpaque (true);
    addAndMakeVisible (*editor);
    setSize (editor->getWidth(), editor->getHeight());
    addToDesktop (0, parentWindow);
    *widget = getWindowHandle();
    setVisible (true);
    processor.addListener (this);
    // Whatever the window holds that the host does not (a session from before the controls were
    // ports restores its values from the state block only) is sent once, with the first idle call.
    for (auto& flag : changed)
        flag.store (true);
    followZoom();
}

Lv2Ui::~Lv2Ui()
{
    auto& processor = instance.getProcessor();
    processor.removeListener (this);
    if (editor != nullptr)
        processor.editorBeingDeleted (editor.get());
    editor.reset();
    removeFromDesktop();
    eventLoop.reset();
}

void Lv2Ui::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void Lv2Ui::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* data)
{
    if (format != 0 || size != sizeof (float) || data == nullptr || ! Lv2Ports::isParameterPort (port))
        return;
    const int index = Lv2Ports::parameterOf (port);
    const float value = *static_cast<const float*> (data);
    hostValues[(size_t) index] = value;
    // The host may move a control while no audio runs: the window shows it at once.
    instance.getHostValues().take (index, value);
}

int Lv2Ui::idle()
{
    (*eventLoop)->processPendingEvents();
    sendChangedValues();
    followZoom();
    return 0;
}

void Lv2Ui::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (index >= 0 && index < kNumParameters)
        changed[(size_t) index].store (true, std::memory_order_release);
}

void Lv2Ui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (hostTouch != nullptr && index >= 0 && index < kNumParameters && juce::MessageManager::existsAndIsCurrentThread())
        hostTouch->touch (hostTouch->handle, Lv2Ports::portOf (index), true);
}

void Lv2Ui::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < kNumParameters && juce::MessageManager::existsAndIsCurrentThread())
    {
        // The last value of a drag reaches the host inside its gesture.
        changed[(size_t) index].store (true, std::memory_order_release);
        sendChangedValues();
        if (hostTouch != nullptr)
            hostTouch->touch (hostTouch->handle, Lv2Ports::portOf (index), false);
    }
}

void Lv2Ui::sendChangedValues()
{
    auto& processor = instance.getProcessor();
    for (int index = 0; index < kNumParameters; ++index)
    {
        if (! changed[(size_t) index].exchange (false, std::memory_order_acq_rel))
            continue;
        const float normalised = processor.getParameterByIndex (index).getValue();
        const float value = ParameterPorts::fromNormalised (index, normalised);
        if (value == hostValues[(size_t) index])
            continue;
        hostValues[(size_t) index] = value;
        instance.getHostValues().noteSent (index, value);
        write (controller, Lv2Ports::portOf (index), sizeof (float), 0, &value);
    }
}

void Lv2Ui::followZoom()
{
    // A zoom changes the global scale, and JUCE then keeps an embedded window's pixel size,
    // shrinking or growing the window in editor units instead. The window is given the editor's
    // size again, so its pixels grow with the zoom, and the host is asked to follow: hosts that
    // embed through suil (jalv, Audacity, Qtractor, MusE) size their frame from the window's
    // size hints, which JUCE sets with the window's size.
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    if (scale == shownScale || editor == nullptr)
        return;
    shownScale = scale;
    const int width = editor->getWidth(), height = editor->getHeight();
    setSize (width + 1, height);   // the window follows only a change
    setSize (width, height);
    if (hostResize != nullptr && hostResize->ui_resize != nullptr)
        hostResize->ui_resize (hostResize->handle, juce::roundToInt ((float) width * scale),
                               juce::roundToInt ((float) height * scale));
}
