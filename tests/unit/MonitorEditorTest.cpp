// The editor's monitoring: solo and mute from the band menu and the keys, their marks and banner,
// the mono switch, and the correlation meters fed by the engine from synthesized input.

#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/EditorWidgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace editortest;

namespace
{
// Each test gets its own temporary folders and processor. `folders` must stay declared before
// `processor`, because members are built in declaration order and the processor's constructor
// reads `folders.roots()`.
struct MonitorEditorFixture : ::testing::Test
{
    // The cast assumes `createEditor` returns this plugin's editor. The unique_ptr owns it, so it
    // is destroyed at the end of each test before the fixture's processor.
    std::unique_ptr<Brume2AudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<Brume2AudioProcessorEditor> (static_cast<Brume2AudioProcessorEditor*> (processor.createEditor()));
    }

    // Gives the processor's full saved state as bytes. Tests compare two snapshots to prove that
    // monitoring actions change no stored setting.
    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Searches submenus too (the iterator's second argument). It runs only the first item whose
    // text matches, that has an action and is enabled. It returns false for a disabled item, so a
    // greyed-out choice counts as absent.
    static bool runItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().action && it.getItem().isEnabled)
            {
                it.getItem().action();
                return true;
            }
        return false;
    }

    // The returned pointer points into `menu`, so it is only valid while that menu copy lives.
    // Unlike `runItem`, it also finds disabled items, which lets tests check `isEnabled` and
    // `isTicked`.
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // Half a second of stereo noise, the right channel `rightSign` times the left (0: its own noise).
    void play (float rightSign)
    {
        // 50 blocks of 480 samples at 48 kHz is 24000 samples, the half second the comment above
        // promises.
        processor.prepareToPlay (48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        // The fixed seed gives every call the same noise. With rightSign -1 the channels are exact
        // opposites (correlation -1); with 0 each channel draws its own samples, so they are
        // roughly uncorrelated.
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        for (int block = 0; block < 50; ++block)
        {
            for (int n = 0; n < 480; ++n)
            {
                const float l = d (rng), r = d (rng);
                buffer.setSample (0, n, l);
                buffer.setSample (1, n, rightSign == 0.0f ? r : rightSign * l);
            }
            // `processBlock` works in place, so the buffer is refilled from the generator before
            // every block instead of reusing the last block's output.
            processor.processBlock (buffer, midi);
        }
    }

    TemporaryRoots folders;
    Brume2AudioProcessor processor { folders.roots() };
};

// The right-button modifier, which the band page treats as a request for its context menu.
const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };
} // namespace

TEST_F (MonitorEditorFixture, BandMenuSolosMutesAndClearsWithoutTouchingAnySetting)
{
    auto editor = openEditor();
    std::vector<juce::PopupMenu> shown;
    // Menus are collected instead of shown, so the test can read and run their items without a
    // message loop or popup window.
    editor->showMenu = [&shown] (juce::PopupMenu m) { shown.push_back (m); };
    const auto before = state();

    auto& page = EditorWidget::page (*editor, 1);
    auto openMenuOnBand = [&] (int band) {
        // Aims at the middle of a band's column out of 16. For example, band 4 on an 800-pixel
        // page gives x = 4.5 × 50 = 225.
        const float x = ((float) band + 0.5f) * (float) page.getWidth() / 16.0f;
        page.mouseDown (mouseAt (page, x, 40, kRight));
        page.mouseUp (mouseAt (page, x, 40, kRight));
        return shown.back();
    };

    // Band indices start at 0 but menu labels start at 1, so index 4 appears as "band 5".
    auto menu = openMenuOnBand (4);
    ASSERT_NE (findItem (menu, "Solo band 5"), nullptr);
    ASSERT_NE (findItem (menu, "Mute band 5"), nullptr);
    ASSERT_NE (findItem (menu, "Clear solo and mute"), nullptr);
    EXPECT_FALSE (findItem (menu, "Clear solo and mute")->isEnabled);   // nothing to clear yet
    ASSERT_TRUE (runItem (menu, "Solo band 5"));
    EXPECT_TRUE (processor.monitoring.isSoloed (4));

    menu = openMenuOnBand (4);
    EXPECT_TRUE (findItem (menu, "Solo band 5")->isTicked);
    ASSERT_TRUE (runItem (menu, "Mute band 5"));
    EXPECT_TRUE (processor.monitoring.isMuted (4));

    // Soloing a second band adds to the mask rather than replacing it. (1<<4)|(1<<11) is 16 + 2048
    // = 2064.
    menu = openMenuOnBand (11);
    ASSERT_TRUE (runItem (menu, "Solo band 12"));
    EXPECT_EQ (processor.monitoring.getSoloMask(), (1u << 4) | (1u << 11));

    // "Clear solo and mute" is offered from any band's menu, here band 0, and clears all bands at
    // once.
    menu = openMenuOnBand (0);
    ASSERT_TRUE (runItem (menu, "Clear solo and mute"));
    EXPECT_FALSE (processor.monitoring.anySoloOrMute());

    // Monitoring is no setting: the state bytes never moved.
    EXPECT_EQ (state(), before);
}

