// The artwork as the editor and its panels put it together: every control
// strip continues the background at its bounds (no visible seam round any
// frame), and review snapshots of the whole window and of every panel go to
// <build>/snapshots/artwork-*.png.

#include "EditorLayout.h"
#include "UiTestSupport.h"

#include <BinaryData.h>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

namespace layout = artwork::layout;

// Decodes embedded image bytes in any format JUCE recognises; bytes it can't read give an invalid
// Image. Each call decodes afresh, so composeEditor decodes every strip again for each scene.
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// The editor's controls that have a strip, in the editor's z-order, with the
// bounds they are drawn into.
struct Strip
{
    // Name of the editor child the strip belongs to. frameFor picks a frame by this text, so the
    // two copy faces share one name.
    const char* control;
    const char* data;
    int size;
    // How many equal-height frames are stacked top to bottom in the image; drawFrame divides the
    // image height by it.
    int frames;
    // Editor rectangle the frame is scaled into; the border test compares exactly its outermost
    // ring of pixels.
    juce::Rectangle<int> bounds;
};

// Pastes the symbol together with its Size suffix, so a row's bytes and byte count always come
// from the same embedded resource.
#define TORVANE_STRIP(control, symbol, frames, bounds) \
    { control, BinaryData::symbol, BinaryData::symbol##Size, frames, bounds }

// Drawn in this order, so a later strip covers an earlier one where bounds overlap. abCopyButton_
// has one row per face: composeEditor draws only one of them, and the border test checks both.
const Strip strips[] = {
    TORVANE_STRIP ("fileButton_", fileButtonPng, 2, layout::fileButton),
    TORVANE_STRIP ("presetDecButton_", presetDecButtonPng, 2, layout::presetDec),
    TORVANE_STRIP ("presetIncButton_", presetIncButtonPng, 2, layout::presetInc),
    TORVANE_STRIP ("inputMeter_", inputMeterPng, layout::meterFrames, layout::inputMeter),
    TORVANE_STRIP ("inputPeak_", inputPeakPng, layout::clipLightFrames, layout::inputPeak),
    TORVANE_STRIP ("abButton_", abButtonPng, 2, layout::abButton),
    TORVANE_STRIP ("abCopyButton_", abCopyAtoBPng, 2, layout::abCopy),
    TORVANE_STRIP ("abCopyButton_", abCopyBtoAPng, 2, layout::abCopy),
    TORVANE_STRIP ("bypassButton_", bypassButtonPng, 4, layout::bypass),
    TORVANE_STRIP ("inputVolKnob_", inputVolKnobPng, layout::knobFrames, layout::inputVol),
    TORVANE_STRIP ("overdriveKnob_", overdriveKnobPng, layout::knobFrames, layout::overdrive),
    TORVANE_STRIP ("toneKnob_", toneKnobPng, layout::knobFrames, layout::tone),
    TORVANE_STRIP ("levelKnob_", levelKnobPng, layout::knobFrames, layout::level),
    TORVANE_STRIP ("dryWetKnob_", dryWetKnobPng, layout::knobFrames, layout::dryWet),
    TORVANE_STRIP ("overdriveTypeKnob_", overdriveTypeKnobPng, layout::typeKnobFrames, layout::overdriveType),
    TORVANE_STRIP ("oversampling1xButton_", oversampling1xButtonPng, 2, layout::oversampling[0]),
    TORVANE_STRIP ("oversampling2xButton_", oversampling2xButtonPng, 2, layout::oversampling[1]),
    TORVANE_STRIP ("oversampling4xButton_", oversampling4xButtonPng, 2, layout::oversampling[2]),
    TORVANE_STRIP ("oversampling8xButton_", oversampling8xButtonPng, 2, layout::oversampling[3]),
};

#undef TORVANE_STRIP

// One frame of a strip drawn into its bounds, as the filmstrip controls draw it.
void drawFrame (juce::Graphics& g, const Strip& strip, const juce::Image& image, int frame)
{
    // Integer division: bypassButtonPng is 396 high with 4 frames, so frameHeight is 99 and frame
    // 2 is read from rows 198 to 296. The full frame width is scaled into the bounds, and frame
    // must lie in 0 to frames − 1.
    const int frameHeight = image.getHeight() / strip.frames;
    g.drawImage (image, strip.bounds.getX(), strip.bounds.getY(), strip.bounds.getWidth(), strip.bounds.getHeight(),
                 0, frame * frameHeight, image.getWidth(), frameHeight);
}

// The 325 by 500 RGBA background that every composition and the border test start from.
juce::Image background()
{
    return decode (BinaryData::backgroundPng, BinaryData::backgroundPngSize);
}

// Largest difference of any colour channel along the one-pixel border of r.
int largestBorderDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> r)
{
    // Only red, green and blue count, so a change in alpha alone goes unseen. Corners are compared
    // twice, which cannot change a maximum. For example, pixels (120, 80, 40) and (118, 83, 40)
    // give 3.
    int largest = 0;
    const auto compare = [&] (int x, int y) {
        const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
        largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                              std::abs (p.getBlue() - q.getBlue()));
    };
    for (int x = r.getX(); x < r.getRight(); ++x)
    {
        compare (x, r.getY());
        compare (x, r.getBottom() - 1);
    }
    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        compare (r.getX(), y);
        compare (r.getRight() - 1, y);
    }
    return largest;
}

