// Opens the plug-in's editor the way a host does: the VST3 bundle loaded through JUCE's VST3
// hosting, the editor in a desktop window, audio running on a thread of its own. Needs an X
// display.
//
//   brume2-window-test BUNDLE SCREENSHOT.png [SECONDS] [--undo-check]
//
// Exit status 0 when the bundle loaded, the window showed the editor at 700 x 280, audio ran
// and the plug-in unloaded; the screenshot is taken of the X root window with ImageMagick's
// `import`. With --undo-check, xdotool then works the window as a user does: drags a band,
// clicks the next-preset arrow ">", presses Ctrl+Z, and the parameters are dumped after each
// step; the edited values must be back after the undo. Then Tab, a click and Shift+Tab: the focus
// ring shows, hides and shows again (read from screenshots).

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/ThreadWakeUps.h"

#include <cmath>
#include <vector>
#include <iostream>

namespace juce
{
// JUCE's own event loop step (juce_linux_Messaging.cpp): dispatches the next event, sleeping in
// poll() until there is one.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Plays a test programme into the plug-in at roughly real time: a 90 Hz tone with noise on the
// left, 1500 Hz with noise on the right. Both tones repeat exactly in one second, so that second is
// worked out once and played in a loop (the noise repeating with it): the thread's CPU time is then
// the plug-in's, not the test programme's.
class AudioThread : public juce::Thread
{
public:
    AudioThread (juce::AudioPluginInstance& p, int size) : juce::Thread ("audio"), plugin (p), blockSize (size)
    {
        juce::Random random (7);
        for (int i = 0; i < kLoopLength; ++i)
        {
            const double t = (double) i / 48000.0;
            const float low = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 90.0 * t);
            const float mid = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1500.0 * t);
            programme.setSample (0, i, 0.4f * low + 0.1f * (random.nextFloat() - 0.5f));
            programme.setSample (1, i, 0.3f * mid + 0.1f * (random.nextFloat() - 0.5f));
        }
    }

    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        while (! threadShouldExit())
        {
            for (int done = 0; done < blockSize;)
            {
                const int n = juce::jmin (blockSize - done, kLoopLength - position);
                for (int channel = 0; channel < 2; ++channel)
                    buffer.copyFrom (channel, done, programme, channel, position, n);
                done += n;
                position = (position + n) % kLoopLength;
            }
            plugin.processBlock (buffer, midi);
            ++blocks;
            wait (10);
        }
    }

    std::atomic<int> blocks { 0 };

private:
    static constexpr int kLoopLength = 48000;   // one second: 90 and 1500 whole cycles
    juce::AudioPluginInstance& plugin;
    const int blockSize;
    juce::AudioBuffer<float> programme { 2, kLoopLength };
};

class HostWindow : public juce::DocumentWindow
{
public:
    // As a host's frame around a plug-in: the keyboard goes to the editor inside, not the frame
    // (a window that wants the keyboard takes it back whenever the X server reports focus).
    HostWindow() : juce::DocumentWindow ("Brume 2", juce::Colours::black, 0, true) { setWantsKeyboardFocus (false); }
};