TEST_F (MonitorEditorFixture, SAndMToggleTheSelectedBand)
{
    auto editor = openEditor();
    auto& page = EditorWidget::page (*editor, processor.editorPage);
    // The bands have the keyboard after a click on one (band 1); Right twice from there: band 3.
    editor->getMousePressListener().mouseDown (mouseAt (page, 5, 60));
    editor->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    editor->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    const int band = page.getKeyboardBand();
    ASSERT_EQ (band, 2);

    struct Step { char key; std::uint32_t solo, mute; };
    // Each letter toggles, and case makes no difference. 's' solos band 2 (mask 4), 'm' adds the
    // mute, 'S' removes the solo, and 'M' removes the mute.
    const Step steps[] = {
        { 's', 1u << 2, 0 }, { 'm', 1u << 2, 1u << 2 }, { 'S', 0, 1u << 2 }, { 'M', 0, 0 },
    };
    for (const auto& s : steps)
    {
        // `keyPressed` must return true, meaning the editor handled the key rather than passing it
        // on to the host.
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ((int) s.key, {}, (juce::juce_wchar) s.key))) << s.key;
        EXPECT_EQ (processor.monitoring.getSoloMask(), s.solo) << s.key;
        EXPECT_EQ (processor.monitoring.getMuteMask(), s.mute) << s.key;
    }
}

