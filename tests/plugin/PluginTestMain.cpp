// Test main for everything that touches JUCE objects: one JUCE initialiser for
// the process's life, and the user's folders (Documents and the settings
// below it) redirected to a temporary home that is removed afterwards, so no
// test ever touches the real home folder.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
    // A test that opens desktop windows (popup menus, a hosted plug-in's
    // editor) is a host process, and like JUCE's own standalone apps it
    // ignores X protocol errors: without a window manager the atoms JUCE asks
    // for only if they exist (WM_PROTOCOLS, WM_STATE) are missing, and Xlib's
    // default handler would end the process on the first window. JUCE loads
    // libX11 at run time, so the handler is set through the same library.
    int ignoreXError (void*, void*) { return 0; }

    void tolerateXErrors()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<void* (*) (int (*) (void*, void*))> (dlsym (x11, "XSetErrorHandler")))
                setHandler (ignoreXError);
    }
}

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
        tolerateXErrors();
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