// Runs the message loop for that long, sleeping in the event loop between events as a host
// does. (JUCE's runDispatchLoopUntil polls instead, waking every millisecond: a thousand
// wake-ups a second that would be counted as the window's cost.)
void runFor (int milliseconds)
{
    // Wakes the loop at least every 100 ms, so that it ends on time whatever else happens.
    struct Tick : juce::Timer { void timerCallback() override {} } tick;
    tick.startTimer (100);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

int fail (const juce::String& message)
{
    std::cerr << "brume2-window-test: " << message << "\n";
    return 1;
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void dump (const char* when, const std::vector<float>& values)
{
    std::cout << when << ":";
    for (float v : values)
        std::cout << ' ' << v;
    std::cout << "\n";
}

// Runs xdotool with these arguments while the window keeps running.
bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess child;
    if (! child.start (command))
        return false;
    for (int i = 0; i < 100 && child.isRunning(); ++i)
        runFor (20);
    runFor (150);   // the events reach the editor
    return child.getExitCode() == 0;
}

// Drag a Haas band up, press ">", press Ctrl+Z: the edited values are back, not the next preset's.
int undoCheck (juce::AudioPluginInstance& plugin, juce::AudioProcessorEditor& editor, juce::ComponentPeer& peer)
{
    const auto at = [&editor] (int x, int y)
    {
        const auto p = editor.localPointToGlobal (juce::Point<int> (x, y));
        return juce::StringArray { "mousemove", "--sync", juce::String (p.x), juce::String (p.y) };
    };
    const auto window = juce::String ((juce::int64) (juce::pointer_sized_int) peer.getNativeHandle());

    const auto start = parameterValues (plugin);
    dump ("start", start);
    // Band 3 of the Haas page (the band area starts at x 41, bands are 643 / 16 wide), upwards.
    if (! xdotool (at (41 + 2 * 40 + 20, 200)) || ! xdotool ({ "mousedown", "1" }) || ! xdotool (at (41 + 2 * 40 + 20, 170))
        || ! xdotool (at (41 + 2 * 40 + 20, 120)) || ! xdotool ({ "mouseup", "1" }))
        return fail ("xdotool could not drag");
    const auto edited = parameterValues (plugin);
    dump ("edited", edited);
    if (edited == start)
        return fail ("the drag changed nothing");

    // The preset bar's ">" arrow (the bar at 318, 8, 198 x 22; the arrow its last 22 pixels).
    if (! xdotool (at (318 + 187, 19)) || ! xdotool ({ "click", "1" }))
        return fail ("xdotool could not click");
    const auto next = parameterValues (plugin);
    dump ("next preset", next);
    if (next == edited)
        return fail ("\">\" loaded no preset");

    // The plug-in's editor sits in an X window of its own inside the host's (XEmbed): the keys go
    // to the window under the mouse, as they would after the user's click there.
    juce::ChildProcess where;
    juce::String target = window;
    if (where.start (juce::StringArray { "xdotool", "getmouselocation", "--shell" }))
    {
        const auto output = where.readAllProcessOutput();
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("WINDOW="))
                target = line.fromFirstOccurrenceOf ("=", false, false).trim();
    }
    std::cout << "keys to window " << target << "\n";
    // A click on the window's own background (under the band captions) gives the editor the keyboard.
    if (! xdotool ({ "windowfocus", "--sync", target }) || ! xdotool (at (350, 274)) || ! xdotool ({ "click", "1" })
        || ! xdotool ({ "key", "ctrl+z" }))
        return fail ("xdotool could not press Ctrl+Z");
    const auto undone = parameterValues (plugin);
    dump ("after ctrl+z", undone);
    if (undone != edited)
        return fail ("Ctrl+Z did not bring the edited values back");
    std::cout << "undo check: Ctrl+Z after \">\" brought the edited values back\n";
    return 0;
}

// The white pixels on the top edge of the focus ring around a control at these editor
// coordinates (the ring lies one pixel outside the control), in a screenshot of the screen.
int ringPixels (juce::AudioProcessorEditor& editor, juce::Rectangle<int> control, const juce::File& scratch)
{
    juce::ChildProcess grab;
    scratch.deleteFile();
    if (! grab.start (juce::StringArray { "import", "-window", "root", scratch.getFullPathName() }))
        return -1;
    for (int i = 0; i < 200 && grab.isRunning(); ++i)
        runFor (50);
    const auto shot = juce::ImageFileFormat::loadFrom (scratch);
    if (! shot.isValid())
        return -1;
    const auto ring = control.expanded (1);
    const auto left = editor.localPointToGlobal (ring.getTopLeft());
    int white = 0;
    for (int x = 0; x < ring.getWidth(); ++x)
        if (shot.getPixelAt (left.x + x, left.y).getBrightness() > 0.95f)
            ++white;
    return white;
}

