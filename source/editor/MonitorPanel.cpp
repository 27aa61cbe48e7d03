/*
 * Lays out the monitoring strip from right to left: correlation meter, mono button, scope button,
 * banner. update takes the output correlation and mirrors MonitorSwitches. It rewrites the banner
 * text only when the switches change, shows the banner only while something is soloed, muted or
 * mono, sets the mono toggle without notification, and passes the correlation on to the meter. A
 * click or accessibility press on the banner clears solo, mute and mono together. The mono button
 * writes to the switches directly, and the scope button only reports through onScopeSwitched.
 */
#include "editor/MonitorPanel.h"

#include "look/ImageResources.h"

namespace
{
constexpr int kBannerWidth = 200, kMonoWidth = 44, kGap = 8;

// Bands are listed one-based in ascending order: a mask with the bits of bands 0 and 2 gives "1,
// 3".
juce::String bandList (std::uint32_t mask)
{
    juce::StringArray bands;
    for (int b = 0; b < kNumBands; ++b)
        if ((mask & MonitorSwitches::bit (b)) != 0)
            bands.add (juce::String (b + 1));
    return bands.joinIntoString (", ");
}
// Mono is cleared as well, since the banner lists it with solo and mute.
void clearAll (MonitorSwitches& switches)
{
    switches.clearSoloAndMute();
    switches.setMono (false);
}
} // namespace

MonitorPanel::MonitorPanel (MonitorSwitches& s)
    : switches (s), banner (s)
{
    // Added hidden; update shows the banner once there is something to report.
    addChildComponent (banner);
    banner.setTitle ("Solo and mute");
    banner.setTooltip ("Monitoring is on: the output is not the mix as it will be bounced. Click to clear solo, mute and mono");

    monoButton.setClickingTogglesState (true);
    monoButton.setTitle ("Mono check");
    monoButton.setDescription ("Plays the output summed to mono on both channels, to check the mix in mono. "
                               "Monitoring only: not saved.");
    monoButton.setTooltip ("Mono check: hear the output summed to mono (not saved)");
    // With clicking toggling the state, the toggle has already flipped when onClick runs, so its
    // state is the new setting.
    monoButton.onClick = [this] { switches.setMono (monoButton.getToggleState()); };
    addAndMakeVisible (monoButton);

    scopeButton.setClickingTogglesState (true);
    scopeButton.setTitle ("Stereo field");
    scopeButton.setDescription ("Opens the stereo-field scope over the bands; a second click or Escape closes it.");
    scopeButton.setTooltip ("Stereo field: a scope of the output over the bands (mid up, side across)");
    // The scope button holds no state of the switches; the new toggle state is only reported.
    scopeButton.onClick = [this] { if (onScopeSwitched) onScopeSwitched (scopeButton.getToggleState()); };
    addAndMakeVisible (scopeButton);

    correlationMeter.setTitle ("Output correlation");
    correlationMeter.setDescription ("Correlation of the left and right output over about 300 ms: +1 mono, "
                                     "0 unrelated, -1 opposite phase (cancels in mono).");
    correlationMeter.setTooltip ("Output correlation: +1 mono, 0 wide, below 0 cancels in mono");
    addAndMakeVisible (correlationMeter);
}

void MonitorPanel::loadArtwork (bool doubleResolution)
{
    const auto off = loadImage ("btn_mono_default", doubleResolution);
    const auto on = loadImage ("btn_mono_active", doubleResolution);
    // The off picture serves the normal and hover states (hover with an overlay colour), and the
    // active picture is the down image.
    monoButton.setImages (false, true, true, off, 1.0f, {}, off, 1.0f, juce::Colour (0x10000000), on, 1.0f, {});
    const auto scopeOff = loadImage ("btn_scope_default", doubleResolution);
    const auto scopeOn = loadImage ("btn_scope_active", doubleResolution);
    scopeButton.setImages (false, true, true, scopeOff, 1.0f, {}, scopeOff, 1.0f, juce::Colour (0x10000000), scopeOn, 1.0f, {});
    banner.picture = loadImage ("monitor_banner", doubleResolution);
    correlationMeter.scale = loadImage ("corr_scale", doubleResolution);
    repaint();
}

juce::String MonitorPanel::describe (std::uint32_t soloMask, std::uint32_t muteMask, bool mono)
{
    juce::StringArray parts;
    if (soloMask != 0)
        parts.add ("SOLO " + bandList (soloMask));
    if (muteMask != 0)
        parts.add ("MUTE " + bandList (muteMask));
    if (mono)
        parts.add ("MONO");
    // Active parts are joined with a separator, and with nothing active the result is empty.
    return parts.joinIntoString (juce::String::fromUTF8 (" \xc2\xb7 "));
}

