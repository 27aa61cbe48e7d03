#pragma once

// The window's widgets as tests and tools reach them: by the component IDs the editor gives
// them, anywhere in its component tree, as a user finds them on screen.

#include "editor/PluginEditor.h"

#include <stdexcept>
#include <string>

namespace EditorWidget
{
// The descendant of `root` with this component ID; null when there is none.
inline juce::Component* findWithID (juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findWithID (*child, id))
            return found;
    }
    return nullptr;
}

// The widget with this ID as a Widget; throws (failing the test that asked) when there is none
// or it is another kind of widget.
template <typename Widget>
Widget& withID (juce::Component& root, const juce::String& id)
{
    if (auto* widget = dynamic_cast<Widget*> (findWithID (root, id)))
        return *widget;
    throw std::logic_error ("no widget \"" + id.toStdString() + "\" of the expected kind");
}

inline TabSelector& tabs (juce::Component& editor) { return withID<TabSelector> (editor, "tabs"); }
// A band page, selected or not: the tab selector holds all four, the tree only the selected one.
inline Sliders& page (juce::Component& editor, int tab)
{
    if (auto* page = tabs (editor).getPage (tab))
        return *page;
    throw std::logic_error ("no page " + std::to_string (tab));
}
inline VUMeters& meters (juce::Component& editor) { return withID<VUMeters> (editor, "meters"); }
inline BandMonitorOverlay& bandMonitor (juce::Component& editor) { return withID<BandMonitorOverlay> (editor, "bandMonitor"); }
inline MonitorPanel& monitorPanel (juce::Component& editor) { return withID<MonitorPanel> (editor, "monitorPanel"); }
inline StereoScope& scope (juce::Component& editor) { return withID<StereoScope> (editor, "scope"); }
inline ZTMultiSwitch& bypass (juce::Component& editor) { return withID<ZTMultiSwitch> (editor, "bypass"); }
inline ZTMultiSwitch& pencil (juce::Component& editor) { return withID<ZTMultiSwitch> (editor, "pencil"); }
inline ZTChangeView& changeView (juce::Component& editor) { return withID<ZTChangeView> (editor, "changeView"); }
inline juce::Label& version (juce::Component& editor) { return withID<juce::Label> (editor, "version"); }
inline juce::TooltipWindow& tooltips (juce::Component& editor) { return withID<juce::TooltipWindow> (editor, "tooltips"); }
inline ABSwitch& ab (juce::Component& editor) { return withID<ABSwitch> (editor, "ab"); }
inline HistoryButton& undo (juce::Component& editor) { return withID<HistoryButton> (editor, "undo"); }
inline HistoryButton& redo (juce::Component& editor) { return withID<HistoryButton> (editor, "redo"); }
inline juce::TextEditor& valueEntry (juce::Component& editor) { return withID<juce::TextEditor> (editor, "valueEntry"); }
} // namespace EditorWidget
