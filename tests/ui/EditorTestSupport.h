#pragma once

// The editor on a processor, with its special folders (Documents, common
// application data) in a temporary folder of its own, and what a host would
// hear of the parameters.

#include "Folders.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ProcessorRig.h"
#include "UiTestSupport.h"

#include <array>
#include <atomic>
#include <memory>

namespace uitest
{
    using Editor = TorvaneXR7114AudioProcessorEditor;
    using Processor = TorvaneXR7114AudioProcessor;

    // Counts what the host hears: one count per parameter change notification.
    struct HostListener : juce::AudioProcessorListener
    {
        std::array<std::atomic<int>, Processor::numHostParameters> changes {};

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (index >= 0 && index < Processor::numHostParameters)
                ++changes[(size_t) index];
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        int total() const
        {
            int sum = 0;
            for (auto& c : changes)
                sum += c.load();
            return sum;
        }
        void reset()
        {
            for (auto& c : changes)
                c = 0;
        }
    };

    // A temporary Documents and common application-data folder, the
    // processor (prepared, as a host has it before it opens the window) and a
    // host listener on it.
    struct EditorFixture : ::testing::Test
    {
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("torvane-editor-" + juce::Uuid().toString());
        juce::File documents = root.getChildFile ("Documents");
        juce::File commonData = root.getChildFile ("Common");
        ProcessorRig rig;
        HostListener host;

        void SetUp() override
        {
            documents.createDirectory();
            commonData.createDirectory();
            torvane::redirectSpecialFolders (documents, commonData);
            rig.prepare (48000.0, 512);
            rig->addListener (&host);
        }

        void TearDown() override
        {
            rig->removeListener (&host);
            torvane::redirectSpecialFolders ({}, {});
            root.deleteRecursively();
        }

        Processor& processor() { return *rig.processor; }

        // The host's audio thread at work: blocks of silence, enough for the
        // processor to take over a whole program (its fade out and in).
        void play (int samples = 4096)
        {
            juce::AudioBuffer<float> silence (2, 512);
            for (int done = 0; done < samples; done += 512)
            {
                silence.clear();
                rig.run (silence);
            }
        }

        std::unique_ptr<Editor> openEditor()
        {
            std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor().createEditor()));
            EXPECT_NE (editor, nullptr);
            if (editor != nullptr)
            {
                editor->openFile = [this] (const juce::File& f) { opened.add (f.getFullPathName()); };
                editor->openUrl = [this] (const juce::URL& u) { opened.add (u.toString (false)); };
            }
            return editor;
        }

        // Everything the editor asked the system to open, in order.
        juce::StringArray opened;

        juce::File presets() const { return torvane::presetsFolder(); }

        // Writes the current values as a preset file; its presetVersion
        // replaced when given.
        juce::File writePreset (const juce::String& relativePath, const juce::String& presetVersion = {})
        {
            auto xml = processor().createStateXml (true);
            if (presetVersion.isNotEmpty())
                if (auto* properties = xml->getChildByName ("Properties"))
                    properties->setAttribute ("presetVersion", presetVersion);
            const auto file = presets().getChildFile (relativePath);
            file.create();
            EXPECT_TRUE (xml->writeTo (file));
            return file;
        }

        void setValue (int index, float normalised) { rig.set (index, normalised); }
        void setChoice (int index, int choice) { rig.setChoice (index, choice); }
        float value (int index) { return processor().getHostParameter (index)->getValue(); }
        int choice (int index)
        {
            return dynamic_cast<juce::AudioParameterChoice*> (processor().getHostParameter (index))->getIndex();
        }
    };

    // A file's bytes as text, and a file written with exactly the text given
    // (its folders made first).
    inline juce::String bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data.toString();
    }

    inline void writeText (const juce::File& file, const juce::String& text)
    {
        file.create();
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    // Clicks a button the way the host's mouse does, through JUCE's posted
    // click, and runs the message loop until it has been handled.
    inline void click (juce::Button& button)
    {
        bool clicked = false;
        auto previous = button.onClick;
        button.onClick = [&] { if (previous) previous(); clicked = true; };
        button.triggerClick();
        pumpUntil ([&] { return clicked; });
        button.onClick = previous;
    }
}
