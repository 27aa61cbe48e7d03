// The LV2 entry points: lv2_descriptor for the plug-in, lv2ui_descriptor for its window, and
// the build-time hook that writes the bundle's Turtle files beside the binary.

#include "lv2/Lv2Features.h"
#include "lv2/Lv2Instance.h"
#include "lv2/Lv2Turtle.h"
#include "lv2/Lv2Ui.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <string>

#ifndef BRUME2_LV2_MINOR_VERSION
 #error "BRUME2_LV2_MINOR_VERSION must come from the build"
#endif

namespace
{
// A host that names no block length still gets a processor prepared for a generous one; the
// processor takes any length a host then runs.
constexpr int kFallbackBlockLength = 8192;

// The handle a host passes back is the pointer instantiate returned, so a static_cast recovers the
// instance.
Lv2Instance* asInstance (LV2_Handle handle) { return static_cast<Lv2Instance*> (handle); }

const std::string& uiUri()
{
    // Built once on first use and kept for the process's lifetime, because the UI descriptor keeps
    // this string's c_str() for as long as it exists.
    static const std::string uri = std::string (JucePlugin_LV2URI) + Lv2Ports::kUiSuffix;
    return uri;
}

// JUCE's build step (juce_lv2_helper) loads the binary and asks this extension to write the
// bundle's description into the binary's folder.
struct TurtleRecall
{
    // Gives 0 when the bundle was written and 1 otherwise, as writeTurtle reports.
    int (*doRecall) (const char* libraryPath);
};

int writeTurtle (const char* libraryPath)
{
    const std::string path (libraryPath);
    // The path splits at its last '/'. A path with no slash is a bare file name in the current
    // folder: "x.so" gives folder "." and file "x.so".
    const auto slash = path.find_last_of ('/');
    Lv2Turtle::Identity id;
    id.uri = JucePlugin_LV2URI;
    id.name = JucePlugin_Name;
    id.vendor = JucePlugin_Manufacturer;
    id.website = JucePlugin_ManufacturerWebsite;
    id.email = JucePlugin_ManufacturerEmail;
    id.binaryFile = slash == std::string::npos ? path : path.substr (slash + 1);
    id.minorVersion = BRUME2_LV2_MINOR_VERSION;
    // The low byte of the version code becomes the micro version: 0x010203 gives 3.
    id.microVersion = JucePlugin_VersionCode & 0xff;
    return Lv2Turtle::writeBundle (id, slash == std::string::npos ? "." : path.substr (0, slash)) ? 0 : 1;
}

const void* extensionData (const char* uri)
{
    // Both state callbacks ignore their flags and features arguments and forward to the instance's
    // save and restore.
    static const LV2_State_Interface state {
        [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
        { return asInstance (h)->save (store, handle); },
        [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
        { return asInstance (h)->restore (retrieve, handle); } };
    static const TurtleRecall recall { writeTurtle };
    // Extensions are matched by exact URI. Any other URI gives null, which tells the host the
    // extension is not offered.
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp (uri, "https://lv2-extensions.juce.com/turtle_recall") == 0)
        return &recall;
    return nullptr;
}
} // namespace

// One plug-in is exported, at index 0. Any other index returns null, which ends a host's
// enumeration.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const LV2_Descriptor descriptor {
        JucePlugin_LV2URI,
        [] (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle
        {
            // The URID map may be missing. Then findMaxBlockLength returns the fallback, and the
            // instance gets no state key, so save and restore report no feature.
            const auto* map = featureData<const LV2_URID_Map*> (features, LV2_URID__map);
            const int maxBlock = Lv2Instance::findMaxBlockLength (features, map, kFallbackBlockLength);
            return new Lv2Instance (sampleRate, maxBlock, map);
        },
        [] (LV2_Handle h, uint32_t port, void* data) { asInstance (h)->connect (port, data); },
        [] (LV2_Handle h) { asInstance (h)->activate(); },
        [] (LV2_Handle h, uint32_t numFrames) { asInstance (h)->run (numFrames); },
        [] (LV2_Handle) {},
        [] (LV2_Handle h) { delete asInstance (h); },
        extensionData };
    return index == 0 ? &descriptor : nullptr;
}

namespace
{
Lv2Ui* asUi (LV2UI_Handle handle) { return static_cast<Lv2Ui*> (handle); }

const void* uiExtensionData (const char* uri)
{
    // The instance's idle result is passed straight back to the host.
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle h) { return asUi (h)->idle(); } };
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    return nullptr;
}
} // namespace

// The same index rule as the plug-in applies: one window, at index 0.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor {
        uiUri().c_str(),
        [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
            LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
        {
            // The window needs direct access to the running instance and a parent window to embed
            // in. Without either, creation fails by returning null.
            auto* instance = featureData<Lv2Instance*> (features, LV2_INSTANCE_ACCESS_URI);
            auto* parent = featureData<void*> (features, LV2_UI__parent);
            if (instance == nullptr || parent == nullptr)
                return nullptr;
            // Resize and touch are optional and may arrive null. The widget pointer is handed on
            // for Lv2Ui to fill in.
            return new Lv2Ui (*instance, write, controller, parent,
                              featureData<const LV2UI_Resize*> (features, LV2_UI__resize),
                              featureData<const LV2UI_Touch*> (features, LV2_UI__touch), widget);
        },
        [] (LV2UI_Handle h) { delete asUi (h); },
        [] (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* data)
        { asUi (h)->portEvent (port, size, format, data); },
        uiExtensionData };
    return index == 0 ? &descriptor : nullptr;
}
