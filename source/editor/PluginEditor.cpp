#include "editor/PluginEditor.h"

#include "look/ImageResources.h"
#include "look/Palette.h"
#include "look/SharedFonts.h"
#include "processor/PluginProcessor.h"
#include "rules/ParameterText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
struct PageStyle
{
    int firstParameterIndex;
    juce::Colour colour;
    Sliders::CurveStyle curveStyle;
    const char* defaultImage;
    const char* hoverImage;
    const char* activeImage;
    const char* pencilImage;
    // The value scale at the left of the bands, from the top line through the quarter, centre
    // and three-quarter lines to the bottom, in the page's unit.
    ScaleLabels scaleLabels;
    // Whether the halves of the page mean a side ("L" above, "R" below).
    bool hasSides;
};

const std::array<PageStyle, kNumPages> kPageStyles { {
    { kHaasFirstIndex, Palette::haasPage, Sliders::CurveStyle::Centred, "btn_haas_default", "btn_haas_hover", "btn_haas_active", "btn_drawmode_active_haas",
      { "scale_40ms", "scale_2_5", "scale_0", "scale_2_5", "scale_40ms" }, true },
    { kPanFirstIndex, Palette::panPage, Sliders::CurveStyle::Centred, "btn_pan_default", "btn_pan_hover", "btn_pan_active", "btn_drawmode_active_pan",
      { "scale_100pct", "scale_50", "scale_0", "scale_50", "scale_100pct" }, true },
    { kWidthFirstIndex, Palette::widthPage, Sliders::CurveStyle::Mirrored, "btn_ms_default", "btn_ms_hover", "btn_ms_active", "btn_drawmode_active_ms",
      { "scale_100pct", "scale_50", "scale_0", "scale_50", "scale_100pct" }, false },
    { kGainFirstIndex, Palette::gainPage, Sliders::CurveStyle::BottomUp, "btn_gain_default", "btn_gain_hover", "btn_gain_active", "btn_drawmode_active_gain",
      { "scale_p10db", "scale_p6_4", "scale_0", "scale_m12", "scale_minf" }, false },
} };

// Page names, for the page title in the band area (a cue besides colour), tooltips and
// screen readers.
struct PageText
{
    const char* title;
    const char* tab;
    const char* description;
};

const std::array<PageText, 4> kPageTexts { {
    { "HAAS", "Haas: delays one channel of each band by up to 40 ms",
      "Haas delay of the 16 bands. Below the centre line (R) the left channel is delayed and the band moves right; above it (L) the right channel." },
    { "PAN", "Pan: balance of each band between left and right",
      "Balance of the 16 bands: above the centre line to the left, below it to the right." },
    { "MS", "MS: stereo width of each band",
      "Stereo width of the 16 bands, from mono on the centre line to full width at the edges." },
    { "GAIN", "Gain: level of each band, silence to +10 dB",
      "Gain of the 16 bands, from silence at the bottom to +10 dB at the top." },
} };

constexpr const char* kBandKeysHelp = "Drag a band up or down, or use the wheel or the arrow keys: Up and Down change "
                                      "the band under the mouse, Left and Right choose the band; Ctrl or Alt for fine "
                                      "steps, Shift while dragging to centre it. With the bands focused, S solos the "
                                      "band and M mutes it. Right-click for more.";
// Added to each tab's tooltip: the bands show their values while hovered, and a tooltip there
// would cover them.
constexpr const char* kFineStepsTip = ". Drag a band; Ctrl or Alt for fine steps";

const std::array<const char*, 5> kFrequencyCaptions { "lbl_80hz", "lbl_600hz", "lbl_2_8khz", "lbl_6_4khz", "lbl_11khz" };
const std::array<float, 5> kCaptionColumns { 1.5f, 4.5f, 7.5f, 10.5f, 13.5f };

// The preset bar: Roboto 14 on "preset_bg", white (dimmed when no preset is current), with the
// 16 x 16 arrows drawn at 8 x 8.
PresetBarStyle makePresetBarStyle()
{
    PresetBarStyle style;
    style.font = SharedFonts::fontOr (&SharedFonts::readoutFont, 14.0f);
    style.fontHeight = 14.0f;
    style.backgroundImage = loadImage ("preset_bg", false);   // the editor picks the resolution before the first paint
    style.validTextColour = Palette::plateText;
    style.invalidTextColour = Palette::plateDimmedText;
    const auto leftWhite = loadResourceImage ("arrow_left_white_png");
    const auto rightWhite = loadResourceImage ("arrow_right_white_png");
    style.previousImages = { leftWhite, leftWhite, loadResourceImage ("arrow_left_grey_png") };
    style.nextImages = { rightWhite, rightWhite, loadResourceImage ("arrow_right_grey_png") };
    style.arrowImageWidth = 8.0f;
    style.arrowImageHeight = 8.0f;
    style.showArrows = true;
    return style;
}

void drawStretched (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h)
{
    if (image.isValid())
        g.drawImage (image, juce::Rectangle<float> (x, y, w, h));
}
}

