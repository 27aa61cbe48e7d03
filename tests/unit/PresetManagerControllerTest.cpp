// The preset manager controller: loading, import and export through an answering file chooser,
// deletion and preset-change messages.

#include "PresetTestFiles.h"
#include "PresetUiTestSupport.h"
#include "support/NotPresets.h"

#include <gtest/gtest.h>

using namespace PresetUi;

namespace
{
// Fixture that builds a small preset library before each test: one factory category "01_Alpha"
// holding "01_A1" and "02_A2", and two user presets, "Mine" and "Second". A processor, a provider
// and a controller are built on that library. Each test replaces the controller's file chooser
// through answer() to decide what the next dialog returns.
class PresetController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number after each name is the value its file gives every parameter. loadPreset (0,
        // 1) later expects 0.2 on every parameter for "A2".
        library.factory ("01_Alpha", "01_A1", 0.1f);
        library.factory ("01_Alpha", "02_A2", 0.2f);
        library.user ("Mine", 0.4f);
        library.user ("Second", 0.6f);
        // The processor's preset store lists the library's folders. Category 0 is "Alpha", and the
        // user category comes last, at index 1.
        processor = std::make_unique<Brume2AudioProcessor> (library.roots.roots());
        provider = std::make_unique<Provider> (*processor);
        // The controller starts with a chooser that gives no answer. Tests swap it for one that
        // answers before calling import or export.
        controller = std::make_unique<PresetManagerController> (*provider, processor->presetStore, PresetBarStyle {},
                                                                 std::make_unique<AnsweringChooser>());
        controller->view.setBounds (165, -2, 370, 284);
    }

    // Destroys the objects in reverse order of creation, so that nothing built from the provider
    // or the processor's store outlives them.
    void TearDown() override
    {
        controller.reset();
        provider.reset();
        processor.reset();
    }

    // Hands the controller a chooser that returns the given file, or a default File, which the
    // tests use as a cancel. The reference lets the test read the chooser's recorded requests, or
    // set `replace`, after ownership has moved to the controller. It stays usable only while the
    // controller keeps that chooser, so each test reads it before its next call to answer().
    AnsweringChooser& answer (const juce::File& file)
    {
        auto chooser = std::make_unique<AnsweringChooser> (file);
        auto& ref = *chooser;
        controller->setFileChooser (std::move (chooser));
        return ref;
    }

    // Gives every parameter its own value, so a load that applies anything changes at least one of
    // them. Parameter i gets 0.0137 × i + 0.01; for i = 64 that is 0.8868, still below 1.
    void setDistinctValues()
    {
        for (int i = 0; i < 65; ++i)
            processor->getParameterByIndex (i).setValueNotifyingHost (0.0137f * (float) i + 0.01f);
    }

    // Gives every one of the parameters the same value v, so that any value that differs
    // afterwards came from a load.
    void setAll (float v)
    {
        for (int i = 0; i < 65; ++i)
            processor->getParameterByIndex (i).setValueNotifyingHost (v);
    }

    PresetStore& store() { return processor->presetStore; }
    PresetManagerView& view() { return controller->view; }
    // The browser counts as open while the view is a child of the provider's host component.
    bool browserOpen() { return view().getParentComponent() == &provider->host; }
    // scratch ("") is the library's folder itself, which lets tests count every file left there.
    juce::File scratch (const juce::String& name) { return library.roots.folder.getFile().getChildFile (name); }

    Library library;
    std::unique_ptr<Brume2AudioProcessor> processor;
    std::unique_ptr<Provider> provider;
    std::unique_ptr<PresetManagerController> controller;
};
} // namespace