// Each frame of each strip goes onto its own fresh copy of the background, so no frame leaves
// pixels behind for the next. Its border must then match the background to within 4 per channel.
TEST (ArtworkSnapshots, EveryStripFrameContinuesTheBackgroundAtItsBorder)
{
    const auto bg = background();
    for (const auto& strip : strips)
    {
        const auto image = decode (strip.data, strip.size);
        for (int frame = 0; frame < strip.frames; ++frame)
        {
            auto composed = bg.createCopy();
            {
                // The Graphics gets its own block so that it is gone before the composed pixels
                // are read.
                juce::Graphics g (composed);
                drawFrame (g, strip, image, frame);
            }
            EXPECT_LE (largestBorderDifference (composed, bg, strip.bounds), 4)
                << strip.control << " frame " << frame;
        }
    }
}

//==============================================================================
// Review snapshots.

struct Scene
{
    // The snapshot name, which writeSnapshot writes under the artwork- prefix.
    const char* name;
    double knobs;      // all five value knobs
    int pedalType;     // 0..4
    int footswitch;    // 0 off, 1 off pressed, 2 on, 3 on pressed
    int meter;         // 0..10
    bool clip;
    int channel;       // 0 A, 1 B
    int oversampling;  // 0..3
    bool keysPressed;  // menu, preset and copy keys held down
};

// editor-minimum shows the knobs, pedal type, footswitch, meter, clip light and keys at frame 0,
// and editor-maximum shows them at their last frames. scenes[2] is also the editor under the
// click-area and panel snapshots.
const Scene scenes[] = {
    { "editor-minimum", 0.0, 0, 0, 0, false, 0, 0, false },
    { "editor-quarter", 0.25, 1, 1, 3, false, 0, 1, false },
    { "editor-middle", 0.5, 2, 2, 5, false, 1, 2, false },
    { "editor-three-quarters", 0.75, 3, 2, 8, false, 1, 3, false },
    { "editor-maximum", 1.0, 4, 3, 10, true, 0, 3, true },
};

// The Knob_ branch also requires knobFrames frames, which keeps overdriveTypeKnob_ off it as long
// as typeKnobFrames differs from knobFrames. With 101 knob frames, knobs 0.25 gives
// roundToInt(25.0) = 25, and 1.0 gives frame 100.
int frameFor (const Strip& strip, const Scene& scene)
{
    const juce::String control (strip.control);
    if (control.endsWith ("Knob_") && strip.frames == layout::knobFrames)
        return juce::roundToInt (scene.knobs * (layout::knobFrames - 1));
    if (control == "overdriveTypeKnob_") return scene.pedalType;
    if (control == "bypassButton_") return scene.footswitch;
    if (control == "inputMeter_") return scene.meter;
    if (control == "inputPeak_") return scene.clip ? 1 : 0;
    if (control == "abButton_") return scene.channel;
    if (control.startsWith ("oversampling"))
        return control == juce::String ("oversampling") + juce::String (1 << scene.oversampling) + "xButton_" ? 1 : 0;
    // Every strip not matched above falls through to here. In this table that means the file
    // button, the preset step buttons and both copy faces, which show frame 1 while keys are held.
    return scene.keysPressed ? 1 : 0;
}

