// brume2-render's batches on several worker threads (-j N): the same files as one at a time,
// failures and interruptions handled as in a sequential batch, whole lines of output.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "RenderCliSupport.h"

#include <random>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace RenderCliSupport;

// The same seed always gives the same samples, so the inputs and the reference renders match from
// run to run; values lie within ±0.3.
juce::AudioBuffer<float> noise (int channels, int numSamples, unsigned int seed)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-0.3f, 0.3f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, uniform (generator));
    return buffer;
}

// Uses the fixture's temporary folder, its demo file and path(), which names a file in that
// folder.
class RenderBatch : public RenderFolderFixture
{
protected:
    // Inputs that differ in every way a render depends on: channels, rate, length, content.
    juce::StringArray makeMixedInputs()
    {
        // writeWav writes 48 kHz, 24-bit integers unless told otherwise; float.wav is 32-bit float
        // and short.wav is only 300 frames long.
        writeWav (folder.getChildFile ("stereo48.wav"), noise (2, 48000, 1));
        writeWav (folder.getChildFile ("mono44.wav"), noise (1, 30000, 2), 44100.0);
        writeWav (folder.getChildFile ("stereo96.wav"), noise (2, 70000, 3), 96000.0);
        writeWav (folder.getChildFile ("short.wav"), noise (2, 300, 4));
        writeWav (folder.getChildFile ("float.wav"), noise (2, 20000, 5), 48000.0, 32);
        // Six inputs with the demo among them, so one batch holds files of one and two channels at
        // three rates.
        return { path ("stereo48.wav"), path ("mono44.wav"), demo.getFullPathName(), path ("stereo96.wav"),
                 path ("short.wav"), path ("float.wav") };
    }

    // Keyframes in seconds (Haas on band 3) mixed with keyframes in samples (Width on band 1), so
    // each file's rate decides where the seconds fall.
    juce::File writeAutomation()
    {
        const auto file = folder.getChildFile ("moves.json");
        file.replaceWithText (R"({ "keyframes": [
            { "parameter": "Haas Band 3", "time": 0, "value": "0ms" },
            { "parameter": "Haas Band 3", "time": 0.5, "value": "12ms" },
            { "parameter": "Width Band 1", "sample": 0, "value": "100%" },
            { "parameter": "Width Band 1", "sample": 20000, "value": "0%" } ] })");
        return file;
    }

    // Every file and folder under dir, at any depth, sorted, so two listings compare item by item
    // and any leftover temporary file adds to the count.
    juce::Array<juce::File> filesIn (const juce::File& dir) const
    {
        auto files = dir.findChildFiles (juce::File::findFilesAndDirectories, true);
        files.sort();
        return files;
    }
};
} // namespace