// An export writes a 16-byte header and then the body, 276 bytes in all. Importing that file
// afterwards must give back each parameter value bit for bit. The import opens no new list entry:
// the preset stays unlisted under the file's name.
TEST_F (PresetController, ExportThenImportReproducesEveryValueExactly)
{
    setDistinctValues();
    const auto expected = parameterValues (*processor);
    const auto file = scratch ("Wide.Mix.brumepreset");

    auto& exportChooser = answer (file);
    controller->exportPreset();
    EXPECT_EQ (exportChooser.requests, juce::StringArray ({ "export *.brumepreset" }));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 276);
    // The only file in the folder is the exported one. A temporary file left by the write would
    // make this count 2.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);   // no temporary left
    EXPECT_TRUE (store().isValidPresetFile (file));
    // Exporting adds nothing to the lists.
    EXPECT_EQ (store().getCategories().getLast().presets.size(), 2);

    // All parameters are set to zero and the browser is opened first. The import must then both
    // change the values and close the browser.
    setAll (0.0f);
    view().presetBarClicked();
    ASSERT_TRUE (browserOpen());
    auto& importChooser = answer (file);
    controller->importPreset();

    EXPECT_EQ (importChooser.requests, juce::StringArray ({ "import *.brumepreset" }));
    EXPECT_EQ (parameterValues (*processor), expected);
    // An imported preset is not one of the listed presets, so none is current and no list row
    // stays selected. Only the name shows.
    EXPECT_FALSE (store().getCurrent().isValid);
    EXPECT_EQ (store().getCurrent().name, "Wide.Mix");   // the file name without its extension, dots and all
    EXPECT_EQ (view().presetBar.preset.name, "Wide.Mix");
    EXPECT_FALSE (browserOpen());
    for (int i = 0; i < view().presetList.getNumItems(); ++i)
        EXPECT_FALSE (view().presetList.getItem (i)->selected);
}

// Three exports share one folder: one over an existing file, one into a folder that does not
// exist, and one that is cancelled.
TEST_F (PresetController, ExportReplacesAnExistingFileWholeAndAFailedWriteLeavesNothing)
{
    const auto file = scratch ("Old.brumepreset");
    // A 1000-byte file of zeros. After the export it must be exactly 276 bytes, so the old tail
    // cannot survive the write.
    writeBytes (file, juce::MemoryBlock (1000, true));
    answer (file);
    controller->exportPreset();
    EXPECT_EQ (file.getSize(), 276);

    const auto nowhere = scratch ("missing folder/Out.brumepreset");
    answer (nowhere);
    controller->exportPreset();
    // The export must not create the missing parent folder to make the write succeed.
    EXPECT_FALSE (nowhere.exists());
    EXPECT_FALSE (nowhere.getParentDirectory().exists());

    // A cancelled chooser writes nothing.
    answer ({});
    controller->exportPreset();
    // Only "Old.brumepreset" is left. Neither the failed export nor the cancelled one added a
    // file.
    EXPECT_EQ (scratch ("").getNumberOfChildFiles (juce::File::findFiles), 1);
}

