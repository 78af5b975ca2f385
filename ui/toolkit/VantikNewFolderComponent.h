#pragma once

#include "VantikOverlay.h"

#include "VantikAlertComponent.h"

// Asks for a folder name and creates that folder in the file browser's
// current folder. Nested in a file browser: it takes the modal state from the
// browser while shown, and its own alert takes it in turn for an error.
class VantikNewFolderComponent : public juce::Component,
                                 public juce::Timer,
                                 public vantik::overlay::Panel
{
public:
    VantikNewFolderComponent (const juce::String& componentName, juce::FileBrowserComponent* browser,
                              const juce::String& prompt);
    ~VantikNewFolderComponent() override;

    void paint (juce::Graphics&) override;

    virtual void setParentIsModal (bool isModal);
    // Empties the name box, takes the modal state; OK follows the name box
    // (disabled while it is empty), checked every 200 ms while shown.
    virtual void show();
    void hide() override;

    // OK: creates the folder named in the box (made a legal file name) in the
    // browser's current folder, refreshes the browser and hides; an existing
    // name or a failure shows an error and keeps the panel open.
    void createFolder();

    void timerCallback() override;

    juce::TextEditor& getNameBox() noexcept { return textEditor_; }
    VantikAlertComponent& getAlert() noexcept { return alertComponent_; }

protected:
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    juce::Image backgroundImage;
    bool parentIsModal = false;
    juce::Label titleText_ { "titleText_" };
    juce::TextEditor textEditor_ { "textEditor_" };
    Vantik2StateKickButton okButton { "OK" }, cancelButton { "CANCEL" };
    VantikAlertComponent alertComponent_ { "alertComponent_" };
    juce::FileBrowserComponent* browser = nullptr;
    vantik::overlay::ModalHandOver modal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikNewFolderComponent)
};
