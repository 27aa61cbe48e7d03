/*
 * Opens the per-user settings as a juce::PropertiesFile: the folders are resolved from the roots,
 * then the file in their configuration folder is loaded with the fixed options below.
 */
#include "processor/ZTGlobalSettings.h"

// The folders must exist before the properties, because getFile reads their configFolder; the
// header declares them in that order.
ZTGlobalSettings::ZTGlobalSettings (const PluginFolders::Roots& roots)
    : folders ("Zuvotone", "Brume 2", roots),
      properties (std::make_unique<juce::PropertiesFile> (getFile(), fileOptions()))
{
}

ZTGlobalSettings::~ZTGlobalSettings() = default;

juce::PropertiesFile::Options ZTGlobalSettings::fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brume";
    options.filenameSuffix = ".settings";
    options.folderName = "Zuvotone";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changes are written 3 s after being made rather than at each set, in compressed binary
    // rather than text.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}
