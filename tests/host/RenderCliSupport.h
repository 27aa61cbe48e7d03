#pragma once

// brume2-render run as a user runs it, and the audio files it reads and writes, for the tests
// of the tool (its command line, and the files it writes).

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

namespace RenderCliSupport
{
struct RunResult
{
    int exitCode = -1;
    juce::String output;   // standard output and error together
};

inline RunResult runCommand (const juce::StringArray& command)
{
    juce::ChildProcess child;
    RunResult result;
    if (! child.start (command))
        return result;
    result.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    result.exitCode = (int) child.getExitCode();
    return result;
}

// The tool and the bundle just built: the tool looks for installed bundles only, so these runs
// name it (a later --plugin among the arguments wins).
inline juce::StringArray renderCommand() { return { BRUME2_RENDER_TOOL, "--plugin", BRUME2_TEST_BUNDLE }; }

inline RunResult runRender (const juce::StringArray& arguments)
{
    auto command = renderCommand();
    command.addArray (arguments);
    return runCommand (command);
}

// 24-bit integers unless `bits` says otherwise (32: floats); `metadata` in JUCE's WAV keys.
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate = 48000.0, int bits = 24,
                      const juce::StringPairArray& metadata = {})
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), bits, metadata, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

struct AudioFile
{
    double sampleRate = 0.0;
    juce::String formatName;
    unsigned int bitsPerSample = 0;
    bool usesFloat = false;
    juce::StringPairArray metadata;
    juce::AudioBuffer<float> samples;
};

inline bool readAudio (const juce::File& file, AudioFile& result)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;
    result.sampleRate = reader->sampleRate;
    result.formatName = reader->getFormatName();
    result.bitsPerSample = reader->bitsPerSample;
    result.usesFloat = reader->usesFloatingPointData;
    result.metadata = reader->metadataValues;
    result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true);
}

// A temporary folder with the demo signal (1 s) in it, made by the tool itself.
class RenderFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = scratch.getFile();
        ASSERT_TRUE (folder.isDirectory());
        demo = folder.getChildFile ("demo.wav");
        const auto made = runRender ({ "--generate-demo", demo.getFullPathName(), "--seconds", "1" });
        ASSERT_EQ (made.exitCode, 0) << made.output;
    }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    TemporaryFolder scratch { "brume2-render-test" };
    juce::File folder, demo;
};
} // namespace RenderCliSupport
