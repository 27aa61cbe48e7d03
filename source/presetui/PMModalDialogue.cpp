/*
 * Shades the whole owner and draws a 250 by 120 panel centred on it, with a title, a message and
 * Delete and Cancel buttons. Either button reports to the delegate with dialogueId, whether Delete
 * was chosen, and the two context values, and then takes the dialogue off its parent.
 */
#include "presetui/PMModalDialogue.h"
#include "look/Palette.h"

PMModalDialogue::PMModalDialogue (juce::Component* owner, Delegate* d, int id)
    : dialogueId (id),
      font (typefaces->regular),
      parent (owner),
      delegate (d)
{
    titleLabel.setFont (font.withHeight (22.0f));
    messageLabel.setFont (font.withHeight (16.0f));
    titleLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setJustificationType (juce::Justification::centred);

    using PMResources::image;
    const auto deletePicture = image ("pm_btn_delete_png");
    const auto cancelPicture = image ("pm_btn_cancel_png");
    confirmButton.setImages (deletePicture, image ("pm_btn_delete_pressed_png"), deletePicture, 48.0f, 24.0f);
    cancelButton.setImages (cancelPicture, image ("pm_btn_cancel_pressed_png"), cancelPicture, 48.0f, 24.0f);
    confirmButton.text = "Delete";
    cancelButton.text = "Cancel";
    confirmButton.delegate = this;
    cancelButton.delegate = this;

    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageLabel);
}

void PMModalDialogue::paint (juce::Graphics& g)
{
    g.fillAll (Palette::dialogueShade);
    g.setColour (Palette::dialoguePanel);
    // The panel is centred: its corner lies 125 left of and 60 above the middle.
    g.fillRoundedRectangle ((float) getWidth() / 2.0f - 125.0f, (float) getHeight() / 2.0f - 60.0f, 250.0f, 120.0f, 4.0f);
}

void PMModalDialogue::resized()
{
    const float a = (float) getWidth() / 2.0f - 125.0f;
    const float c = (float) getHeight() / 2.0f - 60.0f;

    // Children use offsets from the panel's corner (a, c): in a 500 by 400 dialogue, a = 125 and c
    // = 140, so Delete sits at (317, 226).
    confirmButton.setBounds ((int) (a + 192.0f), (int) (c + 86.0f), 48, 24);
    cancelButton.setBounds ((int) (a + 134.0f), (int) (c + 86.0f), 48, 24);
    titleLabel.setBounds ((int) (a + 5.0f), (int) (c + 10.0f), 240, 20);
    messageLabel.setBounds ((int) (a + 5.0f), (int) (c + 45.0f), 240, 15);
}

void PMModalDialogue::simpleButtonClicked (PMSimpleButton* button)
{
    // Presses from any other button are ignored.
    if (button != &confirmButton && button != &cancelButton)
        return;

    if (delegate != nullptr)
        delegate->dialogueFinished (dialogueId, button == &confirmButton, contextA, contextB);

    // The dialogue is only removed from its parent here, not deleted.
    if (parent != nullptr)
        parent->removeChildComponent (this);
}