// Background first, then every strip at the scene's frame in table order, then the preset name.
// The two copy-face rows share one name, so the face is chosen by its data pointer.
juce::Image composeEditor (const Scene& scene)
{
    auto image = background().createCopy();
    juce::Graphics g (image);
    for (const auto& strip : strips)
    {
        const bool isCopyFace = juce::String (strip.control) == "abCopyButton_";
        // On channel 1 only the BtoA face is drawn, and on channel 0 only AtoB. For example,
        // channel 0 with the BtoA row gives true == false, so that row is skipped.
        const bool copyFaceForChannel = (strip.data == BinaryData::abCopyBtoAPng) == (scene.channel == 1);
        if (! isCopyFace || copyFaceForChannel)
            drawFrame (g, strip, decode (strip.data, strip.size), frameFor (strip, scene));
    }
    // The preset name, as the preset menu's label draws it (black, centred).
    g.setColour (juce::Colours::black);
    g.setFont (15.0f);
    // At most one line, inset by 5 horizontally and 1 vertically, so a long name is fitted into
    // that line rather than wrapped.
    g.drawFittedText ("Crunch Rhythm", layout::presetMenu.reduced (5, 1),
                      juce::Justification::centred, 1);
    return image;
}

// The middle scene with every control's bounds and every click area outlined,
// to check that the printed names and the logo lie under their click areas.
juce::Image composeClickAreas (const juce::Image& editor)
{
    // Strip bounds are outlined in cyan at 60 percent, then the click areas in magenta at 80
    // percent. Magenta comes last, so it stays on top where an outline crosses a strip's.
    const juce::Rectangle<int> clickAreas[] = { layout::typeNames[0], layout::typeNames[1], layout::typeNames[2],
                                                layout::typeNames[3], layout::typeNames[4], layout::about,
                                                layout::presetMenu };
    auto image = editor.createCopy();
    juce::Graphics g (image);
    g.setColour (juce::Colours::cyan.withAlpha (0.6f));
    for (const auto& strip : strips)
        g.drawRect (strip.bounds, 1);
    g.setColour (juce::Colours::magenta.withAlpha (0.8f));
    for (const auto& area : clickAreas)
        g.drawRect (area, 1);
    return image;
}

void drawImageAt (juce::Graphics& g, const char* data, int size, int x, int y)
{
    g.drawImageAt (decode (data, size), x, y);
}

void drawButtonFace (juce::Graphics& g, const char* data, int size, juce::Rectangle<int> bounds, int frame = 0)
{
    const auto face = decode (data, size);
    // The source is a fixed 132 by 51 cell starting at row frame × 51. That fits the 132 by 102
    // two-frame button images: frame 0 is the top half and frame 1 the bottom. Every caller passes
    // 132 by 51 bounds, so nothing is scaled.
    g.drawImage (face, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 0, frame * 51, 132, 51);
}

void drawPanelText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> bounds)
{
    g.setColour (juce::Colours::white);
    g.setFont (15.0f);
    // White text, wrapped over up to 10 lines, centred in bounds inset by 5 and 1 pixels.
    g.drawFittedText (text, bounds.reduced (5, 1), juce::Justification::centred, 10);
}

