/*
 * Wires the A/B control to the compare slots and to the gesture steps. A click, the menu entries
 * and the accessibility press all end in switchSlots or copy, and these do nothing until attach
 * has supplied both pointers. Each change runs inside steps->record, so the swap or copy becomes
 * one undo step named after what it did. Then the control repaints and onChange fires. The menu is
 * built fresh for each request by createMenu and handed to showMenu.
 */
#include "editor/ABSwitch.h"

ABSwitch::ABSwitch()
{
    setTitle ("A/B compare");
    setDescription ("Two settings of the bands, A and B. Click to switch to the other one; right-click to copy one onto the other.");
    setTooltip ("A/B compare: click to switch settings, right-click to copy A to B or B to A");
    setWantsKeyboardFocus (false);
    // By default the menu opens without blocking, anchored to this control and placed inside the
    // parent component.
    showMenu = [this] (juce::PopupMenu menu)
    {
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withParentComponent (getParentComponent()));
    };
}

void ABSwitch::attach (ABCompare& c, GestureSteps& s)
{
    compare = &c;
    steps = &s;
    repaint();
}

void ABSwitch::switchSlots()
{
    if (compare == nullptr || steps == nullptr)
        return;
    // The step's name is chosen before the switch runs, so isBLive still reports the setting being
    // left: with A live, the step reads "switch to B".
    steps->record (isBLive() ? "switch to A" : "switch to B", [this] { compare->switchSlots(); });
    repaint();
    if (onChange)
        onChange();
    // Assistive technology is told that the value changed, since the handler's help text names the
    // live setting.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void ABSwitch::copy (bool toB)
{
    if (compare == nullptr || steps == nullptr)
        return;
    steps->record (toB ? "copy A to B" : "copy B to A", [this, toB] { compare->copy (toB); });
    repaint();
    if (onChange)
        onChange();
}

juce::PopupMenu ABSwitch::createMenu()
{
    juce::PopupMenu menu;
    // The menu runs asynchronously, so its actions may fire after this control is deleted; the
    // SafePointer turns them into no-ops then.
    juce::Component::SafePointer<ABSwitch> safe (this);
    // The label is fixed when the menu is built, from the setting live at that moment.
    menu.addItem (isBLive() ? "Switch to A" : "Switch to B", [safe] { if (safe != nullptr) safe->switchSlots(); });
    menu.addSeparator();
    menu.addItem ("Copy A to B", [safe] { if (safe != nullptr) safe->copy (true); });
    menu.addItem ("Copy B to A", [safe] { if (safe != nullptr) safe->copy (false); });
    return menu;
}

std::unique_ptr<juce::AccessibilityHandler> ABSwitch::createAccessibilityHandler()
{
    // A button whose value says which setting is live.
    class Handler : public juce::AccessibilityHandler
    {
    public:
        // Press works like a click; showMenu builds the menu and hands it over only if a shower is
        // set, as a right-click does.
        explicit Handler (ABSwitch& s)
            : juce::AccessibilityHandler (s, juce::AccessibilityRole::button,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press, [&s] { s.switchSlots(); })
                                              .addAction (juce::AccessibilityActionType::showMenu,
                                                          [&s] { if (s.showMenu) s.showMenu (s.createMenu()); })),
              abSwitch (s) {}

        juce::String getHelp() const override { return abSwitch.isBLive() ? "B is live" : "A is live"; }

    private:
        ABSwitch& abSwitch;
    };
    return std::make_unique<Handler> (*this);
}