// Each case renders the mixed inputs with 1, 2 and 3 workers, each into its own folder. Every
// output must match the one-worker output byte for byte, and one input rendered alone must match
// as well.
TEST_F (RenderBatch, OutputsAreTheSameWhateverTheNumberOfWorkers)
{
    const auto inputs = makeMixedInputs();
    const auto automation = writeAutomation();

    struct Case { const char* what; juce::StringArray options; };
    const Case cases[] = {
        { "defaults", {} },
        { "16-bit with dither, automation, a setting", { "--bits", "16", "--automation", automation.getFullPathName(),
                                                         "--set", "Pan Band 2=30L" } },
        { "float, small blocks", { "--float", "--block", "100" } },
        { "the LV2, automation", { "--plugin", BRUME2_TEST_LV2_BUNDLE, "--automation", automation.getFullPathName() } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Array<juce::File> outputs;
        for (const char* jobs : { "1", "2", "3" })
        {
            // The folder name carries the case and the worker count, so no run writes over
            // another's output.
            const auto out = folder.getChildFile (juce::String ("out-") + c.what + "-" + jobs);
            juce::StringArray arguments { "-j", jobs, "--no-progress", "-o", out.getFullPathName() };
            arguments.addArray (c.options);
            arguments.addArray (inputs);
            const auto result = runRender (arguments);
            ASSERT_EQ (result.exitCode, 0) << result.output;
            // One file per input, with no temporary file or anything else left in the output
            // folder.
            EXPECT_EQ (filesIn (out).size(), inputs.size());
            outputs.add (out);
        }
        // outputs[0] holds the one-worker run; the two- and three-worker runs are compared with it
        // file by file.
        for (const auto& input : inputs)
        {
            const auto name = juce::File (input).getFileName();
            const auto one = outputs[0].getChildFile (name);
            ASSERT_TRUE (one.existsAsFile()) << name;
            for (int i = 1; i < outputs.size(); ++i)
                EXPECT_TRUE (outputs[i].getChildFile (name).hasIdenticalContentTo (one)) << name << " in " << outputs[i].getFileName();
        }

        // And the same as each file rendered on its own.
        const auto alone = folder.getChildFile ("alone.wav");
        // Without -o the tool takes one INPUT and one OUTPUT. inputs[1] is mono44.wav, so a mono
        // file at 44.1 kHz rendered alone must equal its batch output.
        juce::StringArray arguments { "--no-progress" };
        arguments.addArray (c.options);
        arguments.addArray ({ inputs[1], alone.getFullPathName() });
        ASSERT_EQ (runRender (arguments).exitCode, 0);
        EXPECT_TRUE (alone.hasIdenticalContentTo (outputs[0].getChildFile (juce::File (inputs[1]).getFileName())));
    }
}

// With --json and three workers, each file's summary must come out as one whole JSON line, never
// mixed with another file's.
TEST_F (RenderBatch, JsonSummariesAreWholeLinesOnePerFile)
{
    const auto inputs = makeMixedInputs();
    const auto out = folder.getChildFile ("out");
    juce::StringArray arguments { "-j", "3", "--json", "-o", out.getFullPathName() };
    arguments.addArray (inputs);
    const auto result = runRender (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // trimEnd drops the last line ending, so no empty line counts as an extra summary.
    const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
    ASSERT_EQ (lines.size(), inputs.size()) << result.output;
    juce::StringArray described;
    for (const auto& line : lines)
    {
        const auto summary = juce::JSON::parse (line);
        ASSERT_TRUE (summary.isObject()) << line;
        // Every summary lists all 65 parameters under "settings".
        EXPECT_EQ (summary["settings"].getDynamicObject()->getProperties().size(), 65) << line;
        described.add (summary["input"].toString());
    }
    // Workers finish in any order, so both lists are sorted before they are compared.
    described.sort (false);
    auto expected = inputs;
    expected.sort (false);
    EXPECT_EQ (described, expected);
}

// Two failures (a file that is not audio and a file that does not exist) among four good files. A
// one-worker run writes the reference outputs; the two-worker run must fail the same way and write
// the same good files.
TEST_F (RenderBatch, FailuresAmongGoodFilesAreListedAndTheGoodOnesWritten)
{
    const auto inputs = makeMixedInputs();
    folder.getChildFile ("broken.wav").replaceWithText ("not audio");
    juce::StringArray batch { inputs[0], path ("broken.wav"), inputs[1], path ("missing.wav"), inputs[2], inputs[3] };

    const auto reference = folder.getChildFile ("reference");
    juce::StringArray sequential { "-j", "1", "-o", reference.getFullPathName() };
    sequential.addArray (batch);
    // Exit code 1: the batch ran, but some of its files failed.
    ASSERT_EQ (runRender (sequential).exitCode, 1);

    const auto out = folder.getChildFile ("out");
    juce::StringArray arguments { "-j", "2", "-o", out.getFullPathName() };
    arguments.addArray (batch);
    const auto result = runRender (arguments);
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("2 of 6 files failed")) << result.output;
    // Each failure is listed on its own line, indented by two spaces and led by its path.
    EXPECT_TRUE (result.output.contains ("  " + path ("broken.wav") + ": cannot read")) << result.output;
    EXPECT_TRUE (result.output.contains ("  " + path ("missing.wav") + ": no input file")) << result.output;

    // The good files whole (as the sequential batch wrote them), nothing else: no temporary file.
    const auto files = filesIn (out);
    // The outputs of the four good inputs and nothing more.
    ASSERT_EQ (files.size(), 4);
    for (const auto& file : files)
        EXPECT_TRUE (file.hasIdenticalContentTo (reference.getChildFile (file.getFileName()))) << file.getFileName();
}

// Four 30-second inputs are rendered by two workers with blocks of 2 frames and terminated with
// SIGTERM while both workers write. No output may remain, and the log must account for every
// input.
TEST_F (RenderBatch, TerminatedBatchLeavesNoFileAndListsWhatWasNotRendered)
{
    // Long renders (tiny blocks), terminated once both workers have their temporary files.
    juce::StringArray inputs;
    for (const char* name : { "one.wav", "two.wav", "three.wav", "four.wav" })
    {
        ASSERT_EQ (runRender ({ "--generate-demo", path (name), "--seconds", "30" }).exitCode, 0);
        inputs.add (path (name));
    }
    const auto out = folder.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    const auto log = folder.getChildFile ("log.txt");

    // The command is built as words for execv, with the tool's path first as argv[0].
    std::vector<std::string> words { BRUME2_RENDER_TOOL, "--plugin", BRUME2_TEST_BUNDLE, "-j", "2", "--block", "2",
                                     "--no-progress", "-o", out.getFullPathName().toStdString() };
    for (const auto& input : inputs)
        words.push_back (input.toStdString());
    // execv takes a null-terminated array of char pointers. These point into words, which is not
    // changed from here on, so they stay valid until the exec.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);
    const std::string logPath = log.getFullPathName().toStdString();

    // fork and exec give the child's pid, which kill and waitpid below need.
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // In the child only: standard output and error both go to the log file before the exec, so
        // the parent can read all of it after the child ends.
        const int fd = open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2 (fd, 1);
        dup2 (fd, 2);
        execv (argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running exit handlers or
        // flushing buffers copied from the parent.
        _exit (127);
    }
    bool started = false;
    int status = 0;
    // Polls every 5 ms until two entries appear in the output folder, one temporary file per
    // worker, or until the child has ended; waitpid with WNOHANG returns 0 while the child runs.
    while (! started && waitpid (child, &status, WNOHANG) == 0)
    {
        started = filesIn (out).size() >= 2;
        if (! started)
            juce::Thread::sleep (5);
    }
    ASSERT_TRUE (started) << "the batch ended before it could be terminated: " << log.loadFileAsString();
    // The child must then exit normally with code 130, rather than die of the signal, and remove
    // its temporary files.
    kill (child, SIGTERM);
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 130);
    EXPECT_EQ (filesIn (out).size(), 0) << filesIn (out)[0].getFullPathName();

    // Every input listed: the two under way as interrupted, the two never started as not rendered.
    const auto output = log.loadFileAsString();
    EXPECT_TRUE (output.contains ("4 of 4 files failed")) << output;
    int interrupted = 0, notStarted = 0;
    // Failure lines start with two spaces. A file under way when the signal came is reported as
    // interrupted and not written; a file never started is reported as not rendered.
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (! line.startsWith ("  "))
            continue;
        interrupted += line.contains ("interrupted; ") && line.contains ("was not written") ? 1 : 0;
        notStarted += line.endsWith ("not rendered (interrupted)") ? 1 : 0;
    }
    EXPECT_EQ (interrupted, 2) << output;
    EXPECT_EQ (notStarted, 2) << output;
}

