#pragma once

#include "VantikOverlay.h"

#include "VantikButtons.h"

// The message panel: a card with an icon, a message and OK, or OK and CANCEL.
// The owner adds it hidden over the whole editor, sets its message and shows
// it; it hides itself when a button is clicked. Subclasses give the buttons
// other actions by overriding okButtonClicked and cancelButtonClicked.
class VantikAlertComponent : public juce::Component,
                             public vantik::overlay::Panel
{
public:
    explicit VantikAlertComponent (const juce::String& componentName);
    ~VantikAlertComponent() override;

    void paint (juce::Graphics&) override;

    // The message stays until the next call; no change notification.
    virtual void setMessage (const juce::String& message);
    // numButtons 1 shows OK alone, 2 shows OK and CANCEL; any other count
    // changes nothing. alertIconType: 1 warning, 3 success, 4 error.
    virtual void show (int numButtons, int alertIconType);
    void hide() override;
    // Both hide the panel here.
    virtual void okButtonClicked();
    virtual void cancelButtonClicked();
    // True for a panel nested in another panel (it takes the modal state
    // from its parent); false, the default, for the editor's own panels.
    virtual void setParentIsModal (bool isModal);

    juce::String getMessage() const { return titleText_.getText(); }
    // The icon layer shown: it is looked up again only when show is given
    // another icon type.
    const juce::Image& getLoadedIcon() const noexcept { return iconImage; }

protected:
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    juce::Image backgroundImage, iconImage;
    bool parentIsModal = false;
    int iconType = 1;
    int okImageType = 1, cancelImageType = 3;
    juce::Label titleText_ { "titleText_" };
    Vantik2StateKickButton okButton { "OK" }, cancelButton { "CANCEL" };
    vantik::overlay::ModalHandOver modal;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikAlertComponent)
};
