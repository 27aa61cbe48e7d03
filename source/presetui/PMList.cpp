/*
 * Shows rows as Item children stacked rowHeight apart by resized, with the list as each row's
 * listener. A row's click or trash click comes back through itemClicked or itemDeleteClicked.
 * These update the highlight and pass the row's index, tagged with listId, to the outer Delegate.
 * A press counts as a click only if the list did not move between mouseDown and mouseUp, so
 * dragging the scroller never selects a row. A list with no rows paints emptyText instead.
 */
#include "presetui/PMList.h"
#include "look/Palette.h"

#include "look/WidgetHitTest.h"
#include "presetui/ElidedText.h"

PMList::Item::Item (const juce::String& t, int i, bool canDelete, bool isSelected,
                    const juce::Font& f, PMListItemDelegate* l)
    : font (f), listener (l), text (t), index (i), deletable (canDelete), selected (isSelected)
{
    if (deletable)
    {
        const auto trash = PMResources::image ("pm_trash_png");
        deleteButton.setImages (trash, PMResources::image ("pm_trash_pressed_png"), trash, 18.0f, 18.0f);
        deleteButton.delegate = this;
        addAndMakeVisible (deleteButton);
    }
}

// Returns the parent's Y, or 0 for a row that has no parent yet.
int PMList::Item::listY() const
{
    // The list's top edge inside the scroller: minus the scroll offset.
    if (const auto* list = getParentComponent())
        return list->getY();
    return 0;
}

void PMList::Item::mouseDown (const juce::MouseEvent&)
{
    // The list's position at the press is kept so mouseUp can tell whether the list scrolled
    // meanwhile.
    pressY = listY();
    pressed = true;
    repaint();
}

void PMList::Item::mouseUp (const juce::MouseEvent& event)
{
    if (! pressed)
        return;

    pressed = false;
    const bool inside = isOnWidget (*this, event);

    // A press during which the list scrolled is a scroll, not a click. A click on the selected
    // row loads it again: a revert to its file.
    juce::Component::SafePointer<Item> self (this);
    // One pixel of drift is allowed: with a press at Y -48 and a release at -48 or -49 this is a
    // click, while a release at -72 means the list scrolled a row and nothing is reported.
    if (inside && std::abs (listY() - pressY) <= 1 && listener != nullptr)
        listener->itemClicked (index);

    if (self != nullptr)
        repaint();
}

void PMList::Item::paint (juce::Graphics& g)
{
    if (selected)
        g.fillAll (Palette::listSelectedRow);

    g.setColour (Palette::buttonText);
    g.setFont (font);
    // Clear of the trash can on rows that have one.
    const int width = getWidth() - 5 - (deletable ? deleteButton.getWidth() + 2 : 0);
    g.drawText (elidedText (font, text, (float) width), juce::Rectangle<int> (5, 0, width, getHeight()),
                juce::Justification::centredLeft, false);
}

void PMList::Item::resized()
{
    if (deletable)
        deleteButton.setBounds (getWidth() - 20, 0, 20, getHeight());
}

void PMList::Item::simpleButtonClicked (PMSimpleButton*)
{
    if (listener != nullptr)
        listener->itemDeleteClicked (index);
}

PMList::PMList (Delegate* d, int id)
    : font (juce::Font (typefaces->semiBold).withHeight (14.0f)), listId (id), delegate (d)
{
}

PMList::~PMList()
{
    clearItems();
}

void PMList::addItem (const juce::String& text, int index, bool deletable, bool selected)
{
    // Every row copies the list's font at 13 pixels, and the list keeps that height for its own
    // painting afterwards.
    font.setHeight (13.0f);
    // The OwnedArray owns the row and deletes it in clearItems.
    auto* item = items.add (new Item (text, index, deletable, selected, font, this));
    addAndMakeVisible (item);
}

void PMList::clearItems()
{
    // Each row is detached from the list before the array deletes it.
    for (auto* item : items)
        removeChildComponent (item);
    items.clear();
}

void PMList::setSelectedIndex (int index)
{
    for (auto* item : items)
    {
        const bool shouldBeSelected = item->index == index;
        // Only rows whose state flips are repainted, so at most the old and the new highlight
        // redraw.
        if (item->selected != shouldBeSelected)
        {
            item->selected = shouldBeSelected;
            item->repaint();
        }
    }
}

void PMList::itemClicked (int index)
{
    // The highlight moves first, so the delegate already sees the clicked row selected.
    setSelectedIndex (index);
    if (delegate != nullptr)
        delegate->listItemClicked (listId, index);
}

void PMList::itemDeleteClicked (int index)
{
    if (delegate != nullptr)
        delegate->listItemDeleteClicked (listId, index);
}

void PMList::paint (juce::Graphics& g)
{
    // Rows cover the list and paint themselves; the list draws only when it is empty.
    if (! items.isEmpty())
        return;

    g.setColour (Palette::listBackground);
    g.setFont (font);
    // Text without a line break is drawn as one centred line; text with breaks is drawn in grey at
    // 12 pixels, fitted to at most 14 lines inside an 8-pixel margin.
    if (! emptyText.containsChar ('\n'))
    {
        g.drawText (emptyText, getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    g.setColour (juce::Colour (0xff9a9a9a));
    g.setFont (font.withHeight (12.0f));
    g.drawFittedText (emptyText, getLocalBounds().reduced (8), juce::Justification::centred, 14, 1.0f);
}

void PMList::resized()
{
    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, (int) (i * (double) rowHeight), getWidth(), rowHeight);
    repaint();
}
