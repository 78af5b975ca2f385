/*
 * Draws the toolkit's bitmap buttons from filmstrips: two-frame strips for a toggling button and a
 * momentary one, and four-frame strips for buttons that also show hover. Each setImage slices its
 * strip and repaints. Each paintButton picks a frame from the toggle, hover and press state and
 * stretches it over the bounds.
 */
#include "VantikButtons.h"

//==============================================================================
Vantik2StateButton::Vantik2StateButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
}

void Vantik2StateButton::setImage (const juce::Image& newImage)
{
    image.setImage (newImage, 2);
    repaint();
}

void Vantik2StateButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // If click toggling is turned off later, the button shows frame 1 only while held down.
    const bool on = getClickingTogglesState() ? getToggleState() : down;
    image.drawFrame (g, on ? 1 : 0, getLocalBounds());
}

//==============================================================================
Vantik2StateKickButton::Vantik2StateKickButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (false);
}

void Vantik2StateKickButton::setImage (const juce::Image& newImage)
{
    image.setImage (newImage, 2);
    repaint();
}

void Vantik2StateKickButton::paintButton (juce::Graphics& g, bool, bool down)
{
    image.drawFrame (g, down ? 1 : 0, getLocalBounds());
}

//==============================================================================
Vantik4StateButton::Vantik4StateButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
}

void Vantik4StateButton::setImage (const juce::Image& newImage)
{
    image.setImage (newImage, 4);
    repaint();
}

int Vantik4StateButton::getImageFrameHeight() const
{
    // Integer division, as in the filmstrip: a 203-pixel-high image gives frames 50 high.
    return image.getImage().isValid() ? image.getImage().getHeight() / 4 : 0;
}

int Vantik4StateButton::getImageWidth() const
{
    return image.getImage().isValid() ? image.getImage().getWidth() : 0;
}

void Vantik4StateButton::drawFrame (juce::Graphics& g, int frame) const
{
    // A disabled button is drawn faded at 40% opacity.
    g.setOpacity (isEnabled() ? 1.0f : 0.4f);
    image.drawFrame (g, frame, getLocalBounds());
}

void Vantik4StateButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    int frame;

    // Toggling: off shows 0, or 1 when hovered, and on shows 3, or 2 when hovered; otherwise a
    // press shows 2 and a hover 1.
    if (getClickingTogglesState())
        frame = getToggleState() ? (highlighted ? 2 : 3) : (highlighted ? 1 : 0);
    else
        frame = down ? 2 : (highlighted ? 1 : 0);

    drawFrame (g, frame);
}

//==============================================================================
void Vantik4StateButton3PDT::paintButton (juce::Graphics& g, bool, bool down)
{
    int frame = 0;

    // Hover is ignored here; a button that does not toggle always shows frame 0, even while
    // pressed.
    if (getClickingTogglesState())
        frame = getToggleState() ? (down ? 3 : 2) : (down ? 1 : 0);

    drawFrame (g, frame);
}
