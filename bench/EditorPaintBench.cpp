// The open window's drawing, without a display: the editor at 100 %, audio with a tone and noise
// in each channel (as the window test host plays it) feeding the meters, one editor tick per
// 16 ms of audio, then what the ticks asked to repaint painted the way JUCE's Linux window does
// it: the regions cleared in an ARGB picture, then the editor and its children drawn once with
// those regions as the clip. The time per tick counts the tick and the painting, not the audio.

#include "BenchFolders.h"
#include "BenchSignals.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace
{
// Sits in the editor's image-cache slot, which every repaint request of the editor or a child
// passes through on its way to the window, and collects them as the window would.
struct RepaintCollector : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (bounds);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area.getIntersection (bounds));
        return false;
    }
    void releaseResources() override {}

    juce::Rectangle<int> bounds;
    juce::RectangleList<int> dirty;
};

// As JUCE's Linux window paints: the regions cleared, then everything drawn once, clipped to them.
void paintRegions (Brume2AudioProcessorEditor& editor, juce::Image& window, const juce::RectangleList<int>& regions)
{
    for (const auto& r : regions)
        window.clear (r);
    juce::LowLevelGraphicsSoftwareRenderer context (window, {}, regions);
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
}

// One tick of the editor's timer and the painting it asked for (a function of its own, so that
// an instruction count can be limited to it: valgrind --toggle-collect='*editorTickAndPaint*').
[[gnu::noinline]] void editorTickAndPaint (Brume2AudioProcessorEditor& editor, RepaintCollector*& collector,
                                           juce::Image& window, double& pixels, double& rectangles)
{
    editor.timerCallback();
    if (collector->dirty.isEmpty())
        return;
    for (const auto& r : collector->dirty)
        pixels += (double) r.getWidth() * (double) r.getHeight();
    rectangles += (double) collector->dirty.getNumRectangles();
    const auto regions = collector->dirty;
    collector->dirty.clear();
    editor.setCachedComponentImage (nullptr);   // paint the editor itself, not the collector
    paintRegions (editor, window, regions);
    collector = new RepaintCollector();
    collector->bounds = editor.getLocalBounds();
    editor.setCachedComponentImage (collector);
    collector->dirty.clear();   // installing it asked for the whole window
}

void editorPaint (benchmark::State& state)
{
    bench::TemporaryRoots temporary;
    Brume2AudioProcessor processor (temporary.roots);
    constexpr int kBlock = 256;
    processor.prepareToPlay (bench::kRate, kBlock);
    std::unique_ptr<Brume2AudioProcessorEditor> editor (static_cast<Brume2AudioProcessorEditor*> (processor.createEditor()));
    editor->setVisible (true);

    juce::Image window (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    paintRegions (*editor, window, juce::RectangleList<int> (editor->getLocalBounds()));   // the first, whole picture

    auto* collector = new RepaintCollector();
    collector->bounds = editor->getLocalBounds();
    editor->setCachedComponentImage (collector);   // owned by the editor

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (7);
    long position = 0;
    constexpr double kTwoPi = 6.283185307179586;
    // 16 ms of audio (three blocks of 256 frames at 48 kHz) between two ticks.
    const auto play = [&]
    {
        for (int block = 0; block < 3; ++block)
        {
            for (int i = 0; i < kBlock; ++i, ++position)
            {
                const double t = (double) position / bench::kRate;
                buffer.setSample (0, i, 0.4f * (float) std::sin (kTwoPi * 90.0 * t) + 0.1f * (random.nextFloat() - 0.5f));
                buffer.setSample (1, i, 0.3f * (float) std::sin (kTwoPi * 1500.0 * t) + 0.1f * (random.nextFloat() - 0.5f));
            }
            processor.processBlock (buffer, midi);
        }
    };
    for (int settle = 0; settle < 100; ++settle)
    {
        play();
        editor->timerCallback();
    }
    collector->dirty.clear();

    double pixels = 0.0, rectangles = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        play();
        state.ResumeTiming();
        editorTickAndPaint (*editor, collector, window, pixels, rectangles);
    }
    state.counters["pixels_per_tick"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
    state.counters["rectangles_per_tick"] = benchmark::Counter (rectangles, benchmark::Counter::kAvgIterations);
    editor->setCachedComponentImage (nullptr);
    editor.reset();
}
} // namespace

// One iteration is one 16 ms tick of the editor's timer.
BENCHMARK (editorPaint)->Name ("editorTick/noise")->Unit (benchmark::kMicrosecond)->Iterations (600);
