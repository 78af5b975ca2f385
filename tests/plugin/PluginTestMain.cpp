// Test main for everything that touches JUCE objects: one JUCE initialiser for
// the process's life, and the user's folders (Documents and the settings
// below it) redirected to a temporary home that is removed afterwards, so no
// test ever touches the real home folder.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "torvane-test-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        return 2;
    const std::filesystem::path home (pattern);
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceSystem;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
