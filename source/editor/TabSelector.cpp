/*
 * Manages a row of picture tabs and the page area beneath them. The selected page is a live child
 * component. The other pages are drawn once into a cached image at the screen's pixel scale, and
 * the owner paints that image under the selector through paintBackdrop. Selecting a tab tells the
 * delegate first, swaps which page is a child, and redraws the cached image. resized lays out the
 * pages, the overlay and the buttons.
 */
#include "editor/TabSelector.h"
#include "look/Palette.h"

#include "look/WidgetHitTest.h"

namespace
{
// Widths of the first four tab buttons. Any further tab is 45 wide.
constexpr std::array<int, 4> kTabWidths { 51, 45, 45, 50 };
}

void TabSelector::TabButton::setup (int buttonIndex, TabButtonDelegate* owner, const juce::Image& active,
                                    const juce::Image& normal, const juce::Image& hover)
{
    index = buttonIndex;
    delegate = owner;
    activeImage = active;
    defaultImage = normal;
    hoverImage = hover;
    isSelected = false;
}

void TabSelector::TabButton::setImages (const juce::Image& active, const juce::Image& normal, const juce::Image& hover)
{
    activeImage = active;
    defaultImage = normal;
    hoverImage = hover;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> TabSelector::TabButton::createAccessibilityHandler()
{
    // A screen reader presses the tab the way a click does; the selected tab reports itself as such.
    auto press = [this]
    {
        // Like a click, this does nothing on the tab that is already selected.
        if (! isSelected && delegate != nullptr)
            delegate->tabButtonClicked (index);
    };
    struct Handler : juce::AccessibilityHandler
    {
        Handler (TabButton& b, std::function<void()> action)
            : AccessibilityHandler (b, juce::AccessibilityRole::radioButton,
                                    juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (action))),
              button (b) {}
        juce::AccessibleState getCurrentState() const override
        {
            // Reported as a checkable radio button that is checked while its tab is selected.
            auto state = AccessibilityHandler::getCurrentState().withCheckable();
            return button.getIsSelected() ? state.withChecked() : state;
        }
        TabButton& button;
    };
    return std::make_unique<Handler> (*this, press);
}

void TabSelector::TabButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void TabSelector::TabButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void TabSelector::TabButton::mouseDown (const juce::MouseEvent&)
{
    // Dims the pressed button while held. A selected tab gets no feedback because clicking it does
    // nothing.
    if (! isSelected)
        setAlpha (0.8f);
}

void TabSelector::TabButton::mouseUp (const juce::MouseEvent& e)
{
    setAlpha (1.0f);
    // The alpha is restored first, even when the release is off the button. The tab is reported
    // only when isOnWidget accepts the release.
    if (isOnWidget (*this, e) && ! isSelected && delegate != nullptr)
        delegate->tabButtonClicked (index);
}

void TabSelector::TabButton::paint (juce::Graphics& g)
{
    // A selected tab shows its active picture even while hovered.
    const auto& image = isSelected ? activeImage : (isHovered ? hoverImage : defaultImage);
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
}

TabSelector::TabSelector() = default;

void TabSelector::setInactivePagesScale (float pixelScale)
{
    // Anything finer than 4 screen pixels per unit would only cost memory.
    pixelScale = juce::jlimit (0.25f, 4.0f, pixelScale);
    // An unchanged scale keeps the cached image as it is.
    if (pixelScale == inactivePagesScale)
        return;
    inactivePagesScale = pixelScale;
    renderInactivePages();
}