// Each bad count must be refused as a bad command line: exit code 2, an error naming the option as
// spelt, a pointer to --help instead of the usage, and no output folder.
TEST_F (RenderBatch, BadWorkerCountsAreABadCommandLine)
{
    struct Case { juce::StringArray arguments; };
    const Case cases[] = {
        { { "-j", "0" } }, { { "-j", "-1" } }, { { "--jobs", "two" } }, { { "-j", "1.5" } }, { { "-j", "" } },
        { { "--jobs", "100000" } }, { { "-j" } }, { { "-j0" } }, { { "-jx" } },
    };
    const auto out = folder.getChildFile ("out");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        juce::StringArray arguments { "-o", out.getFullPathName(), demo.getFullPathName() };
        arguments.addArray (c.arguments);
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 2) << result.output;
        // The option is quoted as given: "--jobs" keeps its six characters, and "-j", "-j0" and
        // "-jx" all start with the two characters of "-j".
        EXPECT_TRUE (result.output.contains ("brume2-render: error: " + c.arguments[0].substring (0, c.arguments[0] == "--jobs" ? 6 : 2)))
            << result.output;
        EXPECT_TRUE (result.output.contains ("--help shows the usage")) << result.output;
        EXPECT_FALSE (result.output.contains ("usage:")) << result.output;
        EXPECT_FALSE (out.exists());
    }
    // Every spelling takes a count.
    for (const juce::StringArray& option : { juce::StringArray { "-j", "2" }, { "--jobs", "2" }, { "-j2" } })
    {
        SCOPED_TRACE (option.joinIntoString (" "));
        // The folder is deleted before each spelling, so the demo.wav found there comes from this
        // run.
        out.deleteRecursively();
        auto arguments = option;
        arguments.addArray ({ "-o", out.getFullPathName(), demo.getFullPathName() });
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (out.getChildFile ("demo.wav").existsAsFile());
    }
}

