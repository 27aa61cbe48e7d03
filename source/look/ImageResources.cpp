/*
 * Chooses and decodes the embedded pictures and builds the embedded typeface. loadImage adds
 * "2x_png" or "_png" to a base name, as wantsDoubleResolution decides from zoom times display
 * scale, and decodes through the image cache. The primary display gives the scale, or else the
 * value setAssumedDisplayScale stored.
 */
#include "look/ImageResources.h"

#include <BinaryData.h>

namespace
{
double assumedDisplayScale = 1.0;
}

void setAssumedDisplayScale (double scale) { assumedDisplayScale = scale; }

double mainDisplayScale()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;
    return assumedDisplayScale;
}

juce::Image loadResourceImage (const char* resourceName)
{
    int size = 0;
    if (const char* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

// Zoom 1.25 on a 1x display gives 1.25, so the double-resolution file; 100 % at scale 1 gives
// exactly 1, so the normal file.
bool wantsDoubleResolution (double zoom, double displayScale)
{
    // The tolerance keeps 100 % on a 1x display (a product of exactly 1) on the normal files.
    return zoom * displayScale > 1.0 + 1.0e-4;
}

juce::Image loadImage (const char* name, bool doubleResolution)
{
    const juce::String resourceName = juce::String (name) + (doubleResolution ? "2x_png" : "_png");
    return loadResourceImage (resourceName.toRawUTF8());
}

juce::Image loadImage (const char* name)
{
    return loadImage (name, wantsDoubleResolution (juce::Desktop::getInstance().getGlobalScaleFactor(), mainDisplayScale()));
}

juce::Typeface::Ptr robotoTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoRegular_ttf, (size_t) BinaryData::RobotoRegular_ttfSize);
}