// Layers an alert over a copy of the editor: the panel background, the icon, the message in a 261
// by 181 box at 32, 136, and the buttons. Any numButtons other than 1 gives the two-button layout.
juce::Image composeAlert (const juce::Image& editor, const char* icon, int iconSize, int numButtons,
                          const juce::String& message)
{
    auto image = editor.createCopy();
    juce::Graphics g (image);
    drawImageAt (g, BinaryData::panelBackgroundPng, BinaryData::panelBackgroundPngSize, 0, 0);
    const auto iconImage = decode (icon, iconSize);
    // The icon is centred on half of 325, the window width, with its top at y 12.
    g.drawImageAt (iconImage, juce::roundToInt (325 * 0.5f) - iconImage.getWidth() / 2, 12);
    drawPanelText (g, message, { 32, 136, 261, 181 });
    if (numButtons == 1)
    {
        // Centred: (325 − 132) / 2 = 96.5, drawn at 97.
        drawButtonFace (g, BinaryData::okButtonPng, BinaryData::okButtonPngSize, { 97, 328, 132, 51 });
    }
    else
    {
        // OK sits at 16 and Cancel at 179, with Cancel shown in its frame 1 face.
        drawButtonFace (g, BinaryData::okButtonPng, BinaryData::okButtonPngSize, { 16, 328, 132, 51 });
        drawButtonFace (g, BinaryData::cancelButtonPng, BinaryData::cancelButtonPngSize, { 179, 328, 132, 51 }, 1);
    }
    return image;
}

// Layers a browser over the editor: background, title image, a grey 1-pixel frame round the 325 by
// 500 window, the caller's confirm face above Cancel, and when saving a half-transparent
// new-folder button.
juce::Image composeBrowser (const juce::Image& editor, const char* title, int titleSize,
                            const char* ok, int okSize, bool withNewFolder)
{
    auto image = editor.createCopy();
    juce::Graphics g (image);
    drawImageAt (g, BinaryData::fileBrowserBackgroundPng, BinaryData::fileBrowserBackgroundPngSize, 0, 0);
    drawImageAt (g, title, titleSize, 0, 0);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (0, 0, 325, 500, 1);
    drawButtonFace (g, ok, okSize, { 179, 357, 132, 51 });
    drawButtonFace (g, BinaryData::cancelButtonPng, BinaryData::cancelButtonPngSize, { 179, 407, 132, 51 });
    if (withNewFolder)
    {
        // Restores full opacity when the block ends, so the placeholder text below is not drawn at
        // half.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.5f); // disabled until the browser is inside the presets folder
        drawButtonFace (g, BinaryData::newFolderButtonPng, BinaryData::newFolderButtonPngSize, { 16, 357, 132, 51 });
    }
    // Where the file browser component goes.
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.setFont (13.0f);
    g.drawText ("(file browser)", juce::Rectangle<int> (12, 80, 300, 275), juce::Justification::centred);
    return image;
}

// Drawn over the save browser rather than the editor. A dark 280 by 24 field at 23, 229 holds the
// name Leads, with a 45 percent white outline, and the OK and Cancel faces are unpressed.
juce::Image composeNewFolder (const juce::Image& browser)
{
    auto image = browser.createCopy();
    juce::Graphics g (image);
    drawImageAt (g, BinaryData::panelBackgroundPng, BinaryData::panelBackgroundPngSize, 0, 0);
    drawPanelText (g, "Please enter the name of the new folder:", { 0, 169, 325, 60 });
    g.setColour (juce::Colour (0xff121011));
    g.fillRect (23, 229, 280, 24);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.drawRect (23, 229, 280, 24);
    g.setColour (juce::Colours::white);
    g.drawText ("Leads", juce::Rectangle<int> (28, 229, 270, 24), juce::Justification::centredLeft);
    drawButtonFace (g, BinaryData::okButtonPng, BinaryData::okButtonPngSize, { 16, 328, 132, 51 });
    drawButtonFace (g, BinaryData::cancelButtonPng, BinaryData::cancelButtonPngSize, { 179, 328, 132, 51 });
    return image;
}

// This drawImage overload scales the about image to fill the 325 by 500 window. The version text
// is fitted bottom-left into 150, 133, 100, 16, reduced to 90 by 14.
juce::Image composeAbout (const juce::Image& editor)
{
    auto image = editor.createCopy();
    juce::Graphics g (image);
    g.drawImage (decode (BinaryData::aboutPanelPng, BinaryData::aboutPanelPngSize), juce::Rectangle<float> (0, 0, 325, 500));
    g.setColour (juce::Colours::white);
    g.setFont (15.0f);
    g.drawFittedText ("1.1.0 (64bit)", juce::Rectangle<int> (150, 133, 100, 16).reduced (5, 1),
                      juce::Justification::bottomLeft, 1);
    return image;
}

