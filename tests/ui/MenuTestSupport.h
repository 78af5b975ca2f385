#pragma once

// Popup menus in tests: a menu opened as a click on its label opens it, an
// entry picked with the keyboard, and the message loop run until the menu has
// closed and its asynchronous callback has run.

#include "UiTestSupport.h"
#include "VantikOptionMenuTree.h"

#include <functional>

namespace menutest
{
    // Opens menus inside a component rather than as windows of their own (a
    // window of its own needs a window manager); placing a menu still needs a
    // display. The default look-and-feel while it lives.
    struct MenuHost : juce::LookAndFeel_V4
    {
        MenuHost()
        {
            area.setBounds (0, 0, 800, 600);
            juce::LookAndFeel::setDefaultLookAndFeel (this);
        }
        ~MenuHost() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override { return &area; }

        juce::Component area;
    };

    // Opens the menu as a click does; returns the open menu, if one is shown.
    inline juce::Component* openMenu (VantikOptionMenuTree& tree)
    {
        const auto now = juce::Time::getCurrentTime();
        tree.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, &tree, &tree, now, {}, now, 1, false));
        return juce::Component::getCurrentlyModalComponent();
    }

    // Picks entry n (1-based; 0 picks nothing) of the open menu, then runs the
    // message loop until the menu is gone (its callback runs in the same pass).
    inline bool pickEntry (juce::Component* menuWindow, int n, const std::function<void()>& beforeCallback = {})
    {
        juce::Component::SafePointer<juce::Component> window (menuWindow);
        if (window == nullptr)
            return false;
        for (int i = 0; i < n; ++i)
            window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        if (n > 0)
            window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        if (beforeCallback)
            beforeCallback();
        for (int i = 0; i < 400 && window != nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return window == nullptr;
    }

    // Opens the menu and picks entry n: what a user's choice does.
    inline bool choose (VantikOptionMenuTree& tree, int n)
    {
        return pickEntry (openMenu (tree), n);
    }
}
