/*
 * Loads preset-browser images by resource name and builds the regular and semi-bold typefaces from
 * font data embedded in BinaryData.
 */
#include "presetui/PMResources.h"

#include "BinaryData.h"
#include "look/ImageResources.h"

namespace PMResources
{
juce::Image image (const char* resourceName)
{
    return loadResourceImage (resourceName);
}

Typefaces::Typefaces()
    : regular (juce::Typeface::createSystemTypefaceFor (BinaryData::OverpassRegular_ttf, BinaryData::OverpassRegular_ttfSize)),
      semiBold (juce::Typeface::createSystemTypefaceFor (BinaryData::OverpassSemiBold_ttf, BinaryData::OverpassSemiBold_ttfSize))
{
}
} // namespace PMResources
