#pragma once

// Helpers for the user-interface tests: filmstrips built in code whose frames
// are known solid colours, so a snapshot shows which frame a control drew,
// frames of the embedded strips, pixel comparison, children by name, and the
// folder that review snapshots go to.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace uitest
{
    // A distinct opaque colour for every frame index up to 127.
    inline juce::Colour frameColour (int frame)
    {
        return juce::Colour ((juce::uint8) (2 * frame + 1),
                             (juce::uint8) (250 - 2 * frame),
                             (juce::uint8) ((frame * 37) % 256));
    }

    // A strip of `numFrames` frames of frameWidth x frameHeight, frame k filled
    // with frameColour (k). `extraRows` rows of white are added at the bottom
    // (a strip whose height does not divide by its frame count).
    inline juce::Image makeStrip (int numFrames, int frameWidth, int frameHeight,
                                  juce::Image::PixelFormat format = juce::Image::RGB, int extraRows = 0)
    {
        juce::Image strip (format, frameWidth, numFrames * frameHeight + extraRows, true);
        juce::Graphics g (strip);

        for (int k = 0; k < numFrames; ++k)
        {
            g.setColour (frameColour (k));
            g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
        }

        g.setColour (juce::Colours::white);
        g.fillRect (0, numFrames * frameHeight, frameWidth, extraRows);
        return strip;
    }

    inline juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds());
    }

    // The pixels of a frame of an embedded strip, at the frame's own size.
    inline juce::Image stripFrame (const void* data, int size, int numFrames, int frame)
    {
        const auto strip = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        const int h = strip.getHeight() / numFrames;
        return strip.getClippedImage ({ 0, frame * h, strip.getWidth(), h });
    }

    // Two valid images of the same size with the same pixels.
    inline bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // A direct child by its component name, as the given class; nullptr when
    // there is none or it is of another class.
    template <typename Child = juce::Component>
    Child* child (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return dynamic_cast<Child*> (c);
        return nullptr;
    }

    // False under a headless run without any screen: the tests that need
    // windows on a display skip themselves.
    inline bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }

    // The frame a control shows: the frame whose colour fills its snapshot (the
    // centre and four points near the corners agree), -1 when the snapshot is
    // fully transparent, -2 for anything else.
    inline int shownFrame (juce::Component& c, int numFrames)
    {
        const auto image = snapshot (c);
        const int w = image.getWidth(), h = image.getHeight();
        const juce::Point<int> points[] = { { w / 2, h / 2 }, { 1, 1 }, { w - 2, 1 }, { 1, h - 2 }, { w - 2, h - 2 } };

        bool allClear = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                allClear = allClear && image.getPixelAt (x, y).getAlpha() == 0;
        if (allClear)
            return -1;

        const auto centre = image.getPixelAt (w / 2, h / 2);
        for (auto p : points)
            if (image.getPixelAt (p.x, p.y) != centre)
                return -2;

        for (int k = 0; k < numFrames; ++k)
            if (centre == frameColour (k))
                return k;
        return -2;
    }

    // Review snapshots go to <build>/snapshots/.
    inline juce::File snapshotFolder()
    {
        juce::File folder (TORVANE_SNAPSHOT_DIR);
        folder.createDirectory();
        return folder;
    }

    inline void writeSnapshot (const juce::Image& image, const juce::String& fileName)
    {
        const auto file = snapshotFolder().getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Sets a look-and-feel as the process-wide default for a scope, as the
    // editor does for its lifetime.
    struct ScopedDefaultLookAndFeel
    {
        explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lf) { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
        ~ScopedDefaultLookAndFeel()                                { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    };

    // Runs the message loop until `done` holds (at most about ten seconds).
    template <typename Predicate>
    bool pumpUntil (Predicate done)
    {
        for (int i = 0; i < 1000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    }

    // Every file below a folder (by full path) with its text; links are
    // neither followed nor listed. What a test compares to see that nothing
    // but the expected file was written.
    inline std::map<juce::String, juce::String> filesBelow (const juce::File& folder)
    {
        std::map<juce::String, juce::String> files;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
            if (! entry.getFile().isSymbolicLink())
                files[entry.getFile().getFullPathName()] = entry.getFile().loadFileAsString();
        return files;
    }
}