TEST_F (RenderBatch, OneProgressLineForTheBatchOnATerminal)
{
    // script(1) gives the tool a terminal; the batch draws "files done / total" and the files
    // under way on one line, never a bar per file, and each summary line stays whole.
    juce::StringArray inputs;
    for (const char* name : { "one.wav", "two.wav", "three.wav" })
    {
        // Inputs are made by the tool itself and quoted, since they become part of a shell
        // command.
        ASSERT_EQ (runRender ({ "--generate-demo", path (name), "--seconds", "4" }).exitCode, 0);
        inputs.add (path (name).quoted());
    }
    const auto command = juce::String (BRUME2_RENDER_TOOL).quoted() + " --plugin " + juce::String (BRUME2_TEST_BUNDLE).quoted()
                       + " -j 2 --block 4 -o " + path ("out").quoted() + " " + inputs.joinIntoString (" ");
    juce::ChildProcess child;
    // script -qec runs the command in a pseudo-terminal, quietly, and passes on its exit code,
    // with its record of the session sent to /dev/null. stty sets the terminal to 100 columns
    // first.
    ASSERT_TRUE (child.start (juce::StringArray { "script", "-qec", "stty cols 100; " + command, "/dev/null" }));
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    ASSERT_EQ (child.getExitCode(), 0u) << output;

    // The batch's line carries "/3 done | "; "] 100%" ends only a single file's bar, which must
    // not appear.
    EXPECT_TRUE (output.contains ("/3 done | ")) << output;
    EXPECT_FALSE (output.contains ("] 100%")) << output;
    // Redraws start with a carriage return. The text before the erase-to-end-of-line sequence
    // "\033[K" must fit in 100 columns.
    for (const auto& redraw : juce::StringArray::fromTokens (output, "\r", ""))
    {
        if (redraw.contains (" done"))
        {
            EXPECT_LE (redraw.upToFirstOccurrenceOf ("\033[K", false, false).length(), 100) << redraw;
        }
    }
    for (const char* name : { "one.wav", "two.wav", "three.wav" })
    {
        // Each file's summary is found by how it starts. The rest of its line must hold the output
        // levels and no part of a progress redraw.
        const auto summary = juce::String (name) + " -> " + name + ": 48000 Hz";
        const auto at = output.indexOf (summary);
        ASSERT_GE (at, 0) << output;
        const auto line = output.substring (at).upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (line.contains (" | out: ")) << line;
        EXPECT_FALSE (line.contains (" done | ")) << line;
    }
}
