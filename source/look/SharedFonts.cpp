/*
 * Keeps one set of Roboto fonts while any editor is counted. The first retain builds the record,
 * the release that takes the count to zero destroys it, and a release at zero is ignored. fontOr
 * reads one font through a pointer to member, or gives a default font of the given height when
 * there is no record.
 */
#include "look/SharedFonts.h"

#include "look/ImageResources.h"

#include <memory>

namespace
{
std::unique_ptr<SharedFonts> record;
int editorCount = 0;
}

void SharedFonts::retain()
{
    ++editorCount;
    if (record == nullptr)
    {
        const auto typeface = robotoTypeface();
        const juce::Font roboto (typeface);
        record.reset (new SharedFonts { typeface, roboto.withHeight (12.0f), roboto.withHeight (10.0f),
                                        roboto.withHeight (11.0f).withExtraKerningFactor (0.12f), roboto.withHeight (13.0f),
                                        roboto.withHeight (10.5f), roboto.withHeight (10.5f).boldened() });
    }
}

void SharedFonts::release()
{
    if (editorCount > 0 && --editorCount == 0)
        record.reset();
}

SharedFonts* SharedFonts::get() noexcept { return record.get(); }
int SharedFonts::getEditorCount() noexcept { return editorCount; }

juce::Font SharedFonts::fontOr (juce::Font SharedFonts::*font, float fallbackHeight)
{
    return record != nullptr ? (*record).*font : juce::Font (fallbackHeight);
}
