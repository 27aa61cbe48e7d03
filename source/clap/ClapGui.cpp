/*
 * Wraps an EmbeddedEditor as a GUI that lives inside a host window and is driven by a host timer.
 * create() first requires the host's timer-support extension, then builds the object, and refuses
 * the result when the processor has no editor or the timer could not be registered. setParent
 * attaches the window once to an X11 parent. After that, each matching onTimer runs the window's
 * pending events and, when the window's followZoom returns true, asks the host to resize to the
 * window's pixel bounds. The destructor unregisters the timer only when registration succeeded.
 */
#include "ClapGui.h"

#include <cstring>

namespace
{
template <typename Extension>
const Extension* hostExtension (const clap_host_t* host, const char* id)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*> (host->get_extension (host, id));
}
} // namespace

std::unique_ptr<ClapGui> ClapGui::create (juce::AudioProcessor& processor, const clap_host_t* host)
{
    const auto* timers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);
    // Register and unregister are both required: without them nothing could run the window, so no
    // GUI is offered.
    if (timers == nullptr || timers->register_timer == nullptr || timers->unregister_timer == nullptr)
        return nullptr;
    std::unique_ptr<ClapGui> gui (new ClapGui (processor, host, *timers));
    // The constructor cannot fail, so a failed timer registration shows up here as
    // CLAP_INVALID_ID, and the destructor then skips unregistering.
    if (! gui->window.hasEditor() || gui->timerId == CLAP_INVALID_ID)
        return nullptr;
    return gui;
}

ClapGui::ClapGui (juce::AudioProcessor& processor, const clap_host_t* h, const clap_host_timer_support_t& t)
    : host (h),
      timers (t),
      hostGui (hostExtension<clap_host_gui_t> (h, CLAP_EXT_GUI)),
      window (processor)
{
    if (! timers.register_timer (host, kTimerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;
}

ClapGui::~ClapGui()
{
    if (timerId != CLAP_INVALID_ID)
        timers.unregister_timer (host, timerId);
}

bool ClapGui::setParent (const clap_window_t& parent)
{
    // Only X11 parents are accepted, and only once; a second call fails and the first parent
    // stays.
    if (parent.api == nullptr || std::strcmp (parent.api, CLAP_WINDOW_API_X11) != 0 || parent.x11 == 0 || attached)
        return false;
    window.attachTo (reinterpret_cast<void*> (parent.x11));
    attached = true;
    window.followZoom();
    return true;
}

bool ClapGui::getSize (uint32_t& width, uint32_t& height) const
{
    const auto size = window.pixelBounds();
    width = (uint32_t) size.getWidth();
    height = (uint32_t) size.getHeight();
    // A zero width or height is reported to the host as failure.
    return width > 0 && height > 0;
}

bool ClapGui::show()
{
    window.setShown (true);
    return true;
}

bool ClapGui::hide()
{
    window.setShown (false);
    return true;
}

void ClapGui::onTimer (clap_id timer)
{
    // Other timers the host routes here are ignored.
    if (timer != timerId)
        return;
    window.processPendingEvents();
    followZoom();
}

void ClapGui::followZoom()
{
    // Order matters: before attachment the window's followZoom is not called at all, while a
    // missing host gui extension or request_resize only skips the request.
    if (! attached || ! window.followZoom() || hostGui == nullptr || hostGui->request_resize == nullptr)
        return;
    const auto size = window.pixelBounds();
    hostGui->request_resize (host, (uint32_t) size.getWidth(), (uint32_t) size.getHeight());
}