Brume2AudioProcessorEditor::Brume2AudioProcessorEditor (Brume2AudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      processorRef (p),
      steps (p.history),
      monitorPanel (p.monitoring),
      scope (p.scopeTap),
      presetController (*this, p.presetStore, makePresetBarStyle())   // builds the preset view and bar
{
    setLookAndFeel (&lookAndFeel);

    // The zoom icons are loaded by windowZoom itself.
    for (size_t i = 0; i < drawModeActiveImageNames.size(); ++i)
        drawModeActiveImageNames[i] = kPageStyles[i].pencilImage;

    // changeView, tabSelector and the pages start hidden and click-through by their own defaults.
    versionLabel.setText ({}, juce::dontSendNotification);

    processorRef.addChangeListener (this);
    // Every press of the mouse in the window, on any child too, hides the focus ring.
    addMouseListener (&mousePresses, true);

    // The children in the order they lie on each other, lowest first.
    setUpPages();
    setUpSwitches();
    setUpTopBar();

    // Applies the stored zoom level.
    windowZoom.init (this, &processorRef.globalSettings);

    // The pictures for this zoom on this display, so that even the first paint is sharp; paint
    // corrects the choice when the window turns out to sit on another display.
    doubleResolution = ! wantsDoubleResolution (juce::Desktop::getInstance().getGlobalScaleFactor(), mainDisplayScale());
    useDoubleResolution (! doubleResolution);

    setSize (kWidth, kHeight);

    addAndMakeVisible (changeView);
    setUpValueEntry();

    showMenu = [this] (juce::PopupMenu menu)
    {
        // Inside the window: it scales with the zoom, and the keyboard stays with the editor.
        menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (this).withMousePosition());
    };

    setWantsKeyboardFocus (true);
    setOpaque (true);   // paint covers every pixel: nothing behind the editor is drawn again
    describeControls();

    // One tick now so nothing shows stale values before the first timer period.
    timerCallback();
    startTimer (kTickMs);
}

void Brume2AudioProcessorEditor::setUpPages()
{
    for (size_t i = 0; i < pages.size(); ++i)
    {
        auto& page = *pages[i];
        page.setDrawModeEnabled (processorRef.drawModeEnabled);
        page.setBandCallback (this);
        page.setFirstParameterIndex (kPageStyles[i].firstParameterIndex);
        page.setColour (kPageStyles[i].colour);
        page.setCurveStyle (kPageStyles[i].curveStyle);
    }

    // Tabs and pages, with the meters lying over the selected page.
    for (int tab = 0; tab < 4; ++tab)
    {
        tabSelector.setPage (tab, pages[(size_t) tab]);
        auto& button = tabSelector.getTabButton (tab);
        button.setup (tab, &tabSelector, {}, {}, {});   // pictures: loadArtwork
        tabSelector.addAndMakeVisible (button);
    }
    tabSelector.setTabCount (4);
    tabSelector.setDelegate (this);
    tabSelector.addAndMakeVisible (meters);
    tabSelector.setOverlay (&meters);
    tabSelector.addAndMakeVisible (bandMonitor);
    tabSelector.addChildComponent (scope);
    monitorPanel.onScopeSwitched = [this] (bool open) { scope.setOpen (open); };

    tabSelector.setSelectedTab (currentPage());
    addAndMakeVisible (tabSelector);
}

void Brume2AudioProcessorEditor::setUpSwitches()
{
    // State 0 is processing (power symbol lit), state 1 bypassed.
    bypassSwitch.init (kBypassParameterIndex, "btn_bypass_default", "btn_bypass_active", this);
    addAndMakeVisible (bypassSwitch);
    bypassSwitch.setValue (getValue (kBypassParameterIndex), true);

    // The pencil shows the selected page's colour when on.
    drawSwitch.init (-1, "btn_drawmode_default", "btn_drawmode_active_haas", this);
    retintPencil (currentPage());
    addAndMakeVisible (drawSwitch);
    drawSwitch.setValue (processorRef.drawModeEnabled ? 1.0f : 0.0f, true);
}

