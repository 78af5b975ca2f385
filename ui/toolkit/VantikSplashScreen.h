#pragma once

#include "VantikOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The about panel: the product's picture with the version written on it.
// Modal while shown; any click anywhere on it hides it.
class VantikSplashScreen : public juce::Component,
                           public vantik::overlay::Panel
{
public:
    explicit VantikSplashScreen (const juce::String& componentName);
    ~VantikSplashScreen() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    virtual void show();
    void hide() override;

    // The version text, set without a change notification.
    void setVersionText (const juce::String& text);
    juce::Label& getVersionLabel() noexcept { return versionLabel_; }

protected:
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    juce::Image backgroundImage;
    juce::Label versionLabel_ { "versionLabel_" };
    vantik::overlay::ModalHandOver modal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikSplashScreen)
};
