#pragma once

// Helpers for the overlay-panel tests: a stand-in for the editor window with
// the editor's background and one control of its own, clicks delivered as the
// mouse delivers them (through the window's peer, so JUCE's modal rules
// apply), and a small message pump.

#include "UiTestSupport.h"

#include <BinaryData.h>

#include <cmath>

namespace paneltest
{
    using uitest::child;
    using uitest::hasDisplay;
    using uitest::sameImage;

    // The editor as the panels see it: 325 x 500, its background painted, and
    // a control of its own where the options button sits.
    struct Window : juce::Component
    {
        Window()
        {
            background = juce::ImageFileFormat::loadFrom (BinaryData::backgroundPng, (size_t) BinaryData::backgroundPngSize);
            setSize (325, 500);
            addAndMakeVisible (control);
            control.setBounds (6, 3, 58, 26);
            control.onClick = [this] { ++controlClicks; };
        }

        ~Window() override
        {
            if (isOnDesktop())
                removeFromDesktop();
        }

        void paint (juce::Graphics& g) override { g.drawImageAt (background, 0, 0); }

        // Puts the window on the (virtual) screen, without a title bar.
        void open (int x = 20, int y = 20)
        {
            setTopLeftPosition (x, y);
            addToDesktop (0);
            setVisible (true);
        }

        juce::Image background;
        juce::TextButton control { "control" };
        int controlClicks = 0;
    };

    // A left click at a point of an open window, as the mouse makes it. Each
    // click is stamped a second after the last, so two clicks never count as
    // a double click.
    inline void click (juce::Component& window, juce::Point<int> where)
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 1000;

        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto send = [&] (juce::ModifierKeys mods, juce::int64 t)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t);
        };
        send ({}, time);
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), time + 10);
        send ({}, time + 20);
    }

    // Clicks a component's centre.
    inline void click (juce::Component& window, juce::Component& target)
    {
        click (window, window.getLocalPoint (&target, target.getLocalBounds().getCentre()));
    }

    // Runs the message loop for a few rounds: posted clicks and list scans
    // arrive.
    inline void pump (int rounds = 5)
    {
        for (int i = 0; i < rounds; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    inline juce::Component* topModal() { return juce::Component::getCurrentlyModalComponent(); }

    // A panel's button as setUsable leaves it. Alpha is kept in eight bits:
    // 0.5 reads back as 128 / 255.
    inline bool usable (juce::Button& b) { return b.isEnabled() && b.getAlpha() == 1.0f; }
    inline bool unusable (juce::Button& b) { return ! b.isEnabled() && std::abs (b.getAlpha() - 0.5f) < 0.01f; }

    // The file list a browser component shows, once its scan of the current
    // folder has finished; nullptr when it shows none.
    inline juce::DirectoryContentsList* loadedList (juce::FileBrowserComponent& browser)
    {
        juce::DirectoryContentsList* list = nullptr;
        for (auto* c : browser.getChildren())
            if (auto* display = dynamic_cast<juce::DirectoryContentsDisplayComponent*> (c))
                list = &display->directoryContentsList;
        if (list != nullptr)
            uitest::pumpUntil ([list] { return ! list->isStillLoading(); });
        return list;
    }

}
