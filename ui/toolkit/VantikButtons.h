#pragma once

#include "Filmstrip.h"

// Image buttons: each draws one frame of its strip (the whole strip split into
// two or four frames) stretched over its bounds, chosen from the button's
// state. Clicks, toggle state, radio groups and callbacks are juce::Button's.
// Without an image a button draws nothing but still clicks: an invisible hot
// spot over the artwork beneath it.

// Two frames: 0 off, 1 on. A toggle button: it shows its toggle state, or
// while clicking does not toggle, whether it is held down.
class Vantik2StateButton : public juce::Button
{
public:
    explicit Vantik2StateButton (const juce::String& name);
    void setImage (const juce::Image& image);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    Filmstrip image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vantik2StateButton)
};

// Two frames: 0 up, 1 pressed. A momentary button: it shows frame 1 only
// while held down, even if clicking is later made to toggle its state.
class Vantik2StateKickButton : public juce::Button
{
public:
    explicit Vantik2StateKickButton (const juce::String& name);
    void setImage (const juce::Image& image);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    Filmstrip image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vantik2StateKickButton)
};

// Four frames, a toggle button. While toggling, frames 0 to 3 read: off,
// off under the mouse, on under the mouse, on. Drawn at 40 percent opacity
// while it (or any parent) is disabled.
class Vantik4StateButton : public juce::Button
{
public:
    explicit Vantik4StateButton (const juce::String& name);
    void setImage (const juce::Image& image);

    virtual int getImageFrameHeight() const;   // image height / 4, 0 without an image
    virtual int getImageWidth() const;         // 0 without an image

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // Draws `frame` at full opacity when enabled, at 40 percent when not.
    void drawFrame (juce::Graphics& g, int frame) const;

private:
    Filmstrip image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vantik4StateButton)
};

// The footswitch: frames 0 off, 1 off and pressed, 2 on, 3 on and pressed.
class Vantik4StateButton3PDT : public Vantik4StateButton
{
public:
    using Vantik4StateButton::Vantik4StateButton;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
