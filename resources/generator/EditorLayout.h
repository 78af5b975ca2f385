// Where the editor's controls sit on the 325 x 500 background, in background
// pixels. The background prints every label beside these rectangles, and each
// control's filmstrip starts from the background under its rectangle.

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace artwork::layout
{

constexpr int width = 325;
constexpr int height = 500;

const juce::Rectangle<int> fileButton { 6, 3, 58, 26 };
const juce::Rectangle<int> presetMenu { 67, 3, 192, 26 };
const juce::Rectangle<int> presetDec { 263, 3, 29, 26 };
const juce::Rectangle<int> presetInc { 292, 3, 29, 26 };
const juce::Rectangle<int> inputMeter { 5, 36, 77, 16 };
const juce::Rectangle<int> inputPeak { 75, 36, 7, 16 };
const juce::Rectangle<int> abButton { 92, 35, 62, 23 };
const juce::Rectangle<int> abCopy { 163, 30, 75, 25 };
const juce::Rectangle<int> bypass { 222, 400, 90, 99 };
const juce::Rectangle<int> inputVol { 22, 66, 41, 42 };
const juce::Rectangle<int> dryWet { 263, 66, 41, 42 };
const juce::Rectangle<int> overdrive { 17, 176, 96, 95 };
const juce::Rectangle<int> tone { 113, 176, 96, 95 };
const juce::Rectangle<int> level { 209, 176, 96, 95 };
const juce::Rectangle<int> overdriveType { 12, 301, 113, 125 };
const juce::Rectangle<int> about { 15, 425, 109, 58 };

// Click areas over the five pedal-type names, top to bottom.
const std::array<juce::Rectangle<int>, 5> typeNames { { { 130, 288, 54, 11 }, { 130, 305, 43, 11 },
                                                        { 130, 323, 31, 11 }, { 130, 340, 40, 11 },
                                                        { 130, 358, 26, 11 } } };
const std::array<const char*, 5> typeNameTexts { "Blues", "Boutique", "Mad", "Modern", "Pro" };

const std::array<juce::Rectangle<int>, 4> oversampling { { { 100, 107, 21, 14 }, { 135, 107, 21, 14 },
                                                           { 170, 107, 21, 14 }, { 205, 107, 21, 14 } } };
const std::array<const char*, 4> oversamplingTexts { "1x", "2x", "4x", "8x" };

// Frames of the strips the editor splits by count: each value knob turns over
// 101 frames, the type selector has one per pedal type, the meter lights 0 to
// 10 segments, and the clip light is off or on.
constexpr int knobFrames = 101;
constexpr int typeKnobFrames = (int) typeNames.size();
constexpr int meterFrames = 11;
constexpr int clipLightFrames = 2;

// Sizes of the round controls, shared by the background (shadows, leader
// lines) and the strips.
constexpr float smallKnobRadius = 11.5f;
constexpr float bigKnobRadius = 28.0f;
constexpr float typeKnobRadius = 24.0f;
constexpr float typeTickInner = 46.0f;
constexpr float typeTickOuter = 52.0f;

// The footswitch's LED and switch centres.
const juce::Point<float> footswitchLed { 267.0f, 416.0f };
const juce::Point<float> footswitchCentre { 267.0f, 460.5f };

// The type selector's spindle, and where its pointer aims for pedal type i:
// the left end of the name's baseline middle, so every frame points at a name.
const juce::Point<float> typeSelectorCentre { 60.0f, 364.0f };

inline juce::Point<float> typeNameAnchor (int i)
{
    const auto r = typeNames[(size_t) i].toFloat();
    return { r.getX() + 1.0f, r.getCentreY() };
}

// Pointer angle of pedal type i (radians, clockwise from twelve o'clock).
inline float typeSelectorAngle (int i)
{
    const auto d = typeNameAnchor (i) - typeSelectorCentre;
    return std::atan2 (d.x, -d.y);
}

} // namespace artwork::layout
