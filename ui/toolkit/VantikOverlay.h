#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the toolkit's overlay panels share. A panel is a hidden child of the
// editor's full size that is modal while it is shown, so nothing beneath it
// reacts. A panel nested in another panel takes the modal state over from its
// parent when shown and hands it back when hidden, so only the topmost panel
// takes input. No panel runs a modal loop: entering the modal state only
// routes input.
namespace vantik::overlay
{
    // Button faces by buttonImageType: 3 and 4 CANCEL, 5 SAVE, 7 IMPORT,
    // 8 NEW FOLDER, 9 DOWNLOAD, 10 OVERWRITE, any other value OK. Two frames,
    // decoded once and shared (embeddedImage).
    juce::Image buttonImage (int buttonImageType);

    // Alert icon layers by alertIconType: 3 success, 4 error, any other value
    // warning. Decoded once and shared (embeddedImage).
    juce::Image alertIcon (int alertIconType);

    // Every overlay panel: one that hides itself (ending its modal state and
    // whatever runs while it is shown). Panels nested in it are its direct
    // children.
    class Panel
    {
    public:
        virtual ~Panel() = default;
        virtual void hide() = 0;
    };

    // One panel's modal state. show makes the panel modal (taking the
    // keyboard focus) and visible; with parentIsModal, a parent that is the
    // topmost modal component hands its modal state over first. hide first
    // hides the panels shown inside it (each giving its modal state back),
    // then ends the panel's modal state, gives it back to the parent it was
    // taken from (if the parent has not become modal again meanwhile) and
    // hides the panel: so no panel stays shown, or modal, inside a hidden one,
    // to reappear when its parent is shown again. Showing a shown panel
    // changes nothing, nor does showing a nested panel (parentIsModal) whose
    // parent is hidden; a panel gives back only what it took, so a stray hide
    // never opens its parent. A hidden panel is also disabled, so its buttons
    // (and those of the panels in it) act on nothing until it is shown again.
    class ModalHandOver
    {
    public:
        // False when the panel was not shown (a nested panel in a hidden one).
        bool show (juce::Component& panel, bool parentIsModal);
        void hide (juce::Component& panel);

    private:
        juce::Component::SafePointer<juce::Component> takenFrom;
    };

    // A usable button is opaque and enabled, an unusable one half transparent
    // and disabled (alpha first; a change of alpha repaints).
    void setUsable (juce::Button& button, bool usable);

    // True when `target` lies in another window than the panel (another
    // editor of this plug-in in the same host process): a panel blocks the
    // controls of its own window only.
    bool isInAnotherWindow (const juce::Component& panel, const juce::Component* target);
}
