#pragma once

// The plug-in's own window as a CLAP GUI: the editor embedded in the host's X11 window (no
// floating window), its JUCE messages run from a timer the host drives (timer-support) on the
// host's main thread. The window's size is the editor's at its zoom; when the zoom changes, the
// host is asked to resize to it. The host's own scale is not taken: the zoom is the editor's.

#include "clap/ClapApi.h"
#include "formats/EmbeddedEditor.h"

#include <memory>

class ClapGui
{
public:
    // Null when the host cannot drive a timer (nothing would then run the window) or the
    // processor has no editor.
    static std::unique_ptr<ClapGui> create (juce::AudioProcessor& processor, const clap_host_t* host);
    ~ClapGui();

    bool setParent (const clap_window_t& parent);
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool show();
    bool hide();
    void onTimer (clap_id timer);

private:
    ClapGui (juce::AudioProcessor& processor, const clap_host_t* host, const clap_host_timer_support_t& timers);
    void followZoom();

    // Pumps JUCE's messages: often enough for the editor's animation (its meters run at 30 Hz).
    static constexpr uint32_t kTimerPeriodMs = 30;

    const clap_host_t* const host;
    const clap_host_timer_support_t& timers;
    const clap_host_gui_t* const hostGui;
    EmbeddedEditor window;
    clap_id timerId = CLAP_INVALID_ID;
    bool attached = false;
};