void Brume2AudioProcessorEditor::setUpTopBar()
{
    versionLabel.setText ("v" JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setFont (SharedFonts::fontOr (&SharedFonts::labelFont, 10.0f));
    versionLabel.setColour (juce::Label::textColourId, Palette::labelText);
    versionLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (monitorPanel);

    // The preset bar; the browser itself opens on demand.
    presetController.showCurrentCategory();
    addAndMakeVisible (presetController.view.presetBar);

    abSwitch.attach (processorRef.compare, steps);
    abSwitch.onChange = [this] { showRestoredState(); };
    addAndMakeVisible (abSwitch);
    for (auto* button : { &undoButton, &redoButton })
    {
        button->attach (steps);
        addAndMakeVisible (button);
    }
    processorRef.history.onRestored = [this] { showRestoredState(); };
}

void Brume2AudioProcessorEditor::setUpValueEntry()
{
    valueEntry.setMultiLine (false);
    valueEntry.setJustification (juce::Justification::centred);
    valueEntry.setFont (SharedFonts::fontOr (&SharedFonts::readoutFont, 12.0f));
    valueEntry.setIndents (2, 1);
    valueEntry.setColour (juce::TextEditor::backgroundColourId, Palette::plate);
    valueEntry.setColour (juce::TextEditor::textColourId, Palette::plateText);
    valueEntry.setColour (juce::TextEditor::outlineColourId, Palette::plateOutline);
    valueEntry.setColour (juce::TextEditor::focusedOutlineColourId, Palette::focusRing);
    valueEntry.onReturnKey = [this] { commitValueEntry(); };
    valueEntry.onEscapeKey = [this] { closeValueEntry(); };
    valueEntry.onFocusLost = [this] { closeValueEntry(); };
    addChildComponent (valueEntry);
}

Brume2AudioProcessorEditor::~Brume2AudioProcessorEditor()
{
    stopTimer();
    removeMouseListener (&mousePresses);
    processorRef.history.onRestored = nullptr;
    setLookAndFeel (nullptr);
    processorRef.removeChangeListener (this);
}

int Brume2AudioProcessorEditor::currentPage() const
{
    return juce::jlimit (0, 3, processorRef.editorPage);
}

void Brume2AudioProcessorEditor::retintPencil (int page)
{
    drawSwitch.setStateImage (1, loadImage (drawModeActiveImageNames[(size_t) juce::jlimit (0, 3, page)], doubleResolution));
    drawSwitch.repaint();
}

void Brume2AudioProcessorEditor::applyDrawMode (bool enabled)
{
    processorRef.drawModeEnabled = enabled;
    for (auto* page : pages)
        page->setDrawModeEnabled (enabled);
}

void Brume2AudioProcessorEditor::loadArtwork()
{
    const bool d = doubleResolution;
    for (size_t k = 0; k < kFrequencyCaptions.size(); ++k)
        frequencyLabelImages[k] = loadImage (kFrequencyCaptions[k], d);
    backgroundImage = loadImage ("bg", d);
    topBarImage = loadImage ("topbar_bg", d);
    logoImage = loadImage ("brume_logo", d);
    makerLogoImage = loadImage ("zuvotone_logo", d);
    leftLabelImage = loadImage ("lbl_l", d);
    rightLabelImage = loadImage ("lbl_r", d);
    for (size_t page = 0; page < kPageStyles.size(); ++page)
        for (size_t tick = 0; tick < kScaleTicks; ++tick)
            scaleLabelImages[page][tick] = loadImage (kPageStyles[page].scaleLabels[tick], d);
    for (int tab = 0; tab < 4; ++tab)
    {
        const auto& style = kPageStyles[(size_t) tab];
        tabSelector.getTabButton (tab).setImages (loadImage (style.activeImage, d), loadImage (style.defaultImage, d),
                                                  loadImage (style.hoverImage, d));
    }
    bypassSwitch.setStateImage (0, loadImage ("btn_bypass_default", d));
    bypassSwitch.setStateImage (1, loadImage ("btn_bypass_active", d));
    drawSwitch.setStateImage (0, loadImage ("btn_drawmode_default", d));
    drawSwitch.setStateImage (1, loadImage (drawModeActiveImageNames[(size_t) currentPage()], d));
    presetController.view.presetBar.backgroundImage = loadImage ("preset_bg", d);
    abSwitch.setImages (loadImage ("btn_ab_a", d), loadImage ("btn_ab_b", d));
    undoButton.setImages (loadImage ("btn_undo_none", d), loadImage ("btn_undo", d));
    redoButton.setImages (loadImage ("btn_redo_none", d), loadImage ("btn_redo", d));
    monitorPanel.loadArtwork (d);
    bandMonitor.loadArtwork (d);
}

void Brume2AudioProcessorEditor::useDoubleResolution (bool doubled)
{
    if (doubled == doubleResolution)
        return;
    doubleResolution = doubled;
    loadArtwork();
}

void Brume2AudioProcessorEditor::describeControls()
{
    // Component IDs, by which tests and tools find the widgets in the window's tree (the pages
    // through the tab selector: only the selected one is in the tree).
    const std::pair<juce::Component*, const char*> ids[] {
        { &tabSelector, "tabs" }, { &meters, "meters" }, { &bandMonitor, "bandMonitor" }, { &monitorPanel, "monitorPanel" },
        { &scope, "scope" }, { &bypassSwitch, "bypass" }, { &drawSwitch, "pencil" }, { &changeView, "changeView" },
        { &versionLabel, "version" }, { &tooltips, "tooltips" }, { &abSwitch, "ab" }, { &undoButton, "undo" },
        { &redoButton, "redo" }, { &valueEntry, "valueEntry" }
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    for (int tab = 0; tab < 4; ++tab)
    {
        auto& button = tabSelector.getTabButton (tab);
        button.setTitle (juce::String (kPageTexts[(size_t) tab].title) + " page");
        button.setDescription (kPageTexts[(size_t) tab].tab);
        button.setTooltip (juce::String (kPageTexts[(size_t) tab].tab) + kFineStepsTip);
        auto& page = *pages[(size_t) tab];
        page.setTitle (juce::String (kPageTexts[(size_t) tab].title) + " bands");
        page.setDescription (kPageTexts[(size_t) tab].description);
        page.setHelpText (kBandKeysHelp);
    }
    bypassSwitch.setTitle ("Bypass");
    bypassSwitch.setDescription ("Lit while the plug-in processes; off while it passes the input through unchanged.");
    bypassSwitch.setTooltip ("Bypass: the power symbol is lit while Brume 2 processes");
    drawSwitch.setTitle ("Pencil");
    drawSwitch.setDescription ("On: draw the band values free-hand across the bands. Off: drag one band up and down.");
    drawSwitch.setTooltip ("Pencil: draw the bands free-hand");
    windowZoom.zoomButton.setTitle ("Zoom");
    windowZoom.zoomButton.setDescription ("Opens the window size menu, 75 to 200 percent.");
    windowZoom.zoomButton.setTooltip ("Window size");
    windowZoom.setTitle ("Window size");
    meters.setTitle ("Band meters");
    meters.setDescription ("How far each band leans left or right, and its peak level.");
    changeView.setAccessible (false);
    versionLabel.setTitle ("Version");
    auto& bar = presetController.view.presetBar;
    bar.setTitle ("Preset");
    bar.setDescription ("The current preset; click to open the preset browser.");
    bar.previousButton.setTitle ("Previous preset");
    bar.nextButton.setTitle ("Next preset");
    valueEntry.setTitle ("Value");
}

juce::String Brume2AudioProcessorEditor::Tooltips::getTipFor (juce::Component& c)
{
    // JUCE's own version also asks whether this process is in front, which a plug-in's copy of
    // JUCE only learns once its window has had the keyboard: hovering alone would show nothing.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};
    auto& bar = editor.presetController.view.presetBar;
    if (&c == &bar.previousButton)
        return "Previous preset";
    if (&c == &bar.nextButton)
        return "Next preset";
    if (&c == &bar)
        return "Presets: click to browse, save and load";
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
        return client->getTooltip();
    return {};
}

void Brume2AudioProcessorEditor::paint (juce::Graphics& g)
{
    // The context's scale is zoom times display scale, whichever display the window is on.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    useDoubleResolution (wantsDoubleResolution (scale, 1.0));
    tabSelector.setInactivePagesScale (scale);

    // Everything drawn here, with the meters' grid, stands still while the meters move above it:
    // composed once into a picture at the screen's pixel scale, so that a repaint under the
    // meters is one copy.
    const BackgroundKey key { scale, getWidth(), getHeight(), currentPage(), tabSelector.getBackdropVersion(), doubleResolution };
    if (! composedBackground.isValid() || ! (key == composedBackgroundKey))
    {
        const int width = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
        const int height = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));
        if (composedBackground.getWidth() != width || composedBackground.getHeight() != height)
            composedBackground = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics picture (composedBackground);
        picture.addTransform (juce::AffineTransform::scale ((float) width / (float) juce::jmax (1, getWidth()),
                                                            (float) height / (float) juce::jmax (1, getHeight())));
        paintBackground (picture);
        picture.setOrigin (tabSelector.getPosition());
        tabSelector.paintBackdrop (picture);
        picture.setOrigin (meters.getPosition());   // the meters lie in the tab selector
        meters.paintGrid (picture);
        composedBackgroundKey = key;
    }
    // The picture is copied without scaling (it is at the screen's pixel scale). JUCE draws an
    // image by cutting the clip's gaps out of an edge table of the image's area; an image fill
    // is clipped to the repainted rectangles directly but read as a tiled pattern, with a
    // division per pixel. So the areas the meters asked to repaint (most of a repaint while they
    // move) are copied one by one as the part of the picture each covers, which leaves no gap
    // to cut, and whatever else the clip holds as an image fill. Both copy the same pixels.
    const float toWindowX = (float) getWidth() / (float) composedBackground.getWidth();
    const float toWindowY = (float) getHeight() / (float) composedBackground.getHeight();
    g.setOpacity (1.0f);
    auto asked = meters.takeAskedAreas();
    asked.offsetAll (getLocalPoint (&meters, juce::Point<int>()));
    for (const auto& area : asked)
    {
        if (! g.clipRegionIntersects (area))
            continue;
        const auto part = juce::Rectangle<float> ((float) area.getX() / toWindowX, (float) area.getY() / toWindowY,
                                                  (float) area.getWidth() / toWindowX, (float) area.getHeight() / toWindowY)
                              .getSmallestIntegerContainer()
                              .getIntersection (composedBackground.getBounds());
        if (part.isEmpty())
            continue;
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        g.drawImageTransformed (composedBackground.getClippedImage (part),
                                juce::AffineTransform::translation ((float) part.getX(), (float) part.getY()).scaled (toWindowX, toWindowY));
    }
    const juce::Graphics::ScopedSaveState state (g);
    for (const auto& area : asked)
        g.excludeClipRegion (area);
    if (! g.isClipEmpty())
    {
        g.setFillType (juce::FillType (composedBackground, juce::AffineTransform::scale (toWindowX, toWindowY)));
        g.fillRect (getLocalBounds());
    }
}

