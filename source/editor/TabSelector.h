#pragma once

#include "editor/Sliders.h"

#include <array>

// What a tab button tells the selector that owns it.
class TabButtonDelegate
{
public:
    virtual ~TabButtonDelegate() = default;
    virtual void tabButtonClicked (int index) = 0;
};

// The strip of picture tabs above the band area and the band area itself: the selected page is
// a child, the others are drawn faintly from a cached picture behind it. That backdrop stands
// still while the meters move over it, so the owner composes it into its own background picture
// (paintBackdrop) and the selector paints nothing itself.
class TabSelector : public juce::Component,
                    public TabButtonDelegate
{
public:
    static constexpr int kMaxTabs = 10;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Called when the user picks a tab other than the selected one, before the pages switch.
        virtual void tabChanged (TabSelector* selector, int index) = 0;
    };

    class TabButton : public juce::Component,
                      public juce::SettableTooltipClient
    {
    public:
        TabButton() = default;
        void setup (int buttonIndex, TabButtonDelegate* owner, const juce::Image& active,
                    const juce::Image& normal, const juce::Image& hover);
        // The same pictures at another resolution.
        void setImages (const juce::Image& active, const juce::Image& normal, const juce::Image& hover);
        void setSelected (bool selected) { isSelected = selected; repaint(); }
        bool getIsSelected() const noexcept { return isSelected; }
        bool getIsHovered() const noexcept { return isHovered; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        juce::Image activeImage, defaultImage, hoverImage;
        int index = 0;
        bool isSelected = false;
        bool isHovered = false;
        TabButtonDelegate* delegate = nullptr;   // not owned: the selector

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabButton)
    };

    TabSelector();
    ~TabSelector() override = default;

    void setDelegate (Delegate* newDelegate) noexcept { delegate = newDelegate; }
    void setTabCount (int count) noexcept { tabCount = juce::jlimit (0, kMaxTabs, count); }
    int getTabCount() const noexcept { return tabCount; }
    void setPage (int tab, Sliders* page) noexcept { pages[(size_t) tab] = page; }
    Sliders* getPage (int tab) const noexcept { return juce::isPositiveAndBelow (tab, kMaxTabs) ? pages[(size_t) tab] : nullptr; }
    void setOverlay (juce::Component* newOverlay) noexcept { overlay = newOverlay; }
    TabButton& getTabButton (int tab) noexcept { return tabButtons[(size_t) tab]; }
    int getSelectedIndex() const noexcept { return selectedIndex; }
    // The unselected pages' outlines, drawn at the size and pixel scale they are shown at.
    const juce::Image& getInactivePagesImage() const noexcept { return inactivePagesImage; }
    float getInactivePagesScale() const noexcept { return inactivePagesScale; }
    void setInactivePagesScale (float pixelScale);
    juce::Rectangle<int> pageBounds() const { return { 16, 58, getWidth() - 32, getHeight() - 58 }; }

    void setSelectedTab (int index);
    void tabButtonClicked (int index) override;
    void renderInactivePages();

    // The other pages' outlines and the guide lines, in the selector's coordinates; the owner
    // paints them under the selector at the scale of setInactivePagesScale.
    void paintBackdrop (juce::Graphics&) const;
    // Counts the changes of what paintBackdrop draws.
    int getBackdropVersion() const noexcept { return backdropVersion; }

    void resized() override;

private:
    juce::Image inactivePagesImage;
    float inactivePagesScale = 1.0f;   // screen pixels per editor unit the image is drawn for
    int backdropVersion = 0;
    Delegate* delegate = nullptr;            // not owned: the editor
    int tabCount = 0;
    std::array<Sliders*, kMaxTabs> pages {}; // not owned: the editor's pages
    std::array<TabButton, kMaxTabs> tabButtons;
    int selectedIndex = -1;
    juce::Component* overlay = nullptr;      // not owned: the editor's meters

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabSelector)
};
