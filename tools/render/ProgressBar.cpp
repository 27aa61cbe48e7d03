#include "ProgressBar.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
constexpr int kBarWidth = 40;
constexpr int kBarColumns = kBarWidth + 8;   // " [" + bar + "] 100%"

// The label cut to what fits beside the bar on one line of the terminal: a line that wraps makes
// every "\r" start a new line, and the bar scrolls the screen away.
juce::String fittedLabel (const juce::String& label)
{
    winsize size {};
    const int columns = ioctl (fileno (stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    const int room = juce::jmax (8, columns - kBarColumns - 1);
    if (label.length() <= room)
        return label;
    return juce::String::fromUTF8 ("\xe2\x80\xa6") + label.getLastCharacters (room - 1);   // "..." keeps the end
}
} // namespace

ProgressBar::ProgressBar (bool wanted, const juce::String& labelText)
    : enabled (wanted && isatty (fileno (stderr)) != 0), label (enabled ? fittedLabel (labelText) : labelText)
{
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update (juce::int64 done, juce::int64 total)
{
    if (! enabled || total <= 0)
        return;
    const int percent = (int) juce::jlimit<juce::int64> (0, 100, done * 100 / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;

    constexpr int width = kBarWidth;
    const int filled = percent * width / 100;
    std::fprintf (stderr, "\r%s [%.*s%*s] %3d%%", label.toRawUTF8(), filled, "########################################",
                  width - filled, "", percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (enabled && lastPercent >= 0)
    {
        std::fputs ("\r\033[K", stderr);   // clear the bar; the summary follows on stdout
        std::fflush (stderr);
    }
    lastPercent = -1;
}