void Brume2AudioProcessorEditor::paintBackground (juce::Graphics& g) const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.fillAll (Palette::windowBackground);
    drawStretched (g, backgroundImage, 0.0f, 37.0f, w, h - 37.0f);
    drawStretched (g, topBarImage, 0.0f, 0.0f, w, 45.0f);
    drawStretched (g, logoImage, 553.0f, 9.0f, 90.0f, 18.0f);
    drawStretched (g, makerLogoImage, w - 46.0f, h - 14.0f, 40.0f, 8.0f);

    // The page's scale just left of its bands, on the top, quarter, centre and bottom lines (the
    // end labels inside the area); "L" and "R" on the quarter lines where the halves mean a side;
    // the captions centred under their columns: all from the pages' own geometry.
    const auto area = bandArea().toFloat();
    const auto page = (size_t) currentPage();
    for (size_t tick = 0; tick < kScaleTicks; ++tick)
    {
        const auto label = scaleLabelBounds (tick).toFloat();
        drawStretched (g, scaleLabelImages[page][tick], label.getX(), label.getY(), label.getWidth(), label.getHeight());
    }
    if (kPageStyles[page].hasSides)
    {
        drawStretched (g, leftLabelImage, 3.0f, std::round (area.getY() + area.getHeight() * 0.25f - 4.5f), 6.0f, 9.0f);
        drawStretched (g, rightLabelImage, 3.0f, std::round (area.getY() + area.getHeight() * 0.75f - 4.5f), 6.0f, 9.0f);
    }

    const float column = area.getWidth() * kBandColumnFraction;
    for (size_t k = 0; k < frequencyLabelImages.size(); ++k)
        drawStretched (g, frequencyLabelImages[k], std::round (area.getX() + kCaptionColumns[k] * column - 20.5f), h - 15.0f, 41.0f, 10.0f);

    // The page's name above its bands: the pages differ by more than their colour.
    g.setColour (Palette::labelText);
    g.setFont (SharedFonts::fontOr (&SharedFonts::titleFont, 11.0f));
    g.drawText (kPageTexts[page].title, pageTitleBounds(), juce::Justification::centredLeft, false);
}