void MonitorPanel::update (float outputCorrelation)
{
    const bool mono = switches.isMonoOn();
    // The banner's text is written only when the switches change, not on every tick.
    if (switches.getSoloMask() != shownSolo || switches.getMuteMask() != shownMute || mono != shownMono || ! described)
    {
        shownSolo = switches.getSoloMask();
        shownMute = switches.getMuteMask();
        shownMono = mono;
        described = true;
        const auto text = describe (shownSolo, shownMute, shownMono);
        banner.setText (text);
        // Empty text means nothing is active, so the banner hides.
        banner.setVisible (text.isNotEmpty());
    }
    // dontSendNotification keeps onClick from firing and writing the state back to the switches.
    if (monoButton.getToggleState() != mono)
        monoButton.setToggleState (mono, juce::dontSendNotification);
    correlationMeter.setValue (outputCorrelation);
}

void MonitorPanel::resized()
{
    const int h = getHeight();
    // The meter takes the scale plus 32 units at the right for its figure; each control further
    // left keeps a kGap space.
    const int meterX = getWidth() - CorrelationMeter::kScaleWidth - 32;
    correlationMeter.setBounds (meterX, 0, getWidth() - meterX, h);
    monoButton.setBounds (meterX - kGap - kMonoWidth, 0, kMonoWidth, h);
    scopeButton.setBounds (monoButton.getX() - kGap - kMonoWidth, 0, kMonoWidth, h);
    banner.setBounds (scopeButton.getX() - kGap - kBannerWidth, 0, kBannerWidth, h);
}

void MonitorPanel::Banner::setText (const juce::String& t)
{
    // Unchanged text skips the description and the repaint.
    if (t == text)
        return;
    text = t;
    setDescription (text.isEmpty() ? juce::String() : text + ". Activate to clear solo, mute and mono.");
    repaint();
}

void MonitorPanel::Banner::paint (juce::Graphics& g)
{
    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat());
    g.setColour (juce::Colours::white);
    g.setFont (font);
    // Trimmed at both sides, kept to one line, and squeezed to no less than 0.8 of its width
    // before it is shortened.
    g.drawFittedText (text, getLocalBounds().withTrimmedLeft (8).withTrimmedRight (18), juce::Justification::centred, 1, 0.8f);
}

void MonitorPanel::Banner::mouseUp (const juce::MouseEvent& e)
{
    // Drags and popup-menu clicks, such as a right-click, leave the switches alone.
    if (e.mouseWasClicked() && ! e.mods.isPopupMenu())
        clearAll (switches);
}

std::unique_ptr<juce::AccessibilityHandler> MonitorPanel::Banner::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { clearAll (switches); }));
}

void MonitorPanel::CorrelationMeter::setValue (float c)
{
    // The figure has two decimals (the marker moves less than half a pixel within one of them).
    if (! BandMeters::isSilence (c))
        c = juce::jlimit (-1.0f, 1.0f, c);
    const auto newZone = MonitorColours::zoneOf (c, zone);
    // Nothing is redrawn while the figure shown and the zone hold, so readings within the same
    // hundredth cost nothing.
    if (MonitorColours::hundredths (c) == MonitorColours::hundredths (value) && newZone == zone)
        return;
    value = c;
    zone = newZone;
    text = MonitorColours::correlationText (value);
    setTooltip (zone == MonitorColours::Zone::silence
                    ? juce::String ("Output correlation: silence, nothing to measure")
                    : "Output correlation " + text + ": +1 mono, 0 wide, below 0 cancels in mono");
    repaint();
}

void MonitorPanel::CorrelationMeter::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();
    if (scale.isValid())
        g.drawImage (scale, juce::Rectangle<float> (0.0f, 0.0f, (float) kScaleWidth, h));

    g.setColour (MonitorColours::colourOf (zone));
    // Silence draws no marker, only the scale and the text.
    if (zone != MonitorColours::Zone::silence)
    {
        // The same mapping as the band gauges: -1 at kTrackX, +1 at kTrackX + kTrackWidth, in the
        // zone's colour.
        const float x = kTrackX + (value + 1.0f) * 0.5f * kTrackWidth;
        g.fillRoundedRectangle (x - 1.5f, h * 0.5f - 5.0f, 3.0f, 10.0f, 1.0f);
    }

    g.setFont (font);
    // The figure sits just right of the scale, in the zone's colour set above.
    g.drawText (text,
                juce::Rectangle<float> ((float) kScaleWidth + 2.0f, 0.0f, (float) getWidth() - kScaleWidth - 2.0f, h),
                juce::Justification::centredLeft, false);
}
