#pragma once

#include "dsp/BandMeters.h"
#include "dsp/MonitorSwitches.h"
#include "look/Palette.h"
#include "look/SharedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>

// The monitoring elements' colours (Palette) and how a correlation is shown.
namespace MonitorColours
{
inline const juce::Colour& alert = Palette::monitorAlert;
inline const juce::Colour& warning = Palette::correlationWarning;
inline const juce::Colour& alarm = Palette::correlationAlarm;
inline const juce::Colour& ink = Palette::labelText;
inline const juce::Colour& silentWash = Palette::silentWash;

// What a correlation's colour says: nothing to measure, from 0 up, below 0, below -0.5.
enum class Zone { silence, fromZero, belowZero, belowMinusHalf };

// How far past its edge a correlation must come back before its zone is left: a warning shows at
// once, but noise around an edge does not make it flicker.
constexpr float kZoneHysteresis = 0.1f;

// The zone of `c`, given the zone shown so far.
inline Zone zoneOf (float c, Zone shown)
{
    if (BandMeters::isSilence (c))
        return Zone::silence;
    if (c < -0.5f || (shown == Zone::belowMinusHalf && c < -0.5f + kZoneHysteresis))
        return Zone::belowMinusHalf;
    if (c < 0.0f || ((shown == Zone::belowZero || shown == Zone::belowMinusHalf) && c < kZoneHysteresis))
        return Zone::belowZero;
    return Zone::fromZero;
}

inline juce::Colour colourOf (Zone zone)
{
    return zone == Zone::belowMinusHalf ? alarm : zone == Zone::belowZero ? warning : ink;
}

// The figure shown, in hundredths: +82 for "+0.82". Compared on every tick instead of the text.
// Silence has a figure of its own, beyond the range.
inline long hundredths (float c)
{
    if (BandMeters::isSilence (c))
        return 1000L;
    return std::abs (c) < 0.005f ? 0L : std::lround ((double) c * 100.0);
}

// "+0.82", "-0.40", "0.00"; an em dash for silence.
inline juce::String correlationText (float c)
{
    if (BandMeters::isSilence (c))
        return juce::String::fromUTF8 ("\xe2\x80\x94");
    const long n = hundredths (c);
    return (n > 0 ? "+" : n < 0 ? "-" : "") + juce::String (std::abs (n) / 100) + "." + juce::String (std::abs (n) % 100).paddedLeft ('0', 2);
}
} // namespace MonitorColours

// The monitoring row above the bands: while any band is soloed or muted or the mono check is on,
// a banner that says so (a click on it clears them all); the stereo-field scope's switch; the mono
// check switch; the output's correlation meter. It sets
// only the monitoring switches, which are no parameters: nothing here is saved or automated.
class MonitorPanel : public juce::Component
{
public:
    static constexpr int kWidth = 472;
    static constexpr int kHeight = 16;

    explicit MonitorPanel (MonitorSwitches& switches);
    ~MonitorPanel() override = default;

    // Loads the pictures at normal or double resolution.
    void loadArtwork (bool doubleResolution);

    // Every editor tick: follows the switches (set from anywhere) and the output correlation.
    void update (float outputCorrelation);

    // "SOLO 3, 7 · MUTE 2 · MONO": what the banner says; empty when nothing is set.
    static juce::String describe (std::uint32_t soloMask, std::uint32_t muteMask, bool mono);

    void resized() override;

    class Banner : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit Banner (MonitorSwitches& s) : switches (s) {}
        void setText (const juce::String& t);
        const juce::String& getText() const noexcept { return text; }
        juce::Image picture;
        void paint (juce::Graphics&) override;
        void mouseUp (const juce::MouseEvent&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        MonitorSwitches& switches;
        juce::String text;
        const juce::Font font { SharedFonts::fontOr (&SharedFonts::bannerFont, 10.5f) };
    };

    class CorrelationMeter : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        // Where the scale's -1 to +1 track lies in the picture (generate.py: CORR_TRACK_X, _W).
        static constexpr float kTrackX = 31.0f, kTrackWidth = 92.0f;
        static constexpr int kScaleWidth = 126;

        // Repaints only when what is shown changes: the figure, or the marker's colour. Silence
        // (BandMeters::kSilence) shows a dash and no marker.
        void setValue (float c);
        float getValue() const noexcept { return value; }
        MonitorColours::Zone getZone() const noexcept { return zone; }
        const juce::String& getText() const noexcept { return text; }
        juce::Image scale;
        void paint (juce::Graphics&) override;

    private:
        float value = BandMeters::kSilence;
        MonitorColours::Zone zone = MonitorColours::Zone::silence;
        juce::String text { MonitorColours::correlationText (BandMeters::kSilence) };   // the figure, written when it changes
        const juce::Font font { SharedFonts::fontOr (&SharedFonts::monitorFont, 10.5f) };
    };

    Banner& getBanner() noexcept { return banner; }
    juce::Button& getMonoButton() noexcept { return monoButton; }
    // The stereo-field scope's switch: the window opens and closes the scope.
    juce::Button& getScopeButton() noexcept { return scopeButton; }
    std::function<void (bool open)> onScopeSwitched;
    CorrelationMeter& getCorrelationMeter() noexcept { return correlationMeter; }

private:
    MonitorSwitches& switches;
    std::uint32_t shownSolo = 0, shownMute = 0;   // what the banner says
    bool shownMono = false, described = false;
    Banner banner;
    juce::ImageButton monoButton, scopeButton;
    CorrelationMeter correlationMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitorPanel)
};