juce::Rectangle<int> Brume2AudioProcessorEditor::pageTitleBounds() const
{
    const auto font = SharedFonts::fontOr (&SharedFonts::titleFont, 11.0f);
    const auto title = juce::String (kPageTexts[(size_t) currentPage()].title);
    return { bandArea().getX() + 1, 40, (int) std::ceil (font.getStringWidthFloat (title)) + 2, 16 };
}

juce::Rectangle<int> Brume2AudioProcessorEditor::scaleLabelBounds (size_t tick) const
{
    // 30 x 9, ending 3 px left of the bands, centred on its line; the end labels inside the area.
    const auto area = bandArea().toFloat();
    const float line = area.getY() + area.getHeight() * (float) tick / (float) (kScaleTicks - 1);
    const float top = juce::jlimit (area.getY(), area.getBottom() - 9.0f, line - 4.5f);
    return { (int) area.getX() - 33, (int) std::round (top), 30, 9 };
}

juce::Rectangle<int> Brume2AudioProcessorEditor::readoutBounds (int sourceY, int index) const
{
    // Centred over the band's column (so it covers no other band's centre) and inside the window,
    // in the row above the bands where that row is free: between the page title and the
    // monitoring row (its banner, the mono switch and the CORR meter), clear of the version.
    // Elsewhere just inside the band area, below the row of solo and mute marks, still over its
    // own band and clear of the scale.
    const auto area = bandArea().toFloat();
    const float column = area.getWidth() * kBandColumnFraction;
    const int centre = juce::roundToInt (area.getX() + ((float) bandOf (index) + 0.5f) * column);
    const bool haas = pageOf (index) == kHaasPage;
    const int width = (haas ? 62 : 50) + (changeView.isHoverActive() ? 58 : 0);   // room for the correlation on hover
    juce::Rectangle<int> box (centre - width / 2, juce::jmax (0, haas ? sourceY - 21 : sourceY - 19), width, 16);
    box.setX (juce::jlimit (2, getWidth() - width - 2, box.getX()));
    if (box.intersects (pageTitleBounds()) || box.intersects (versionLabel.getBounds()) || box.intersects (monitorPanel.getBounds()))
    {
        const auto marks = getLocalArea (&bandMonitor, bandMonitor.markBounds (0, true)).getSmallestIntegerContainer();
        box.setY (juce::jmax ((int) area.getY(), marks.getBottom()) + 2);
        box.setX (juce::jmax (box.getX(), scaleLabelBounds (0).getRight() + 1));   // clear of the scale
    }
    return box;
}

juce::Rectangle<int> Brume2AudioProcessorEditor::bandArea() const
{
    return tabSelector.pageBounds() + tabSelector.getPosition();
}

void Brume2AudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    windowZoom.zoomButton.setBounds (3, 8, 18, 18);
    windowZoom.setBounds (3, 28, 80, 120);
    versionLabel.setBounds (w - 50, 39, 46, 18);
    // The band area ends 16 px inside the right edge, as it starts 16 px inside the selector: the
    // last band is whole.
    tabSelector.setBounds (25, 0, w - 25, h - 20);
    bandMonitor.setBounds (tabSelector.pageBounds());
    scope.setBounds (tabSelector.pageBounds());
    // In the row above the bands, between the page's name and the version.
    monitorPanel.setBounds (versionLabel.getX() - 4 - MonitorPanel::kWidth, 40, MonitorPanel::kWidth, MonitorPanel::kHeight);
    bypassSwitch.setBounds (w - 31, 6, 24, 24);
    drawSwitch.setBounds (218, 0, 45, 37);
    presetController.view.setBounds ((int) (w * 0.5 - 185), -2, 370, 284);
    undoButton.setBounds (268, 8, 22, 22);
    redoButton.setBounds (292, 8, 22, 22);
    presetController.view.presetBar.setBounds (318, 8, 198, 22);
    abSwitch.setBounds (522, 8, 30, 22);   // midway between the preset bar and the logo's lettering
}

void Brume2AudioProcessorEditor::valueChanged (EComponent* source, int index, float value)
{
    if (index < 0)
    {
        applyDrawMode (std::round (value) != 0.0f);
        return;
    }
    if (index >= kNumParameters)
        return;
    processorRef.getParameterByIndex (index).setValueNotifyingHost (value);
    showValueReadout (source != nullptr ? source->getY() : 0, index, value);
}

juce::String Brume2AudioProcessorEditor::getParameterName (int index)
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? juce::String (kParameterSpecs[(size_t) index].name) : juce::String();
}

float Brume2AudioProcessorEditor::getDefaultValue (int index)
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? kParameterSpecs[(size_t) index].normalisedDefault() : 0.0f;
}

float Brume2AudioProcessorEditor::getValue (int index)
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? processorRef.getParameterByIndex (index).getValue() : 0.0f;
}

namespace
{
// The readout follows band values; the bypass switch shows its state in its own picture.
bool hasReadout (int index) { return isBandParameter (index); }

juce::String valueText (int index, float value) { return ParameterText::format (index, value); }
}

juce::String Brume2AudioProcessorEditor::getValueText (int index)
{
    return valueText (index, getValue (index));
}

void Brume2AudioProcessorEditor::beginChangeGesture (EComponent* source, int index)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return;
    steps.gestureBegan (source, index);
    processorRef.getParameterByIndex (index).beginChangeGesture();
    if (! hasReadout (index))
        return;
    showValueReadout (source != nullptr ? source->getY() : 0, index, getValue (index));
    changeView.setGestureActive (true);
}

