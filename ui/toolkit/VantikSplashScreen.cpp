/*
 * Builds the about panel from an embedded picture, sizes it to that picture, and places a white
 * version label on it. Showing and hiding go through one ModalHandOver with no modal parent. While
 * it is shown, a click on it hides it, and input to other components of its own window is blocked.
 */
#include "VantikSplashScreen.h"

#include "EmbeddedImage.h"
#include "VantikOverlay.h"

#include <BinaryData.h>

VantikSplashScreen::VantikSplashScreen (const juce::String& componentName)
    : juce::Component (componentName)
{
    backgroundImage = vantik::embeddedImage (BinaryData::aboutPanelPng, BinaryData::aboutPanelPngSize);
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());

    addAndMakeVisible (versionLabel_);
    // These are pixel coordinates within the picture, which holds because the panel is exactly the
    // picture's size.
    versionLabel_.setBounds (150, 133, 100, 16);
    versionLabel_.setJustificationType (juce::Justification::bottomLeft);
    versionLabel_.setColour (juce::Label::textColourId, juce::Colours::white);
    // A click on the version text is a click on the picture: it closes too.
    versionLabel_.setInterceptsMouseClicks (false, false);

    setVisible (false);
}

VantikSplashScreen::~VantikSplashScreen() = default;

void VantikSplashScreen::show()
{
    modal.show (*this, false);
}

void VantikSplashScreen::hide()
{
    modal.hide (*this);
}

void VantikSplashScreen::setVersionText (const juce::String& text)
{
    versionLabel_.setText (text, juce::dontSendNotification);
}

void VantikSplashScreen::mouseDown (const juce::MouseEvent&)
{
    hide();
}

bool VantikSplashScreen::canModalEventBeSentToComponent (const juce::Component* target)
{
    return vantik::overlay::isInAnotherWindow (*this, target);
}

void VantikSplashScreen::paint (juce::Graphics& g)
{
    g.drawImage (backgroundImage, getLocalBounds().toFloat());
}