// Every button face, up and pressed, and at the 50 percent of a disabled button.
juce::Image composeButtonFaces()
{
    struct Face { const char* data; int size; };
    const Face faces[] = { { BinaryData::okButtonPng, BinaryData::okButtonPngSize },
                           { BinaryData::cancelButtonPng, BinaryData::cancelButtonPngSize },
                           { BinaryData::saveButtonPng, BinaryData::saveButtonPngSize },
                           { BinaryData::importButtonPng, BinaryData::importButtonPngSize },
                           { BinaryData::newFolderButtonPng, BinaryData::newFolderButtonPngSize },
                           { BinaryData::downloadButtonPng, BinaryData::downloadButtonPngSize },
                           { BinaryData::overwriteButtonPng, BinaryData::overwriteButtonPngSize } };
    // Seven rows, one per face in faces order, of three 140 by 56 cells after an 8-pixel margin: 3
    // × 140 + 8 = 428 wide and 7 × 56 + 8 = 400 high. Row 2, column 1 lands at 148, 120.
    juce::Image image (juce::Image::ARGB, 3 * 140 + 8, 7 * 56 + 8, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff26262a)); // the message card's colour
    for (int row = 0; row < 7; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // Saved and restored for each cell, so the half opacity of column 2 does not carry
            // into the next row's cells.
            juce::Graphics::ScopedSaveState state (g);
            if (column == 2)
                g.setOpacity (0.5f);
            const juce::Rectangle<int> bounds { 8 + column * 140, 8 + row * 56, 132, 51 };
            drawButtonFace (g, faces[row].data, faces[row].size, bounds, column == 1 ? 1 : 0);
        }
    }
    return image;
}

// Adds the artwork- prefix and .png, so the name editor-middle is written as
// artwork-editor-middle.png.
void writeSnapshot (const juce::Image& image, const juce::String& name)
{
    uitest::writeSnapshot (image, "artwork-" + name + ".png");
}

// Writes the plain background, one picture per scene, then every panel over the middle scene, with
// the new-folder panel drawn over the save browser. Nothing is compared here.
TEST (ArtworkSnapshots, WritesTheEditorAndEveryPanel)
{
    writeSnapshot (background(), "background");
    for (const auto& scene : scenes)
        writeSnapshot (composeEditor (scene), scene.name);

    const auto editor = composeEditor (scenes[2]);
    writeSnapshot (composeClickAreas (editor), "editor-click-areas");
    writeSnapshot (composeAlert (editor, BinaryData::alertWarningIconPng, BinaryData::alertWarningIconPngSize, 2,
                                 "Are you sure you want to overwrite this preset?\n\n\"Leads\\Crunch Rhythm.txrp\""),
                   "panel-alert-warning");
    writeSnapshot (composeAlert (editor, BinaryData::alertSuccessIconPng, BinaryData::alertSuccessIconPngSize, 1,
                                 "The preset was saved."),
                   "panel-alert-success");
    writeSnapshot (composeAlert (editor, BinaryData::alertErrorIconPng, BinaryData::alertErrorIconPngSize, 1,
                                 "Couldn't create the folder! Try different name."),
                   "panel-alert-error");

    const auto saveBrowser = composeBrowser (editor, BinaryData::saveAsTitlePng, BinaryData::saveAsTitlePngSize,
                                             BinaryData::saveButtonPng, BinaryData::saveButtonPngSize, true);
    writeSnapshot (saveBrowser, "panel-save-browser");
    writeSnapshot (composeNewFolder (saveBrowser), "panel-new-folder");
    writeSnapshot (composeBrowser (editor, BinaryData::loadTitlePng, BinaryData::loadTitlePngSize,
                                   BinaryData::okButtonPng, BinaryData::okButtonPngSize, false),
                   "panel-load-browser");
    writeSnapshot (composeBrowser (editor, BinaryData::importTitlePng, BinaryData::importTitlePngSize,
                                   BinaryData::importButtonPng, BinaryData::importButtonPngSize, false),
                   "panel-import-browser");
    writeSnapshot (composeAbout (editor), "panel-about");
    writeSnapshot (composeButtonFaces(), "button-faces");
}

} // namespace