void Brume2AudioProcessorEditor::endChangeGesture (EComponent* source, int index)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return;
    processorRef.getParameterByIndex (index).endChangeGesture();
    steps.gestureEnded (source, index);
    changeView.setGestureActive (false);
}

void Brume2AudioProcessorEditor::mouseEntered (EComponent* source, int index)
{
    if (! hasReadout (index) || isValueEntryOpen())   // one value box at a time
        return;
    changeView.setHoverActive (true);
    showValueReadout (source != nullptr ? source->getY() : 0, index, getValue (index));
}

void Brume2AudioProcessorEditor::mouseExited (EComponent*, int index)
{
    if (hasReadout (index))
        changeView.setHoverActive (false);
}

void Brume2AudioProcessorEditor::showValueReadout (int sourceY, int index, float value)
{
    if (! hasReadout (index))
        return;
    changeView.setBounds (readoutBounds (sourceY, index));
    changeView.setText (readoutText (index, value));
    readoutIndex = index;
}

juce::String Brume2AudioProcessorEditor::readoutText (int index, float value) const
{
    auto text = valueText (index, value);
    if (changeView.isHoverActive() && hasReadout (index))
        text << "  corr " << MonitorColours::correlationText (bandMonitor.getCorrelation (bandOf (index)));
    return text;
}

void Brume2AudioProcessorEditor::setParameterInGesture (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return;
    auto& parameter = processorRef.getParameterByIndex (index);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    parameter.endChangeGesture();
    if (hasReadout (index))
        showValueReadout (haasPage.getY(), index, getValue (index));
}

juce::PopupMenu Brume2AudioProcessorEditor::createContextMenu (int index)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    if (! hasReadout (index))
        return menu;

    // The host's own entries (automation, MIDI learn...) come first, as in every plug-in.
    if (auto* host = getHostContext())
        if (auto hostMenu = host->getContextMenuForParameter (&processorRef.getParameterByIndex (index)))
        {
            const auto entries = hostMenu->getEquivalentPopupMenu();
            if (entries.getNumItems() > 0)
            {
                menu = entries;
                menu.setLookAndFeel (&lookAndFeel);
                menu.addSeparator();
            }
        }

    const int page = pageOf (index);
    const int band = bandOf (index);
    menu.addSectionHeader (getParameterName (index) + ": " + valueText (index, getValue (index)));
    juce::Component::SafePointer<Brume2AudioProcessorEditor> safe (this);
    menu.addItem ("Reset band " + juce::String (band + 1), [safe, index]
    {
        if (safe != nullptr)
            safe->steps.record ("reset of " + safe->getParameterName (index),
                                [&] { safe->setParameterInGesture (index, safe->getDefaultValue (index)); });
    });
    menu.addItem (juce::String ("Reset all ") + kPageTexts[(size_t) page].title + " bands", [safe, page]
    {
        if (safe != nullptr)
            safe->steps.record (juce::String ("reset of all ") + kPageTexts[(size_t) page].title + " bands", [&]
            {
                for (int b = 0; b < kNumBands; ++b)
                    safe->setParameterInGesture (indexOf (page, b), safe->getDefaultValue (indexOf (page, b)));
            });
    });
    menu.addItem ("Type a value...", [safe, index]
    {
        if (safe != nullptr)
            safe->showValueEntry (index);
    });

    // Monitoring: no parameter changes, so no gesture and nothing for the host to record.
    auto& monitoring = processorRef.monitoring;
    menu.addSeparator();
    menu.addItem ("Solo band " + juce::String (band + 1), true, monitoring.isSoloed (band),
                  [&monitoring, band] { monitoring.setSoloed (band, ! monitoring.isSoloed (band)); });
    menu.addItem ("Mute band " + juce::String (band + 1), true, monitoring.isMuted (band),
                  [&monitoring, band] { monitoring.setMuted (band, ! monitoring.isMuted (band)); });
    menu.addItem ("Clear solo and mute", monitoring.anySoloOrMute(), false,
                  [&monitoring] { monitoring.clearSoloAndMute(); });
    menu.addSeparator();
    steps.addMenuItems (menu, *this);
    return menu;
}

void Brume2AudioProcessorEditor::contextMenuRequested (EComponent*, int index)
{
    if (hasReadout (index) && showMenu)
        showMenu (createContextMenu (index));
}

void Brume2AudioProcessorEditor::showValueEntry (int index)
{
    if (! hasReadout (index))
        return;
    bandKeys = false;
    valueEntryIndex = index;
    showValueReadout (haasPage.getY(), index, getValue (index));
    changeView.setHoverActive (false);
    auto box = changeView.getBounds().withSizeKeepingCentre (changeView.getWidth() + 20, 18);
    box.setX (juce::jlimit (2, getWidth() - box.getWidth() - 2, box.getX()));
    if (box.intersects (versionLabel.getBounds()))
        box.setX (versionLabel.getX() - box.getWidth() - 2);
    valueEntry.setBounds (box.withY (juce::jmax (0, box.getY())));
    valueEntry.setColour (juce::TextEditor::textColourId, Palette::plateText);
    valueEntry.setText (valueText (index, getValue (index)), false);
    valueEntry.setVisible (true);
    valueEntry.toFront (false);
    valueEntry.selectAll();
    // The menu that asked for the field may still hold the keyboard: take it back once it has gone
    // (about 100 ms on the editor's own timer, which dies with the editor).
    valueEntryFocusTicks = 6;
}