void TabSelector::setSelectedTab (int index)
{
    // A repeat of the selected tab, an index outside 0..kMaxTabs-1 or a tab with no page changes
    // nothing.
    if (index == selectedIndex || ! juce::isPositiveAndBelow (index, kMaxTabs) || pages[(size_t) index] == nullptr)
        return;

    const int oldIndex = selectedIndex;
    selectedIndex = index;

    auto* page = pages[(size_t) index];
    page->setIsSelectedPage (true);
    page->setAlpha (1.0f);
    page->setInterceptsMouseClicks (true, true);
    page->setBounds (pageBounds());
    addAndMakeVisible (page);
    // Keeps the meters overlay drawn over the newly added page.
    if (overlay != nullptr && overlay->getParentComponent() == this)
        page->toBehind (overlay);

    tabButtons[(size_t) index].setSelected (true);

    if (oldIndex >= 0)
    {
        // The old page stops being a child and takes no mouse input. From here on it appears only
        // in the cached image.
        if (auto* oldPage = pages[(size_t) oldIndex])
        {
            removeChildComponent (oldPage);
            oldPage->setIsSelectedPage (false);
            oldPage->setAlpha (0.3f);
            oldPage->setInterceptsMouseClicks (false, false);
        }
        tabButtons[(size_t) oldIndex].setSelected (false);
    }

    // Must follow the swap: the new selectedIndex decides which pages go into the cached image.
    renderInactivePages();
    repaint();
}

void TabSelector::tabButtonClicked (int index)
{
    // The delegate hears of the change before setSelectedTab runs, and only for a tab other than
    // the selected one.
    if (index != selectedIndex && delegate != nullptr)
        delegate->tabChanged (this, index);
    setSelectedTab (index);
}

void TabSelector::renderInactivePages()
{
    // Drawn in the page's own geometry, so the outlines lie exactly where the bars would, at
    // the pixel scale of the screen (no stretching, no blur).
    const auto area = pageBounds();
    // For example, a 500 by 300 page area at scale 2 gives a 1000 by 600 image. The transform
    // below then scales by 2, so drawBands still works in page units.
    const int width = juce::jmax (1, juce::roundToInt ((float) area.getWidth() * inactivePagesScale));
    const int height = juce::jmax (1, juce::roundToInt ((float) area.getHeight() * inactivePagesScale));
    if (inactivePagesImage.getWidth() != width || inactivePagesImage.getHeight() != height)
        inactivePagesImage = juce::Image (juce::Image::ARGB, width, height, true);
    else
        inactivePagesImage.clear (inactivePagesImage.getBounds());

    // Bumped on every redraw so the owner can tell when its composed background picture is out of
    // date.
    ++backdropVersion;
    juce::Graphics g (inactivePagesImage);
    g.addTransform (juce::AffineTransform::scale ((float) width / (float) juce::jmax (1, area.getWidth()),
                                                  (float) height / (float) juce::jmax (1, area.getHeight())));
    for (int tab = 0; tab < tabCount; ++tab)
        if (tab != selectedIndex && pages[(size_t) tab] != nullptr)
            pages[(size_t) tab]->drawBands (g, area.getWidth(), area.getHeight());
}

void TabSelector::paintBackdrop (juce::Graphics& g) const
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (Palette::guideLine);
    if (inactivePagesImage.isValid())
        g.drawImage (inactivePagesImage, pageBounds().toFloat());
    // Guide lines along the top of the page area and the bottom edge.
    g.fillRect (0, 58, w, 1);
    g.fillRect (0, h - 1, w, 1);
}

void TabSelector::resized()
{
    const auto bounds = pageBounds();
    // An empty page area is not rendered. The existing image is left as it is.
    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
        renderInactivePages();
    for (int tab = 0; tab < tabCount; ++tab)
        if (pages[(size_t) tab] != nullptr)
            pages[(size_t) tab]->setBounds (bounds);
    if (overlay != nullptr)
        overlay->setBounds (bounds);

    // Buttons are laid out left to right at height 37. With four tabs they sit at x = 0, 51, 96
    // and 141.
    int x = 0;
    for (int tab = 0; tab < tabCount; ++tab)
    {
        const int width = tab < (int) kTabWidths.size() ? kTabWidths[(size_t) tab] : 45;
        tabButtons[(size_t) tab].setBounds (x, 0, width, 37);
        x += width;
    }
}