// The provider counts closed dialogs. Each import or export must report one close per dialog it
// showed, whatever the outcome. The count is reset before each case.
TEST_F (PresetController, EveryAnswerOfADialogGivesTheWindowBackFirst)
{
    // "Keep.brumepreset" is 10 zero bytes, which is not a preset. Importing it is refused, and
    // exporting to "Keep" meets an existing file.
    writeBytes (scratch ("Keep.brumepreset"), juce::MemoryBlock (10, true));
    writeBytes (scratch ("In.brumepreset"), withHeader (body (0.3f, 0.01f)));
    struct Case
    {
        const char* what;
        juce::File answer;
        bool import;
        int dialogs;   // the file panel, and the question about replacing
    };
    // The cases run in order on one folder. "New" is typed without an extension and becomes
    // New.brumepreset, which does not exist yet, so one dialog. "Keep" becomes Keep.brumepreset,
    // which exists, so a second dialog asks about replacing it; the chooser's default answer is
    // no.
    const Case cases[] = {
        { "import cancelled", {}, true, 1 },
        { "import of a preset", scratch ("In.brumepreset"), true, 1 },
        { "import of something else", scratch ("Keep.brumepreset"), true, 1 },
        { "export cancelled", {}, false, 1 },
        { "export to a new file", scratch ("New"), false, 1 },
        { "export onto an existing file", scratch ("Keep"), false, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answer (c.answer);
        provider->dialogsClosed = 0;
        if (c.import)
            controller->importPreset();
        else
            controller->exportPreset();
        EXPECT_EQ (provider->dialogsClosed, c.dialogs);
    }
}

// Exports with and without the extension typed. The extension is added when missing, and a replace
// question is asked only when the added extension lands on an existing file.
TEST_F (PresetController, ExportAddsTheExtensionAndAsksBeforeReplacingTheResultingFile)
{
    setAll (0.25f);
    juce::MemoryBlock expected;
    {
        juce::MemoryBlock values;
        // The expected bytes are the processor's preset-scope state behind a header. An exported
        // file must match them exactly.
        processor->writeState (values, StateScope::Preset);
        expected = withHeader (values);
    }

    // Typed without the extension (dots in the name are not one): it is added.
    for (auto* typed : { "Drum Bus", "Mix v1.2" })
    {
        auto& chooser = answer (scratch (typed));
        controller->exportPreset();
        EXPECT_EQ (chooser.requests, juce::StringArray ({ "export *.brumepreset" })) << typed;
        // The name as typed must not exist on disk. Only the name with the extension added was
        // written.
        EXPECT_FALSE (scratch (typed).exists()) << typed;
        juce::MemoryBlock written;
        ASSERT_TRUE (scratch (juce::String (typed) + ".brumepreset").loadFileAsData (written)) << typed;
        EXPECT_EQ (written, expected) << typed;
    }

    // Typed with it: written as chosen, and the panel itself asked about replacing.
    auto& withExtension = answer (scratch ("Other.BrumePreset"));
    controller->exportPreset();
    EXPECT_EQ (withExtension.requests, juce::StringArray ({ "export *.brumepreset" }));
    EXPECT_TRUE (scratch ("Other.BrumePreset").existsAsFile());

    // The added extension hits an existing file: asked first; "no" keeps the file as it was.
    const auto existing = scratch ("Keep.brumepreset");
    writeBytes (existing, juce::MemoryBlock (10, true));
    auto& refuse = answer (scratch ("Keep"));
    controller->exportPreset();
    EXPECT_EQ (refuse.requests, juce::StringArray ({ "export *.brumepreset", "replace Keep.brumepreset?" }));
    EXPECT_EQ (existing.getSize(), 10);

    auto& accept = answer (scratch ("Keep"));
    // With `replace` left at its default the user refuses and the 10-byte file stays. Setting it
    // answers yes, and the same export then overwrites the file.
    accept.replace = true;
    controller->exportPreset();
    EXPECT_EQ (accept.requests, juce::StringArray ({ "export *.brumepreset", "replace Keep.brumepreset?" }));
    juce::MemoryBlock written;
    ASSERT_TRUE (existing.loadFileAsData (written));
    EXPECT_EQ (written, expected);

    // Four files remain: "Drum Bus", "Mix v1.2", "Other" and "Keep", each with its extension, and
    // no temporary file.
    EXPECT_EQ (scratch ("").getNumberOfChildFiles (juce::File::findFiles), 4);   // no temporary file left
}

// The old file holds a valid preset of 0.9 values, and the processor holds 0.1 values. The write
// fails because 276 bytes cannot fit under a 100-byte file size limit. The old bytes must survive
// unchanged.
TEST_F (PresetController, AnExportFailingPartWayLeavesTheOldFileWhole)
{
    const auto file = scratch ("Old.brumepreset");
    const auto old = withHeader (body (0.9f));
    writeBytes (file, old);
    setAll (0.1f);

    {
        // The limit holds only inside this block, so the checks below read files without it.
        ScopedFileSizeLimit fullDisk (100);
        answer (file);
        controller->exportPreset();
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes, old);
    EXPECT_EQ (scratch ("").getNumberOfChildFiles (juce::File::findFiles), 1);   // no temporary file left
}

// A body of (1 << 20) − 16 zero bytes behind the 16-byte header makes a file of exactly 1 MiB.
// That is the largest size an import accepts.
TEST_F (PresetController, ImportReadsFilesUpToOneMebibyte)
{
    // Passes the header rules whatever its length: the size field says the file's size.
    const auto atLimit = scratch ("at-limit.brumepreset");
    writeBytes (atLimit, withHeader (juce::MemoryBlock ((size_t) (1 << 20) - 16, true)));

    // The values are made distinct first. Otherwise parameter 3 would be 0.0137 × 3 + 0.01 =
    // 0.0511, so reading 0 afterwards proves that the zero body was applied.
    setDistinctValues();
    view().presetBarClicked();
    answer (atLimit);
    controller->importPreset();
    EXPECT_EQ (parameterValues (*processor)[3], 0.0f);   // a body of zeros
    EXPECT_EQ (store().getCurrent().name, "at-limit");
    EXPECT_FALSE (browserOpen());
}

// For each byte pattern that is not a preset, an import must leave the parameters, the current
// preset ("Mine") and the file on disk as they were. It keeps the browser open and shows a notice
// naming the file and the reason.
TEST_F (PresetController, ImportingSomethingThatIsNotAPresetChangesNothingAndSaysWhy)
{
    setDistinctValues();
    const auto before = parameterValues (*processor);
    // Category 1 is the user category, and index 0 in it is "Mine", since user presets sort by
    // name.
    store().setCurrent (1, 0);

    for (const auto& c : NotPresets::cases())
    {
        SCOPED_TRACE (c.what);
        const auto file = scratch ("refused.brumepreset");
        NotPresets::write (file, c.bytes);
        view().presetBarClicked();
        answer (file);
        controller->importPreset();

        EXPECT_EQ (parameterValues (*processor), before);
        EXPECT_TRUE (store().getCurrent().isValid);
        EXPECT_EQ (store().getCurrent().name, "Mine");
        EXPECT_TRUE (browserOpen());   // open, to pick another file
        ASSERT_TRUE (view().notice.isOpen());
        EXPECT_TRUE (view().notice.getMessageText().contains ("\"refused.brumepreset\" was not loaded"));
        EXPECT_TRUE (view().notice.getMessageText().contains (c.reason)) << view().notice.getMessageText();

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (NotPresets::bytesOf (after), NotPresets::bytesOf (c.bytes));   // the file is left as it was
        // A click inside the notice closes it. The browser is then closed so the next case's
        // presetBarClicked opens it again.
        view().notice.mouseUp (MouseEvents::at (view().notice, { 5.0f, 5.0f }));
        EXPECT_FALSE (view().notice.isOpen());
        view().closeBrowser();
    }

    // A missing file says so; a cancel changes nothing, not even the open browser.
    view().presetBarClicked();
    // A file that does not exist gives its own notice. A cancel after it changes nothing and opens
    // no notice.
    answer (scratch ("nothing here.brumepreset"));
    controller->importPreset();
    EXPECT_EQ (parameterValues (*processor), before);
    EXPECT_TRUE (browserOpen());
    EXPECT_TRUE (view().notice.getMessageText().contains ("cannot be read"));
    view().notice.dismiss();
    answer ({});
    controller->importPreset();
    EXPECT_TRUE (browserOpen());
    EXPECT_FALSE (view().notice.isOpen());
    EXPECT_EQ (store().getCurrent().name, "Mine");
}

// A file without a header but of the body length is still a preset. Its values follow the pattern
// (i % 5) × 0.25, so parameter 6 is 0.25.
TEST_F (PresetController, AGenuineHeaderlessPresetImports)
{
    const auto file = scratch ("Old Style.brumepreset");
    writeBytes (file, NotPresets::genuineHeaderless());
    view().presetBarClicked();
    answer (file);
    controller->importPreset();

    const auto values = parameterValues (*processor);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ (values[(size_t) i], (float) (i % 5) * 0.25f) << i;
    EXPECT_EQ (store().getCurrent().name, "Old Style");
    EXPECT_FALSE (view().notice.isOpen());
    EXPECT_FALSE (browserOpen());
}

// The list was made while the file was a valid preset, then its bytes were replaced. A click on
// its row must check the file again, and refuse it with the same notice the import gives, naming
// the row's display name "A2".
TEST_F (PresetController, ALoadFromTheListRefusesAFileThatStoppedBeingAPreset)
{
    setDistinctValues();
    const auto before = parameterValues (*processor);
    store().setCurrent (1, 0);
    view().presetBarClicked();
    // Category 0 is "Alpha", and row 1 in it is "A2" (file "02_A2").
    view().selectCategory (0);

    for (const auto& c : NotPresets::cases())
    {
        SCOPED_TRACE (c.what);
        // Replaced by another program after the list was made.
        const auto file = store().getCategories().getReference (0).presets.getReference (1).file;
        NotPresets::write (file, c.bytes);
        view().listItemClicked (1, 1);

        EXPECT_EQ (parameterValues (*processor), before);
        EXPECT_EQ (store().getCurrent().name, "Mine");
        EXPECT_TRUE (browserOpen());
        ASSERT_TRUE (view().notice.isOpen());
        EXPECT_TRUE (view().notice.getMessageText().contains ("\"A2\" was not loaded"));
        EXPECT_TRUE (view().notice.getMessageText().contains (c.reason)) << view().notice.getMessageText();
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (NotPresets::bytesOf (after), NotPresets::bytesOf (c.bytes));
        view().notice.dismiss();
    }

    // The same row holding a genuine header-less preset loads.
    writeBytes (store().getCategories().getReference (0).presets.getReference (1).file, NotPresets::genuineHeaderless());
    view().listItemClicked (1, 1);
    // Parameter 6 in the header-less pattern is (6 % 5) × 0.25 = 0.25, which differs from every
    // other value the test set.
    EXPECT_EQ (parameterValues (*processor)[6], 0.25f);
    EXPECT_EQ (store().getCurrent().name, "A2");
    EXPECT_FALSE (view().notice.isOpen());
}

// A load reports the hashes of the category's display name and the preset's display name to the
// provider: "Alpha" and "A2", with the numeric prefixes dropped.
TEST_F (PresetController, LoadingAppliesTheBodyAndReportsTheNameHashes)
{
    ASSERT_TRUE (controller->loadPreset (0, 1));
    for (float v : parameterValues (*processor))
        EXPECT_EQ (v, 0.2f);
    ASSERT_EQ (provider->loaded.size(), 1u);
    EXPECT_EQ (provider->loaded[0], std::make_pair (juce::String ("Alpha").hashCode(), juce::String ("A2").hashCode()));

    // The load makes it current, in the same undo step as the values.
    EXPECT_TRUE (store().getCurrent().isValid);
    EXPECT_EQ (store().getCurrent().name, "A2");

    // Index 2 is past the two Alpha presets, and category 7 does not exist. Both return false and
    // report nothing, so the count of loads stays at one.
    EXPECT_FALSE (controller->loadPreset (0, 2));
    EXPECT_FALSE (controller->loadPreset (7, 0));
    EXPECT_EQ (provider->loaded.size(), 1u);
}

// 100 zero bytes have neither the raw body length nor a header, so the listed file is refused at
// load time. The values stay as they were and nothing is reported.
TEST_F (PresetController, AFactoryFileReplacedByAHundredBytesIsRefused)
{
    setDistinctValues();
    const auto before = parameterValues (*processor);
    const auto file = library.factoryRoot().getChildFile ("01_Alpha/01_A1.brumepreset");
    ASSERT_EQ (store().getCategories()[0].presets[0].file, file);

    writeBytes (file, juce::MemoryBlock (100, true));
    EXPECT_FALSE (controller->loadPreset (0, 0));
    EXPECT_EQ (parameterValues (*processor), before);
    EXPECT_TRUE (provider->loaded.empty());
}

// Deleting a factory preset does nothing. Deleting the current user preset removes its file,
// leaves no current preset and refreshes the open list. Indices out of range are ignored.
TEST_F (PresetController, DeletesOnlyUserPresets)
{
    const auto a1 = library.factoryRoot().getChildFile ("01_Alpha/01_A1.brumepreset");
    controller->deletePreset (0, 0);
    EXPECT_TRUE (a1.existsAsFile());
    EXPECT_EQ (store().getCategories()[0].presets.size(), 2);

    store().setCurrent (1, 0);
    controller->deletePreset (1, 0);
    EXPECT_FALSE (library.userRoot().getChildFile ("Mine.brumepreset").exists());
    EXPECT_FALSE (store().getCurrent().isValid);
    EXPECT_EQ (store().getCategories()[1].presets.size(), 1);
    EXPECT_EQ (view().selectedCategory, 1);
    EXPECT_EQ (view().presetList.getNumItems(), 1);

    controller->deletePreset (1, 5);   // no such preset
    controller->deletePreset (-1, 0);
    EXPECT_EQ (store().getCategories()[1].presets.size(), 1);
}

// A "p" message and an "r" message both make the controller read the folders again. The current
// preset is found again by its file: "Second" moves from index 1 to 2 once "Added" sorts before
// it.
TEST_F (PresetController, FolderMessagesRescanAndKeepTheCurrentPreset)
{
    store().setCurrent (1, 1);   // "Second"
    controller->showCurrentCategory();

    // "p": another program added a user preset.
    library.user ("Added", 0.8f);
    controller->presetMessage ("p");
    ASSERT_EQ (store().getCategories().size(), 2);
    EXPECT_EQ (store().getCategories()[1].presets.size(), 3);
    EXPECT_TRUE (store().getCurrent().isValid);
    EXPECT_EQ (store().getCurrent().name, "Second");
    EXPECT_EQ (store().getCurrent().index, 2);   // "Added", "Mine", "Second"
    EXPECT_EQ (view().categoryList.getNumItems(), 2);
    ASSERT_EQ (view().presetList.getNumItems(), 3);
    EXPECT_EQ (view().presetList.getItem (0)->text, "Added");
    EXPECT_TRUE (view().presetList.getItem (2)->selected);

    // "p" after the current preset went away: none current, its name kept.
    library.userRoot().getChildFile ("Second.brumepreset").deleteFile();
    // Once the file is gone, no preset is current, but the bar still shows the last name.
    controller->presetMessage ("p");
    EXPECT_FALSE (store().getCurrent().isValid);
    EXPECT_EQ (store().getCurrent().name, "Second");
    EXPECT_EQ (view().presetBar.preset.name, "Second");

    // "r": the user presets changed.
    library.user ("Newer", 0.9f);
    // "Newer" joins "Added" and "Mine", so the user category lists three presets again, and the
    // view stays on that category.
    controller->presetMessage ("r");
    EXPECT_EQ (store().getCategories()[1].presets.size(), 3);
    EXPECT_EQ (view().selectedCategory, 1);
    EXPECT_EQ (view().presetList.getNumItems(), 3);
}

// A message that decodes from Base64 to a valid preset (260 raw bytes, or a headered file) is
// applied as an unlisted preset named "** Imported **". Any other message changes neither the
// values nor the current preset "Mine".
TEST_F (PresetController, Base64MessagesApplyAPresetFileOrAreIgnored)
{
    const auto raw = body (0.25f, 0.01f);
    ASSERT_EQ (raw.getSize(), 260u);
    const auto withHead = withHeader (body (0.3f));
    const juce::String twelve = "twelve bytes";

    struct Case { juce::String message; bool applies; float firstValue; };
    const Case cases[] = {
        { juce::Base64::toBase64 (raw.getData(), raw.getSize()), true, 0.25f },
        { juce::Base64::toBase64 (withHead.getData(), withHead.getSize()), true, 0.3f },
        { juce::Base64::toBase64 (twelve.toRawUTF8(), 12), false, 0.0f },
        { "this is not base64!", false, 0.0f },
        { juce::Base64::toBase64 (raw.getData(), raw.getSize()).dropLastCharacters (1), false, 0.0f },
        { "", false, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Each case starts from 0.5 on every parameter with "Mine" current, so each result depends
        // only on that case's message.
        setAll (0.5f);
        store().setCurrent (1, 0);
        controller->presetMessage (c.message.toRawUTF8());
        EXPECT_EQ (processor->getParameterByIndex (0).getValue(), c.applies ? c.firstValue : 0.5f) << c.message;
        EXPECT_EQ (store().getCurrent().isValid, ! c.applies) << c.message;
        EXPECT_EQ (store().getCurrent().name, c.applies ? "** Imported **" : "Mine") << c.message;
        if (c.applies)
        {
            EXPECT_EQ (view().presetBar.preset.name, "** Imported **");
        }
    }
    // The last cases are ignored, so the last parameter still holds the 0.5 that the final setAll
    // gave it.
    EXPECT_EQ (processor->getParameterByIndex (64).getValue(), 0.5f);   // unaffected by the last (ignored) cases

    // Called with a null message; the test needs only that the call returns.
    controller->presetMessage (nullptr);
}
