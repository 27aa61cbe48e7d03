/*
 * Runs the overlay in which a new preset's name is typed. Each edit trims the name and asks the
 * delegate both whether it is acceptable and whether it exists. From the answers it shows the
 * reason, and either Save or Overwrite, which share one place. Save, Overwrite and Return pass
 * pendingData and targetCategory, set from outside, to saveAsConfirmed; the data is dropped only
 * when that returns true. Cancel and Escape drop the data and then call saveAsCancelled.
 */
#include "presetui/PMSaveAs.h"
#include "look/Palette.h"

PMSaveAs::PMSaveAs (Delegate* d)
    : nameLabelImage (PMResources::image ("pm_lbl_preset_name_png")),
      delegate (d)
{
    // The editor's own background and outlines are transparent, so the rounded field drawn in
    // paint shows through.
    nameInput.setMultiLine (false);
    nameInput.setColour (juce::TextEditor::backgroundColourId, Palette::transparent);
    nameInput.setColour (juce::TextEditor::textColourId, Palette::nameText);
    nameInput.setColour (juce::TextEditor::outlineColourId, Palette::transparent);
    nameInput.setColour (juce::TextEditor::shadowColourId, Palette::transparent);
    nameInput.setColour (juce::TextEditor::focusedOutlineColourId, Palette::transparent);
    nameInput.setColour (juce::TextEditor::highlightColourId, Palette::nameText);
    nameInput.setColour (juce::TextEditor::highlightedTextColourId, Palette::nameField);
    nameInput.setColour (juce::CaretComponent::caretColourId, Palette::nameText);
    nameInput.setFont (juce::Font (typefaces->regular).withHeight (18.0f));
    nameInput.addListener (this);

    using PMResources::image;
    const auto cancelPicture = image ("pm_btn_cancel_png");
    const auto savePicture = image ("pm_btn_saveas_save_png");
    const auto overwritePicture = image ("pm_btn_overwrite_png");
    cancelButton.setImages (cancelPicture, image ("pm_btn_cancel_pressed_png"), cancelPicture, 48.0f, 24.0f);
    // Only Save has a separate inactive picture, shown while updateButtons keeps it inactive.
    saveButton.setImages (savePicture, image ("pm_btn_saveas_save_pressed_png"), image ("pm_btn_saveas_save_inactive_png"), 56.0f, 24.0f);
    overwriteButton.setImages (overwritePicture, image ("pm_btn_overwrite_pressed_png"), overwritePicture, 56.0f, 24.0f);
    cancelButton.text = "Cancel";
    saveButton.text = "Save";
    overwriteButton.text = "Overwrite";

    for (auto* button : { &cancelButton, &saveButton, &overwriteButton })
    {
        button->delegate = this;
        addAndMakeVisible (*button);
    }
    addAndMakeVisible (nameInput);
}

PMSaveAs::~PMSaveAs()
{
    // The listener added in the constructor is removed before the editor is destroyed.
    nameInput.removeListener (this);
}

void PMSaveAs::paint (juce::Graphics& g)
{
    const float cx = (float) getWidth() / 2.0f;
    const float cy = (float) getHeight() / 2.0f;

    g.fillAll (Palette::dialogueShade);
    g.setColour (Palette::dialoguePanel);
    // The panel is 214 by 78, centred; the name field drawn inside it lines up with nameInput's
    // bounds in resized.
    g.fillRoundedRectangle (cx - 107.0f, cy - 28.0f, 214.0f, 78.0f, 4.0f);
    g.setColour (Palette::nameField);
    g.fillRoundedRectangle (cx - 100.0f, cy - 9.6f, 200.0f, 24.0f, 4.0f);
    if (nameLabelImage.isValid())
        g.drawImage (nameLabelImage, { cx - 100.0f, cy - 20.6f, 53.0f, 7.0f });

    if (problem.isNotEmpty())
    {
        // Left of Cancel, under the field: as wide as the box leaves beside the buttons.
        g.setColour (Palette::dialogueWarning);
        g.setFont (juce::Font (typefaces->regular).withHeight (11.0f));
        // The reason gets 84 pixels beside the buttons and wraps to at most two lines.
        g.drawFittedText (problem, juce::Rectangle<float> (cx - 100.0f, cy + 19.4f, 84.0f, 24.0f).toNearestInt(),
                          juce::Justification::centredLeft, 2, 1.0f);
    }
}

void PMSaveAs::resized()
{
    const float fx = (float) getWidth() / 2.0f - 100.0f;
    const float fy = (float) getHeight() / 2.0f - 9.6f;
    const float r = fx + 200.0f;

    // Save and Overwrite take the same spot at the field's right edge; updateButtons keeps only
    // one visible.
    saveButton.setBounds ((int) (r - 56.0f), (int) (fy + 29.0f), 56, 24);
    overwriteButton.setBounds ((int) (r - 56.0f), (int) (fy + 29.0f), 56, 24);
    cancelButton.setBounds ((int) (r - 112.0f), (int) (fy + 29.0f), 48, 24);
    nameInput.setBounds (juce::roundToInt (fx), juce::roundToInt (fy), 200, 24);
}

void PMSaveAs::showProblem (const juce::String& text)
{
    // Repaints only when the message actually changes, since updateButtons calls this on every
    // keystroke.
    if (problem != text)
    {
        problem = text;
        repaint();
    }
}

void PMSaveAs::updateButtons()
{
    const auto text = nameInput.getText().trim();   // the name as it will be saved
    bool active = false;

    // A name that cannot be saved says why as it is typed and never offers Save; an existing one
    // offers Overwrite instead. An empty field needs no words.
    const auto why = text.isEmpty() || delegate == nullptr ? juce::String() : delegate->presetNameProblem (text);
    showProblem (why);

    // A name must be at least two characters after trimming: "a" leaves Save visible but inactive,
    // and "ab" is checked against the category.
    if (text.length() > 1 && why.isEmpty())
    {
        const bool exists = delegate != nullptr && delegate->presetNameExists (targetCategory, text);
        overwriteButton.setVisible (exists);
        saveButton.setVisible (! exists);
        // Save becomes active only for a name not yet in targetCategory.
        active = ! exists;
    }
    else
    {
        saveButton.setVisible (true);
        overwriteButton.setVisible (false);
    }

    // The button repaints only when its active state flips.
    if (saveButton.active != active)
    {
        saveButton.active = active;
        saveButton.repaint();
    }
}

void PMSaveAs::simpleButtonClicked (PMSimpleButton* button)
{
    if (button == &saveButton || button == &overwriteButton)
    {
        // Only a save that happened uses up the data; a refused name leaves the entry as it was.
        if (delegate != nullptr && delegate->saveAsConfirmed (targetCategory, nameInput.getText().trim(), pendingData.get()))
            pendingData.reset();
    }
    else if (button == &cancelButton)
    {
        // The data is dropped before the delegate hears of the cancel.
        pendingData.reset();
        if (delegate != nullptr)
            delegate->saveAsCancelled();
    }
}

void PMSaveAs::textEditorTextChanged (juce::TextEditor&)
{
    updateButtons();
}

void PMSaveAs::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return saves a new name only; it never overwrites.
    if (saveButton.isVisible() && saveButton.active)
        simpleButtonClicked (&saveButton);
}

void PMSaveAs::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Escape takes the same path as the Cancel button.
    simpleButtonClicked (&cancelButton);
}

// Losing focus leaves the overlay open and its text unchanged.
void PMSaveAs::textEditorFocusLost (juce::TextEditor&) {}