TEST_F (MonitorEditorFixture, SAndMActOnlyWhileTheBandsHaveTheKeyboard)
{
    // Uses the same right-button modifier as `kRight`; it is kept local so the lambdas below can
    // capture it.
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
    // A press as the window sees it: the editor hears it, then the component pressed.
    auto press = [] (Brume2AudioProcessorEditor& editor, juce::Component& c, juce::ModifierKeys mods)
    {
        editor.getMousePressListener().mouseDown (mouseAt (c, 30, 60, mods));
        c.mouseDown (mouseAt (c, 30, 60, mods));
        c.mouseUp (mouseAt (c, 30, 60, mods));
    };
    struct Case
    {
        const char* what;
        std::function<void (Brume2AudioProcessorEditor&)> before;
        bool solos;
    };
    // Only the cases where the bands hold the keyboard should solo or mute: a band click or
    // tabbing to them. A missed menu choice, a tab click, the value field or losing focus must
    // leave S and M ignored.
    const Case cases[] = {
        { "nothing chosen yet", [] (auto&) {}, false },
        { "a click on a band", [&] (auto& e) { press (e, EditorWidget::page (e, 0), kLeft); }, true },
        { "Tab round to the bands", [] (auto& e) {
              // Eleven presses of Tab are how many the focus order needs to reach the bands in
              // this editor.
              for (int i = 0; i < 11; ++i)
                  e.keyPressed (juce::KeyPress (juce::KeyPress::tabKey));
          }, true },
        { "a band's menu, its choice missed", [&] (auto& e) { press (e, EditorWidget::page (e, 0), right); }, false },
        { "a click on a band, then on a tab", [&] (auto& e) {
              press (e, EditorWidget::page (e, 0), kLeft);
              press (e, EditorWidget::tabs (e).getTabButton (0), kLeft);
          }, false },
        { "a click on a band, then the value field", [&] (auto& e) {
              press (e, EditorWidget::page (e, 0), kLeft);
              e.showValueEntry (0);
          }, false },
        { "a click on a band, then another window", [&] (auto& e) {
              press (e, EditorWidget::page (e, 0), kLeft);
              e.focusLost (juce::Component::focusChangedDirectly);
          }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.monitoring.clearSoloAndMute();
        auto editor = openEditor();
        // Right-clicks open a menu through `showMenu`. Silencing it keeps the "menu missed" case
        // from opening a real popup.
        editor->showMenu = [] (juce::PopupMenu) {};
        c.before (*editor);
        const int band = EditorWidget::page (*editor, 0).getKeyboardBand();
        // When the keys are handled, 's' then 'm' leave the band both soloed and muted. When they
        // are not, neither flag may change.
        for (const char key : { 's', 'm' })
            EXPECT_EQ (editor->keyPressed (juce::KeyPress ((int) key, {}, (juce::juce_wchar) key)), c.solos) << key;
        EXPECT_EQ (processor.monitoring.isSoloed (band), c.solos);
        EXPECT_EQ (processor.monitoring.isMuted (band), c.solos);
    }
}

TEST_F (MonitorEditorFixture, ShowsMarksBannerAndCorrelationFromTheAudio)
{
    auto editor = openEditor();
    // Band indices are 2 and 6, so the banner names them as 3 and 7.
    processor.monitoring.setSoloed (2, true);
    processor.monitoring.setMuted (6, true);
    play (-1.0f);   // right = -left: every band and the output at -1
    // Called directly, the timer callback pulls the meter values and monitoring state into the
    // widgets without a running message loop.
    editor->timerCallback();

    auto& overlay = EditorWidget::bandMonitor (*editor);
    EXPECT_EQ (overlay.getSoloMask(), 1u << 2);
    EXPECT_EQ (overlay.getMuteMask(), 1u << 6);
    for (int b = 0; b < 16; ++b)
        EXPECT_LT (overlay.getCorrelation (b), -0.99f) << b;
    auto& panel = EditorWidget::monitorPanel (*editor);
    EXPECT_TRUE (panel.getBanner().isVisible());
    EXPECT_EQ (panel.getBanner().getText(), juce::String::fromUTF8 ("SOLO 3 \xc2\xb7 MUTE 7"));
    EXPECT_LT (panel.getCorrelationMeter().getValue(), -0.99f);

    // What the window shows: the solo mark in its column, the alarm colour in the gauges.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    // Overlay coordinates are relative to its parent. Adding both positions converts them to the
    // editor coordinates of the snapshot.
    const auto origin = overlay.getPosition() + EditorWidget::tabs (*editor).getPosition();
    const auto mark = overlay.markBounds (2, true).getCentre().toInt() + origin;
    // The pixel is sampled 4 pixels left of the mark's centre, where the test expects the mark's
    // red fill.
    EXPECT_GT (image.getPixelAt (mark.x - 4, mark.y).getRed(), 200) << "solo mark";
    const auto gauge = overlay.gaugeBounds (9);
    // Samples half a pixel inside the gauge's left edge. With every band at -1 correlation, the
    // test expects the alarm colour there: red above 180, green below 110.
    const auto needle = juce::Point<float> (gauge.getX() + 0.5f, gauge.getCentreY()).toInt() + origin;
    const auto pixel = image.getPixelAt (needle.x, needle.y);
    EXPECT_GT (pixel.getRed(), 180) << "alarm-coloured gauge";
    EXPECT_LT (pixel.getGreen(), 110);

    // Uncorrelated input: the gauges leave the alarm colour; clearing removes the banner.
    processor.monitoring.clearSoloAndMute();
    play (0.0f);
    editor->timerCallback();
    EXPECT_FALSE (panel.getBanner().isVisible());
    EXPECT_NEAR (panel.getCorrelationMeter().getValue(), 0.0f, 0.2f);
    // Band 12 is one sample band. Above -0.5 means it has left the anti-phase region.
    EXPECT_GT (overlay.getCorrelation (12), -0.5f);
}

TEST_F (MonitorEditorFixture, MonoSwitchFollowsAndSetsTheMonitoringOnly)
{
    auto editor = openEditor();
    const auto before = state();
    auto& mono = EditorWidget::monitorPanel (*editor).getMonoButton();
    // The synchronous notification runs the button's listener immediately, so `monitoring` is
    // updated before the next line checks it.
    mono.setToggleState (true, juce::sendNotificationSync);   // what a click does, without the message loop
    EXPECT_TRUE (processor.monitoring.isMonoOn());
    EXPECT_EQ (state(), before);

    editor->timerCallback();
    EXPECT_TRUE (EditorWidget::monitorPanel (*editor).getBanner().isVisible());   // mono alone shows the banner too
    EXPECT_EQ (EditorWidget::monitorPanel (*editor).getBanner().getText(), "MONO");

    // The switch reads the monitoring state on each timer tick rather than keeping its own copy. A
    // change made elsewhere shows after the next `timerCallback`.
    processor.monitoring.setMono (false);   // set elsewhere (another editor, a test): the switch follows
    editor->timerCallback();
    EXPECT_FALSE (mono.getToggleState());
    EXPECT_FALSE (EditorWidget::monitorPanel (*editor).getBanner().isVisible());

    // A click on the banner clears every monitoring switch.
    processor.monitoring.setSoloed (1, true);
    processor.monitoring.setMono (true);
    editor->timerCallback();
    auto& banner = EditorWidget::monitorPanel (*editor).getBanner();
    // The banner acts on mouse-up. One click clears solos, mutes and mono together.
    banner.mouseUp (mouseAt (banner, 20, 8));
    EXPECT_FALSE (processor.monitoring.anySoloOrMute());
    EXPECT_FALSE (processor.monitoring.isMonoOn());
}

TEST_F (MonitorEditorFixture, NewElementsFitTheRowAboveTheBandsAndHaveTitles)
{
    auto editor = openEditor();
    auto& panel = EditorWidget::monitorPanel (*editor);
    const auto row = panel.getBounds();
    EXPECT_TRUE (editor->getLocalBounds().contains (row));
    // The row must sit between the top bar (ending at y 37) and the bands (starting at y 58), and
    // begin past x 161 so it clears the page name.
    EXPECT_GE (row.getY(), 37);                                            // below the top bar
    EXPECT_LE (row.getBottom(), 58);                                       // above the bands
    EXPECT_FALSE (row.intersects (EditorWidget::version (*editor).getBounds()));
    EXPECT_GE (row.getX(), 41 + 120);                                      // clear of the page's name
    for (auto* c : { (juce::Component*) &panel.getBanner(), (juce::Component*) &panel.getMonoButton(),
                     (juce::Component*) &panel.getCorrelationMeter() })
    {
        EXPECT_TRUE (panel.getLocalBounds().contains (c->getBounds())) << c->getTitle();
        EXPECT_FALSE (c->getTitle().isEmpty());
        // Every monitoring control must be a tooltip client with non-empty text. A failed cast
        // stops the loop for that control.
        auto* tip = dynamic_cast<juce::TooltipClient*> (c);
        ASSERT_NE (tip, nullptr) << c->getTitle();
        EXPECT_FALSE (tip->getTooltip().isEmpty()) << c->getTitle();
    }
    EXPECT_FALSE (panel.getBanner().getBounds().intersects (panel.getMonoButton().getBounds()));
    EXPECT_FALSE (panel.getMonoButton().getBounds().intersects (panel.getCorrelationMeter().getBounds()));
    // The band overlay must exactly cover the first band page, so its marks and gauges line up
    // with the band columns.
    EXPECT_EQ (EditorWidget::bandMonitor (*editor).getBounds(), EditorWidget::page (*editor, 0).getBounds());
}

TEST (MonitorPanelText, NamesTheSoloedAndMutedBands)
{
    struct Case { std::uint32_t solo, mute; bool mono; const char* text; };
    // Band numbers start at 1 and are listed in ascending order whatever order the bits were set
    // in. The solo, mute and MONO sections are joined by the separator, mono comes last, and
    // nothing active gives an empty string.
    const Case cases[] = {
        { 0, 0, false, "" },
        { 1u, 0, false, "SOLO 1" },
        { 1u << 15 | 1u << 2, 0, false, "SOLO 3, 16" },
        { 0, 1u << 4, false, "MUTE 5" },
        { 1u << 1, 1u << 8 | 1u << 9, false, "SOLO 2 \xc2\xb7 MUTE 9, 10" },
        { 0, 0, true, "MONO" },
        { 0, 1u << 15, true, "MUTE 16 \xc2\xb7 MONO" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MonitorPanel::describe (c.solo, c.mute, c.mono), juce::String::fromUTF8 (c.text));
}