// The focus ring shows while the keyboard navigates. Follows the undo check, which left the
// keyboard with the editor after pressing ">" (the stop before the bypass switch) and clicking the
// window's background: Tab puts the ring on the bypass switch, a click on the background hides
// it, two Shift+Tabs bring it back on the preset bar.
int focusRingCheck (juce::AudioProcessorEditor& editor, const juce::File& scratch)
{
    const juce::Rectangle<int> bypass (669, 6, 24, 24), presetBar (318, 8, 198, 22);   // the editor's layout at 100 %
    const auto background = editor.localPointToGlobal (juce::Point<int> (350, 274));
    const juce::StringArray toBackground { "mousemove", "--sync", juce::String (background.x), juce::String (background.y) };

    const int bypassBefore = ringPixels (editor, bypass, scratch);
    const int barBefore = ringPixels (editor, presetBar, scratch);
    if (! xdotool ({ "key", "Tab" }))
        return fail ("xdotool could not press Tab");
    const int bypassRing = ringPixels (editor, bypass, scratch);
    if (! xdotool (toBackground) || ! xdotool ({ "click", "1" }))
        return fail ("xdotool could not click");
    const int bypassAfterClick = ringPixels (editor, bypass, scratch);
    if (! xdotool ({ "key", "shift+Tab", "shift+Tab" }))
        return fail ("xdotool could not press Shift+Tab");
    const int barRing = ringPixels (editor, presetBar, scratch);
    std::cout << "focus ring: white pixels on the bypass ring's edge " << bypassBefore << " before Tab, " << bypassRing
              << " after, " << bypassAfterClick << " after a click; on the preset bar's " << barBefore << ", "
              << barRing << " after two Shift+Tabs\n";
    if (bypassBefore < 0 || barBefore < 0)
        return fail ("the screenshot failed");
    if (bypassRing <= bypass.getWidth() / 2 || bypassBefore > bypass.getWidth() / 2)
        return fail ("Tab showed no focus ring on the bypass switch");
    if (bypassAfterClick != bypassBefore)
        return fail ("a click left the focus ring showing");
    if (barRing <= presetBar.getWidth() / 2 || barBefore > presetBar.getWidth() / 2)
        return fail ("Shift+Tab showed no focus ring on the preset bar");
    std::cout << "focus ring check: shown after Tab, hidden by a click, shown again after Shift+Tab\n";
    return 0;
}

// JUCE's timer thread (one JUCE in the process: no plug-in is loaded yet).
bool isJuceTimerThread (const juce::File& task)
{
    return task.getChildFile ("comm").loadFileAsString().trim() == "JUCE Timer";
}

// A window with nothing to paint stops its frame timer (JUCE as shipped runs it at the display's
// rate for as long as the window exists), and a repaint asked for after that still reaches it.
int idleWindowCheck()
{
    struct Canvas : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (colour);
        }
        int paints = 0;
        juce::Colour colour { juce::Colours::black };
    } canvas;
    canvas.setSize (200, 100);
    HostWindow window;
    window.setContentNonOwned (&canvas, true);
    window.setVisible (true);

    // Painted, then idle for longer than the 3 s after which a window lets its paint buffer go.
    runFor (4000);
    const int paintsBefore = canvas.paints;
    const long wakeUpsBefore = threadWakeUps (isJuceTimerThread);
    runFor (1000);
    const long idleWakeUps = threadWakeUps (isJuceTimerThread) - wakeUpsBefore;

    canvas.colour = juce::Colours::white;
    canvas.repaint();
    runFor (500);
    std::cout << "idle window: " << paintsBefore << " paints, then " << idleWakeUps
              << " wake-ups of the timer thread in 1 s idle, " << canvas.paints - paintsBefore
              << " paints after a repaint request\n";
    if (paintsBefore == 0)
        return fail ("the idle window check's window never painted");
    if (wakeUpsBefore == 0)
        return fail ("JUCE's timer thread was not found");
    // The message loop's own 100 ms tick wakes the thread some 10-30 times a second; a frame
    // timer still running would add at least two wake-ups per frame, 100 frames a second here.
    if (idleWakeUps > 150)
        return fail ("an idle window's frame timer still runs");
    if (canvas.paints == paintsBefore)
        return fail ("a repaint asked of an idle window never came");
    std::cout << "idle window check: the frame timer stops, a repaint starts it again\n";
    return 0;
}

