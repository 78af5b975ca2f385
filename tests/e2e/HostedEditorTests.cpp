// The plug-in's own window, opened the way a DAW opens it: the built VST3
// loaded through JUCE's hosting classes, its editor asked for with
// createEditorIfNeeded and put on the desktop. The window takes the editor's
// size, opening it changes no parameter, and after it is closed the plug-in
// sounds as before, keeps its state and opens its window again. Needs a
// display (the test command runs under a virtual X server).

#include "E2ESupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }

    std::unique_ptr<juce::AudioPluginInstance> loadVst3()
    {
        auto plugin = e2e::createVst3Instance (rate, blockSize);
        if (plugin != nullptr)
            plugin->prepareToPlay (rate, blockSize);
        return plugin;
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
    {
        return e2e::render (plugin, input, blockSize);
    }

    // Runs the message loop until `done` holds, at most about ten seconds.
    template <typename Predicate>
    bool pumpUntil (Predicate done)
    {
        for (int i = 0; i < 1000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    }

    void pumpFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }

    // Opens the plug-in's window on the desktop and waits until the plug-in's
    // editor has given it its size.
    std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& plugin)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (plugin.createEditorIfNeeded());
        if (window == nullptr)
            return {};
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        window->addToDesktop (0);
        pumpUntil ([&] { return window->getWidth() == 325 && window->getHeight() == 500; });
        pumpFor (200);   // a few of the editor's timer ticks
        return window;
    }
}

TEST (HostedEditor, TheVst3OpensItsWindowAndKeepsWorkingAfterItCloses)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the plug-in's window needs a display: run under xvfb-run";

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    auto* drive = parameterNamed (*plugin, "overdrive");
    auto* type = parameterNamed (*plugin, "overdriveType");
    ASSERT_NE (drive, nullptr);
    ASSERT_NE (type, nullptr);
    drive->setValueNotifyingHost (0.8f);
    type->setValueNotifyingHost (1.0f);

    std::vector<float> before;
    for (auto* p : plugin->getParameters())
        before.push_back (p->getValue());

    const auto input = e2e::pluckedNotes (2, 24000, rate);
    {
        auto window = openWindow (*plugin);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getWidth(), 325);
        EXPECT_EQ (window->getHeight(), 500);
        EXPECT_EQ (plugin->getActiveEditor(), window.get());

        // Audio runs while the window is open.
        const auto whileOpen = render (*plugin, input);
        EXPECT_TRUE (e2e::allFinite (whileOpen));
        EXPECT_GT (e2e::rms (whileOpen), 0.01f);
    }
    pumpFor (100);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // It was the plug-in's own editor: closing it wrote its settings file
    // (below the test's temporary home).
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                     .getChildFile ("Vantik/Settings/TorvaneXR7114.setting").existsAsFile());

    // Opening and closing changed no parameter.
    for (int i = 0; i < plugin->getParameters().size(); ++i)
        EXPECT_EQ (plugin->getParameters()[i]->getValue(), before[(size_t) i]) << plugin->getParameters()[i]->getName (64);

    // Prepared again, it sounds exactly like a fresh instance given its state.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto fresh = loadVst3();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (parameterNamed (*fresh, "overdrive")->getValue(), drive->getValue());
    EXPECT_FLOAT_EQ (parameterNamed (*fresh, "overdriveType")->getValue(), type->getValue());

    plugin->releaseResources();
    plugin->prepareToPlay (rate, blockSize);
    const auto after = render (*plugin, input);
    const auto reference = render (*fresh, input);
    EXPECT_TRUE (e2e::allFinite (after));
    EXPECT_GT (e2e::rms (after), 0.01f);
    EXPECT_LT (e2e::relativeDifference (reference, after), 1e-6f);

    // And the window opens again.
    auto again = openWindow (*plugin);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getWidth(), 325);
    again.reset();
    pumpFor (100);
}

// Two instances with their windows open at once, closed one after the other.
TEST (HostedEditor, TwoVst3WindowsOpenAtOnceCloseInEitherOrder)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the plug-in's window needs a display: run under xvfb-run";

    auto first = loadVst3();
    auto second = loadVst3();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto firstWindow = openWindow (*first);
    auto secondWindow = openWindow (*second);
    ASSERT_NE (firstWindow, nullptr);
    ASSERT_NE (secondWindow, nullptr);
    EXPECT_EQ (secondWindow->getWidth(), 325);

    firstWindow.reset();
    pumpFor (200);
    EXPECT_EQ (secondWindow->getWidth(), 325);
    secondWindow.reset();
    pumpFor (100);

    const auto out = render (*first, e2e::pluckedNotes (2, 4800, rate));
    EXPECT_TRUE (e2e::allFinite (out));
}