bool Brume2AudioProcessorEditor::commitValueEntry()
{
    if (! isValueEntryOpen())
        return false;
    // In the window a number without a unit is in the page's unit, and a value beyond the range
    // lands on its end, as a fader would.
    const auto value = ParameterText::parse (valueEntryIndex, valueEntry.getText().toStdString(),
                                             ParameterText::PlainNumber::inUnit).value;
    if (! value.has_value())
    {
        // Not a value in this unit: say so and let the user correct it.
        valueEntry.setColour (juce::TextEditor::textColourId, Palette::refusedText);
        valueEntry.applyColourToAllText (Palette::refusedText);
        valueEntry.repaint();   // a text colour alone asks for no repaint: red now, not at the next key
        return false;
    }
    const int index = valueEntryIndex;
    closeValueEntry();
    steps.record ("typed value of " + getParameterName (index), [&] { setParameterInGesture (index, *value); });
    return true;
}

void Brume2AudioProcessorEditor::closeValueEntry()
{
    valueEntryIndex = -1;
    valueEntry.setVisible (false);
}

std::array<juce::Component*, Brume2AudioProcessorEditor::kFocusStops> Brume2AudioProcessorEditor::focusOrder()
{
    auto& bar = presetController.view.presetBar;
    return { &windowZoom.zoomButton, &tabSelector.getTabButton (0), &tabSelector.getTabButton (1),
             &tabSelector.getTabButton (2), &tabSelector.getTabButton (3), &drawSwitch, &bar.previousButton, &bar,
             &bar.nextButton, &bypassSwitch, pages[(size_t) currentPage()] };
}

juce::Component* Brume2AudioProcessorEditor::getKeyboardControl() noexcept
{
    return keyboardStop >= 0 && focusRingShown ? focusOrder()[(size_t) keyboardStop] : nullptr;
}

void Brume2AudioProcessorEditor::mousePressedOn (juce::Component& pressed, const juce::ModifierKeys& mods)
{
    // The next Tab goes on from the control the mouse chose (the innermost one holding what was
    // pressed: an arrow of the preset bar, not the bar), as in a browser.
    const auto stops = focusOrder();
    bandKeys = false;
    for (auto* c = &pressed; c != nullptr && c != this; c = c->getParentComponent())
        if (const auto stop = std::find (stops.begin(), stops.end(), c); stop != stops.end())
        {
            keyboardStop = (int) std::distance (stops.begin(), stop);
            // A band's menu may be missed, and what is typed next meant for a field.
            bandKeys = keyboardStop == kFocusStops - 1 && ! mods.isPopupMenu();
            break;
        }
    if (focusRingShown)
    {
        focusRingShown = false;
        repaint();
    }
}

bool Brume2AudioProcessorEditor::handleFocusKey (const juce::KeyPress& key)
{
    // While the browser, the zoom list or the value field is open, the keys are theirs.
    if (presetController.view.isBrowserOpen() || windowZoom.isMenuOpen() || isValueEntryOpen())
        return false;
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        const int step = key.getModifiers().isShiftDown() ? kFocusStops - 1 : 1;
        keyboardStop = keyboardStop < 0 ? (step == 1 ? 0 : kFocusStops - 1) : (keyboardStop + step) % kFocusStops;
        bandKeys = keyboardStop == kFocusStops - 1;
        // The editor keeps the keyboard and acts for the control; the ring shows which one.
        focusRingShown = true;
        repaint();
        return true;
    }
    // Return and Space press only a control the ring shows: after a click no hidden one reacts.
    const bool press = key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey;
    if (! press || getKeyboardControl() == nullptr)
        return false;
    auto& view = presetController.view;
    switch (keyboardStop)
    {
        case 0: windowZoom.openMenu(); break;
        case 1: case 2: case 3: case 4: tabSelector.tabButtonClicked (keyboardStop - 1); break;
        case 5: drawSwitch.toggle(); break;
        case 6: view.previousPresetClicked(); break;
        case 7: view.presetBarClicked(); break;
        case 8: view.nextPresetClicked(); break;
        case 9: bypassSwitch.toggle(); break;
        default: return false;   // the bands take the arrow keys
    }
    repaint();
    return true;
}

void Brume2AudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // A pixel outside the control, but inside the window: the tabs and the pencil touch its top.
    if (auto* control = getKeyboardControl(); control != nullptr && control->isVisible())
        ZTLookAndFeel::drawFocusRing (g, getLocalArea (control, control->getLocalBounds()).toFloat().expanded (1.0f).getIntersection (getLocalBounds().toFloat()));
}

bool Brume2AudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (handleFocusKey (key))
        return true;
    if (key == juce::KeyPress::escapeKey)
    {
        if (isValueEntryOpen())
            closeValueEntry();
        else if (windowZoom.isMenuOpen())
            windowZoom.closeMenu();
        else if (presetController.view.isBrowserOpen())
            presetController.view.closeBrowser();
        else if (scope.isOpen())
        {
            scope.setOpen (false);
            monitorPanel.getScopeButton().setToggleState (false, juce::dontSendNotification);
        }
        else
            return false;
        return true;
    }

    if (steps.keyPressed (key))
        return true;

    // The bands take the keys only while nothing lies over them.
    if (presetController.view.isBrowserOpen() || windowZoom.isMenuOpen() || scope.isOpen())
        return false;
    auto& page = *pages[(size_t) currentPage()];
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        page.nudge (code == juce::KeyPress::upKey ? 1 : -1, Sliders::wantsFineSteps (key.getModifiers()));
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        page.moveKeyboardBand (code == juce::KeyPress::rightKey ? 1 : -1);
        return true;
    }
    // S and M solo and mute the band under the mouse, or the one last touched, while the bands
    // have the keyboard; otherwise the letters go to the host.
    const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    if ((character == 's' || character == 'm') && ! key.getModifiers().isCommandDown() && bandKeys)
    {
        const int band = page.getKeyboardBand();
        if (! juce::isPositiveAndBelow (band, 16))
            return false;
        auto& monitoring = processorRef.monitoring;
        if (character == 's')
            monitoring.setSoloed (band, ! monitoring.isSoloed (band));
        else
            monitoring.setMuted (band, ! monitoring.isMuted (band));
        return true;
    }
    return false;
}

