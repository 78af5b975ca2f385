// The embedded artwork: every image decodes to the size, channel layout and
// frame count the editor and the panels are built on, and the generator gives
// the same bytes on every run.

#include <BinaryData.h>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace
{

// One row per embedded image. name is the symbol text, which getNamedResource and the generator's
// output file names are matched against. frames is how many equal-height frames are stacked in the
// image.
struct ExpectedImage
{
    const char* name;
    const char* data;
    int size;
    int width;
    int height;
    int frames;
    bool opaque; // RGB (PNG colour type 2); otherwise RGBA (colour type 6)
};

// Stringises the symbol and pastes its Size suffix, so a row's name, bytes and byte count all come
// from one symbol. Width, height, frames and opaque follow in the row.
#define TORVANE_IMAGE(symbol) #symbol, BinaryData::symbol, BinaryData::symbol##Size

// Each height must divide by its frames: 4242 / 101 = 42 per small knob frame, 9595 / 101 = 95,
// and 625 / 5 = 125 for the type selector.
const ExpectedImage expectedImages[] = {
    // The editor: background (RGBA) and control filmstrips (RGB).
    { TORVANE_IMAGE (backgroundPng), 325, 500, 1, false },
    { TORVANE_IMAGE (fileButtonPng), 58, 52, 2, true },
    { TORVANE_IMAGE (presetDecButtonPng), 29, 52, 2, true },
    { TORVANE_IMAGE (presetIncButtonPng), 29, 52, 2, true },
    { TORVANE_IMAGE (inputMeterPng), 70, 176, 11, true },
    { TORVANE_IMAGE (inputPeakPng), 7, 32, 2, true },
    { TORVANE_IMAGE (abButtonPng), 62, 46, 2, true },
    { TORVANE_IMAGE (abCopyAtoBPng), 75, 50, 2, true },
    { TORVANE_IMAGE (abCopyBtoAPng), 75, 50, 2, true },
    { TORVANE_IMAGE (bypassButtonPng), 90, 396, 4, true },
    { TORVANE_IMAGE (inputVolKnobPng), 41, 4242, 101, true },
    { TORVANE_IMAGE (dryWetKnobPng), 41, 4242, 101, true },
    { TORVANE_IMAGE (overdriveKnobPng), 96, 9595, 101, true },
    { TORVANE_IMAGE (toneKnobPng), 96, 9595, 101, true },
    { TORVANE_IMAGE (levelKnobPng), 96, 9595, 101, true },
    { TORVANE_IMAGE (overdriveTypeKnobPng), 113, 625, 5, true },
    { TORVANE_IMAGE (oversampling1xButtonPng), 21, 28, 2, true },
    { TORVANE_IMAGE (oversampling2xButtonPng), 21, 28, 2, true },
    { TORVANE_IMAGE (oversampling4xButtonPng), 21, 28, 2, true },
    { TORVANE_IMAGE (oversampling8xButtonPng), 21, 28, 2, true },
    // The toolkit's panels: all RGBA.
    { TORVANE_IMAGE (okButtonPng), 132, 102, 2, false },
    { TORVANE_IMAGE (cancelButtonPng), 132, 102, 2, false },
    { TORVANE_IMAGE (saveButtonPng), 132, 102, 2, false },
    { TORVANE_IMAGE (importButtonPng), 132, 102, 2, false },
    { TORVANE_IMAGE (newFolderButtonPng), 132, 102, 2, false },
    { TORVANE_IMAGE (downloadButtonPng), 132, 102, 2, false },
    { TORVANE_IMAGE (overwriteButtonPng), 132, 102, 2, false },
    { TORVANE_IMAGE (alertWarningIconPng), 326, 500, 1, false },
    { TORVANE_IMAGE (alertSuccessIconPng), 325, 500, 1, false },
    { TORVANE_IMAGE (alertErrorIconPng), 325, 500, 1, false },
    { TORVANE_IMAGE (panelBackgroundPng), 325, 500, 1, false },
    { TORVANE_IMAGE (fileBrowserBackgroundPng), 325, 500, 1, false },
    { TORVANE_IMAGE (saveAsTitlePng), 325, 500, 1, false },
    { TORVANE_IMAGE (loadTitlePng), 325, 500, 1, false },
    { TORVANE_IMAGE (importTitlePng), 325, 500, 1, false },
    { TORVANE_IMAGE (aboutPanelPng), 325, 500, 1, false },
};

#undef TORVANE_IMAGE

// Test names and messages show the image's name rather than its bytes.
void PrintTo (const ExpectedImage& image, std::ostream* out)
{
    *out << image.name;
}

// An empty fixture that lets TEST_P run once per ExpectedImage row.
class EmbeddedImage : public ::testing::TestWithParam<ExpectedImage>
{
};

TEST_P (EmbeddedImage, DecodesToItsSizeLayoutAndFrames)
{
    const auto& expected = GetParam();
    ASSERT_NE (expected.data, nullptr);
    // Needs 34 bytes or more. The 8-byte signature, the IHDR length and type (8), its 13 data
    // bytes and its CRC (4) make 33, so reading up to byte 28 stays inside the data.
    ASSERT_GT (expected.size, 33);
    const auto* bytes = reinterpret_cast<const unsigned char*> (expected.data);

    // PNG signature, then the IHDR chunk: bit depth 8, colour type 2 or 6, not interlaced.
    ASSERT_EQ (std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8), 0);
    // Bytes 8 to 11 hold the chunk length and 12 to 15 its type. Width and height follow at 16 and
    // 20, then bit depth at 24, colour type at 25 and interlace method at 28.
    ASSERT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    EXPECT_EQ (bytes[24], 8);
    EXPECT_EQ (bytes[25], expected.opaque ? 2 : 6);
    EXPECT_EQ (bytes[28], 0);

    // The header check read the raw bytes. This decodes them through JUCE and requires the RGB
    // format for colour type 2 and ARGB for colour type 6.
    const auto image = juce::ImageFileFormat::loadFrom (expected.data, (size_t) expected.size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), expected.width);
    EXPECT_EQ (image.getHeight(), expected.height);
    EXPECT_EQ (image.getFormat(), expected.opaque ? juce::Image::RGB : juce::Image::ARGB);
    EXPECT_EQ (image.getHeight() % expected.frames, 0);
}

