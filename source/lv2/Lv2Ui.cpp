/*
 * Connects the embedded editor to the host's port protocol. Values coming from the host arrive in
 * portEvent(), are recorded per control and are handed to the instance's host values. Changes made
 * in the window (seen through the processor listener on any thread) only set a flag; idle() then
 * runs JUCE's messages, sends the flagged values to the host and passes on a zoom change. Gesture
 * callbacks send touch events only on the message thread.
 */
#include "Lv2Ui.h"

#include "lv2/Lv2HostValues.h"
#include "lv2/Lv2Ports.h"

#include <cmath>
#include <limits>

Lv2Ui::Lv2Ui (Lv2Instance& i, LV2UI_Write_Function writeFunction, LV2UI_Controller c, void* parentWindow,
              const LV2UI_Resize* resize, const LV2UI_Touch* touch, LV2UI_Widget* widget)
    : window (i.getProcessor()),
      instance (i),
      write (writeFunction),
      controller (c),
      hostResize (resize),
      hostTouch (touch)
{
    // NaN means the host has not yet told the window a value for that control.
    hostValues.fill (std::numeric_limits<float>::quiet_NaN());
    // Without an editor no window is embedded, no widget is returned and no listener is added.
    if (! window.hasEditor())
        return;
    window.attachTo (parentWindow);
    *widget = window.windowHandle();
    instance.getProcessor().addListener (this);
    // Whatever the window holds that the host does not (a session from before the controls were
    // ports restores its values from the state block only) is sent once, with the first idle call.
    for (auto& flag : changed)
        flag.store (true);
    // Sizes the host's window to the editor's first zoom.
    followZoom();
}

Lv2Ui::~Lv2Ui() { instance.getProcessor().removeListener (this); }

void Lv2Ui::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* data)
{
    // Only plain float values (format 0) for parameter ports are taken; the audio ports and
    // "enabled" are ignored.
    if (format != 0 || size != sizeof (float) || data == nullptr || ! Lv2Ports::isParameterPort (port))
        return;
    const int index = Lv2Ports::parameterOf (port);
    const float value = *static_cast<const float*> (data);
    hostValues[(size_t) index] = value;
    // The host may move a control while no audio runs: the window shows it at once.
    instance.getHostValues().take (index, value);
}

// Messages are processed first so that changes they cause are flagged before sending. Returning 0
// keeps the UI open, under the idle interface.
int Lv2Ui::idle()
{
    window.processPendingEvents();
    sendChangedValues();
    followZoom();
    return 0;
}

// This can run on the audio thread, so it only sets a flag; the release store pairs with the
// acquire in the exchange in sendChangedValues().
void Lv2Ui::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (index >= 0 && index < kNumParameters)
        changed[(size_t) index].store (true, std::memory_order_release);
}

void Lv2Ui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // Touch is sent only from the message thread, which is the host's UI thread here; gestures
    // that start elsewhere are not reported.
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
        // The flag is cleared before the value is read, so a change that arrives during the send
        // sets it again for the next pass. Reading the parameter's current value merges several
        // changes into one write.
        if (! changed[(size_t) index].exchange (false, std::memory_order_acq_rel))
            continue;
        const float normalised = processor.getParameterByIndex (index).getValue();
        const float value = Lv2HostValues::valueToSend (index, normalised, hostValues[(size_t) index]);
        // NaN from valueToSend means nothing is sent for this control. When a value is sent, it
        // also becomes the recorded host value for later comparisons.
        if (std::isnan (value))
            continue;
        hostValues[(size_t) index] = value;
        instance.getHostValues().noteSent (index, value);
        write (controller, Lv2Ports::portOf (index), sizeof (float), 0, &value);
    }
}

void Lv2Ui::followZoom()
{
    // The host is resized only when window.followZoom() answers true and the host offers ui:resize
    // with its function set.
    if (! window.followZoom() || hostResize == nullptr || hostResize->ui_resize == nullptr)
        return;
    const auto size = window.pixelBounds();
    hostResize->ui_resize (hostResize->handle, size.getWidth(), size.getHeight());
}