// The plug-in loaded with its window closed: the host's window holds an empty frame of the
// editor's size instead of the editor, while the same audio plays through the plug-in.
int runWithoutEditor (juce::AudioPluginInstance& plugin, double seconds)
{
    juce::Component frame;
    frame.setSize (700, 280);
    frame.setOpaque (true);
    HostWindow window;
    window.setContentNonOwned (&frame, true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);

    AudioThread audio (plugin, 512);
    audio.startThread();
    runFor ((int) (seconds * 1000.0));
    std::cout << "no editor, " << audio.blocks.load() << " blocks processed\n";
    audio.stopThread (2000);
    window.clearContentComponent();
    runFor (200);
    return audio.blocks.load() > 0 ? 0 : fail ("no audio was processed");
}

int runTest (const juce::File& bundle, const juce::File& screenshot, double seconds, bool checkUndo, bool withEditor)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        return fail ("no plug-in found in " + bundle.getFullPathName());

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (plugin == nullptr)
        return fail ("cannot load the plug-in: " + error);

    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    int status = 0;
    if (! withEditor)
    {
        status = runWithoutEditor (*plugin, seconds);
    }
    else
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return fail ("the plug-in made no editor");

        HostWindow window;
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
        window.toFront (false);

        AudioThread audio (*plugin, 512);
        audio.startThread();
        runFor ((int) (seconds * 1000.0));

        std::cout << "editor " << editor->getWidth() << " x " << editor->getHeight() << ", "
                  << audio.blocks.load() << " blocks processed, window on screen: " << (window.isOnDesktop() ? "yes" : "no") << "\n";
        if (editor->getWidth() != 700 || editor->getHeight() != 280)
            status = fail ("unexpected editor size");
        if (audio.blocks.load() == 0)
            status = fail ("no audio was processed");
        if (! window.isOnDesktop() || window.getPeer() == nullptr)
            status = fail ("the window did not reach the desktop");

        // The X server holds what the window shows; grab it while the editor keeps running.
        screenshot.getParentDirectory().createDirectory();
        screenshot.deleteFile();
        juce::ChildProcess grab;
        if (grab.start (juce::StringArray { "import", "-window", "root", screenshot.getFullPathName() }))
        {
            for (int i = 0; i < 200 && grab.isRunning(); ++i)
                runFor (50);
            if (! grab.waitForProcessToFinish (1000) || grab.getExitCode() != 0 || ! screenshot.existsAsFile())
                status = fail ("the screenshot failed");
        }
        else
        {
            status = fail ("cannot run ImageMagick's import");
        }

        if (status == 0 && checkUndo)
            status = undoCheck (*plugin, *editor, *window.getPeer());
        if (status == 0 && checkUndo)
            status = focusRingCheck (*editor, screenshot.getSiblingFile ("focus-ring-check.png"));

        audio.stopThread (2000);
        window.clearContentComponent();
        editor.reset();
        runFor (200);
    }

    plugin->releaseResources();
    plugin.reset();
    runFor (200);
    return status;
}
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: brume2-window-test BUNDLE SCREENSHOT.png [SECONDS] [--undo-check | --without-editor]\n"
                     "  --undo-check: also the idle window, undo and focus ring checks\n";
        return 2;
    }
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const juce::String option (argc > 4 ? argv[4] : "");
        if (option == "--undo-check")
            status = idleWindowCheck();
        if (status == 0)
            status = runTest (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]),
                          argc > 3 ? juce::String (argv[3]).getDoubleValue() : 1.0, option == "--undo-check",
                          option != "--without-editor");
    }
    if (status == 0)
        std::cout << "brume2-window-test: passed\n";
    return status;
}