// Names each instance after its symbol, for example
// Artwork/EmbeddedImage.DecodesToItsSizeLayoutAndFrames/backgroundPng.
INSTANTIATE_TEST_SUITE_P (Artwork, EmbeddedImage, ::testing::ValuesIn (expectedImages),
                          [] (const ::testing::TestParamInfo<ExpectedImage>& info) {
                              return std::string (info.param.name);
                          });

TEST (Artwork, EmbedsExactlyTheListedImages)
{
    // Equal counts, plus every listed name resolving to that row's own pointer and size, tie the
    // table to the resources the build embedded.
    ASSERT_EQ ((size_t) BinaryData::namedResourceListSize, std::size (expectedImages));
    for (const auto& expected : expectedImages)
    {
        int size = 0;
        EXPECT_EQ (BinaryData::getNamedResource (expected.name, size), expected.data) << expected.name;
        EXPECT_EQ (size, expected.size) << expected.name;
    }
}

// Two runs of the generator into fresh folders give the same files, byte for
// byte, and the same bytes the build embedded.
TEST (Artwork, GeneratorIsDeterministic)
{
    // A fresh, uniquely named temp folder, so neither run can find files left by an earlier one.
    // The run folders inside it are left to the generator to create.
    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("torvane-artwork-rerun", "");
    ASSERT_TRUE (work.createDirectory());

    juce::Array<juce::File> runs;
    for (const char* runName : { "first", "second" })
    {
        const auto dir = work.getChildFile (runName);
        juce::ChildProcess generator;
        ASSERT_TRUE (generator.start (juce::StringArray { TORVANE_ARTWORK_GENERATOR, dir.getFullPathName() }));
        // Reads output until the process ends, so the exit code below is final; the output is
        // printed if that code is not 0.
        const auto output = generator.readAllProcessOutput();
        ASSERT_EQ (generator.getExitCode(), 0u) << output;
        runs.add (dir);
    }

    for (const auto& expected : expectedImages)
    {
        juce::MemoryBlock first, second;
        ASSERT_TRUE (runs[0].getChildFile (expected.name).loadFileAsData (first)) << expected.name;
        ASSERT_TRUE (runs[1].getChildFile (expected.name).loadFileAsData (second)) << expected.name;
        // Both runs must match each other and also the bytes compiled into this test.
        EXPECT_TRUE (first == second) << expected.name << " differs between two runs";
        EXPECT_TRUE (first == juce::MemoryBlock (expected.data, (size_t) expected.size))
            << expected.name << " differs from the embedded image";
    }
    // Counts only files in the first run's folder, so the generator must write no image beyond the
    // listed ones there.
    EXPECT_EQ (runs[0].getNumberOfChildFiles (juce::File::findFiles), (int) std::size (expectedImages));
    work.deleteRecursively();
}

} // namespace
