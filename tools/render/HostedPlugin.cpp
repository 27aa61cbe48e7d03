/*
 * Hosts one VST3 plug-in through JUCE. The constructor registers the VST3 format, and
 * defaultBundle picks a bundle path. load scans that bundle, creates the description whose name
 * and manufacturer match, and checks that the instance's leading parameters carry kParameterSpecs'
 * names in order. setLayout, getValues, setComponentState and instance all use the instance that
 * load created, so each needs a load that returned true first. setComponentState changes the
 * plug-in's state by rewriting the XML that JUCE's wrapper saves around it.
 */
#include "HostedPlugin.h"

HostedPlugin::HostedPlugin()
{
    // The only format registered, which is why load can take it as getFormat (0).
    formats.addFormat (new juce::VST3PluginFormat());
}

HostedPlugin::~HostedPlugin()
{
    // Null when load failed or was never called; the unique_ptr destroys the instance after this.
    if (pluginInstance != nullptr)
        pluginInstance->releaseResources();
}

juce::File HostedPlugin::defaultBundle()
{
    // The user's own install first, then the one beside this program (<prefix>/bin and
    // <prefix>/lib/vst3), then the system-wide folders. Never a build folder: an installed program
    // loads no code from where it was built (a build-tree run names its bundle with --plugin).
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // For a program at <prefix>/bin/render, getSiblingFile moves from bin to <prefix>/lib, so this
    // candidate is <prefix>/lib/vst3/ followed by the bundle name.
    const juce::File candidates[] = {
        home.getChildFile (".vst3/Brume 2.vst3"),
        executable.getParentDirectory().getSiblingFile ("lib").getChildFile ("vst3/Brume 2.vst3"),
        juce::File ("/usr/local/lib/vst3/Brume 2.vst3"),
        juce::File ("/usr/lib/vst3/Brume 2.vst3"),
    };
    for (const auto& bundle : candidates)
        if (bundle.isDirectory())
            return bundle;
    // When no candidate exists, the home path is still returned, so load's "no plug-in at" error
    // names it.
    return candidates[0];
}

bool HostedPlugin::load (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());
    const juce::PluginDescription* brume = nullptr;
    // Every description is checked, so when several match, the last one is used.
    for (auto* description : found)
        if (description->name == "Brume 2" && description->manufacturerName == "Zuvotone")
            brume = description;
    if (brume == nullptr)
    {
        error = bundle.getFullPathName() + " holds no Brume 2 VST3 plug-in";
        return false;
    }

    pluginInstance = formats.createPluginInstance (*brume, sampleRate, blockSize, error);
    if (pluginInstance == nullptr)
    {
        // createPluginInstance has already put its own reason in error; this only prefixes it.
        error = "could not create the plug-in: " + error;
        return false;
    }

    // Ours first, in the table's order: the index is what callers address them by.
    const auto& parameters = pluginInstance->getParameters();
    // The size is tested before any indexing, so a plug-in with fewer parameters fails here. Each
    // name is cut to 100 characters by getName before the comparison.
    bool expected = parameters.size() >= kNumOwnParameters;
    for (int i = 0; expected && i < kNumOwnParameters; ++i)
        expected = parameters[i]->getName (100) == kParameterSpecs[(size_t) i].name;
    if (! expected)
    {
        error = "the plug-in's parameter list is not the expected one";
        // Drops the unexpected instance, so the object is left with none, as after any other
        // failure.
        pluginInstance.reset();
        return false;
    }
    return true;
}

bool HostedPlugin::setLayout (int inputChannels, int outputChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    // One main bus each way; canonicalChannelSet turns 1 into mono and 2 into stereo.
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));
    // Uses the instance without a check, so a successful load must come first.
    return pluginInstance->setBusesLayout (layout);
}

std::array<float, HostedPlugin::kNumOwnParameters> HostedPlugin::getValues() const
{
    std::array<float, kNumOwnParameters> values {};
    const auto& parameters = pluginInstance->getParameters();
    for (int i = 0; i < kNumOwnParameters; ++i)
        values[(size_t) i] = parameters[i]->getValue();
    return values;
}

bool HostedPlugin::setComponentState (const void* body, size_t size, juce::String& error)
{
    juce::MemoryBlock hostState;
    // Starts from the plug-in's current state, so everything outside the component block stays as
    // it was.
    pluginInstance->getStateInformation (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
    {
        error = "the VST3 host state has no component block";
        return false;
    }

    // Clears the old Base64 text first; adding alone would leave both texts in the element.
    component->deleteAllTextElements();
    component->addTextElement (juce::MemoryBlock (body, size).toBase64Encoding());
    juce::MemoryBlock newState;
    juce::AudioProcessor::copyXmlToBinary (*xml, newState);
    pluginInstance->setStateInformation (newState.getData(), (int) newState.getSize());
    return true;
}