void Brume2AudioProcessorEditor::focusLost (FocusChangeType)
{
    // Another window, or a field of ours, has the keyboard: the bands must be chosen again.
    bandKeys = false;
}

void Brume2AudioProcessorEditor::tabChanged (TabSelector*, int index)
{
    processorRef.editorPage = juce::jlimit (0, 3, index);
    retintPencil (processorRef.editorPage);
    changeView.setHoverActive (false);
    repaint();   // the page title
}

void Brume2AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    presetController.showCurrentCategory();
    drawSwitch.setValue (processorRef.drawModeEnabled ? 1.0f : 0.0f, true);
    for (auto* page : pages)
        page->setDrawModeEnabled (processorRef.drawModeEnabled);
    tabSelector.setSelectedTab (currentPage());
    retintPencil (currentPage());
    repaint();
}

void Brume2AudioProcessorEditor::timerCallback()
{
    meters.update (processorRef.engine.getMeters());
    bandMonitor.update (processorRef.monitoring, processorRef.engine.getMeters());
    monitorPanel.update (processorRef.engine.getMeters().outputCorrelation.load (std::memory_order_relaxed));
    presetController.timePassed (kTickMs);
    undoButton.update();
    redoButton.update();
    scope.update();
    if (auto& scopeSwitch = monitorPanel.getScopeButton(); scopeSwitch.getToggleState() != scope.isOpen())
        scopeSwitch.setToggleState (scope.isOpen(), juce::dontSendNotification);

    if (afterDialogTicks > 0 && --afterDialogTicks % 10 == 0)
        takeWindowBack();

    if (valueEntryFocusTicks > 0 && --valueEntryFocusTicks == 0 && valueEntry.isShowing())
    {
        if (auto* top = valueEntry.getTopLevelComponent())
            top->toFront (true);
        valueEntry.grabKeyboardFocus();
    }

    // Host automation shows within a tick; a page held by the mouse keeps its values.
    bool anyPageChanged = false;
    for (auto* page : pages)
        anyPageChanged = page->refreshFromHost (false) || anyPageChanged;
    if (anyPageChanged)
    {
        tabSelector.renderInactivePages();
        tabSelector.repaint();
    }

    const float bypass = getValue (kBypassParameterIndex);
    if (bypassSwitch.getValue() != bypass)
        bypassSwitch.setValue (bypass, true);

    // A value shown on hover follows automation and the host.
    if (changeView.isHoverActive() && ! changeView.isGestureActive() && hasReadout (readoutIndex))
    {
        const auto text = readoutText (readoutIndex, getValue (readoutIndex));
        if (text != changeView.getText())
            changeView.setText (text);
    }
    changeView.advanceFade();

    // A click in another window leaves no event here; look at the buttons instead.
    if (windowZoom.isMenuOpen() && isShowing())
        windowZoom.closeMenuOnPressOutside (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown(),
                                            juce::Desktop::getMousePosition(), getScreenBounds());
}

std::unique_ptr<juce::MemoryBlock> Brume2AudioProcessorEditor::getPresetData()
{
    auto block = std::make_unique<juce::MemoryBlock>();
    processorRef.writeState (*block, StateScope::Preset);
    return block;
}

void Brume2AudioProcessorEditor::beginPresetStep (const juce::String& what)
{
    processorRef.history.beginStep (what);
    processorRef.history.touchAll();
}

void Brume2AudioProcessorEditor::endPresetStep()
{
    processorRef.history.endStep();
}

void Brume2AudioProcessorEditor::dialogClosed()
{
    // The panel's window may vanish after its answer, and an idle window draws only what it is
    // asked to: the whole window is drawn now and a few times more while the panel goes. The
    // keyboard comes back, so that Escape closes the browser without a click first.
    afterDialogTicks = 30;
    takeWindowBack();
}

void Brume2AudioProcessorEditor::takeWindowBack()
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || ! top->isOnDesktop())
        return;
    top->repaint();
    // The panel's window may be destroyed after its answer, and X then gives the keyboard to
    // whatever lies under the mouse, or our window gets it back with no component of ours
    // focused (keys then reach the Standalone's frame, not the editor): asked again until the
    // editor or a component inside it has the keyboard.
    auto* peer = top->getPeer();
    if (peer == nullptr || ! isShowing())
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool editorHasKeys = focused != nullptr && (focused == this || isParentOf (focused));
    if (peer->isFocused() && editorHasKeys)
        return;
    if (! peer->isFocused())
        top->toFront (true);
    grabKeyboardFocus();
}

void Brume2AudioProcessorEditor::showRestoredState()
{
    // The bands follow on the next tick; the preset bar, its mark and the A/B control now.
    presetController.showCurrentCategory();
    presetController.updateModifiedMark();
    abSwitch.repaint();
}

void Brume2AudioProcessorEditor::setPresetData (const void* data, int size)
{
    processorRef.readState (data, size, StateScope::Preset);
}

// The processor's one use of its window, defined here so that the processor never includes it.
juce::AudioProcessorEditor* Brume2AudioProcessor::createEditor() { return new Brume2AudioProcessorEditor (*this); }
