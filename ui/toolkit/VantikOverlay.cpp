/*
 * Supplies what the overlay panels share: button faces and alert icons picked by a type number
 * from embedded images, and ModalHandOver, which moves the modal state from a parent panel to a
 * nested one on show and back on hide. Because hide first hides the visible nested panels through
 * Panel::hide, the modal state is handed back from the innermost panel outward.
 */
#include "VantikOverlay.h"

#include "EmbeddedImage.h"

#include <BinaryData.h>

namespace vantik::overlay
{
    juce::Image buttonImage (int buttonImageType)
    {
        using namespace BinaryData;
        switch (buttonImageType)
        {
            case 3:
            case 4:  return embeddedImage (cancelButtonPng, cancelButtonPngSize);
            case 5:  return embeddedImage (saveButtonPng, saveButtonPngSize);
            case 7:  return embeddedImage (importButtonPng, importButtonPngSize);
            case 8:  return embeddedImage (newFolderButtonPng, newFolderButtonPngSize);
            case 9:  return embeddedImage (downloadButtonPng, downloadButtonPngSize);
            case 10: return embeddedImage (overwriteButtonPng, overwriteButtonPngSize);
            default: return embeddedImage (okButtonPng, okButtonPngSize);
        }
    }

    juce::Image alertIcon (int alertIconType)
    {
        using namespace BinaryData;
        switch (alertIconType)
        {
            case 3:  return embeddedImage (alertSuccessIconPng, alertSuccessIconPngSize);
            case 4:  return embeddedImage (alertErrorIconPng, alertErrorIconPngSize);
            default: return embeddedImage (alertWarningIconPng, alertWarningIconPngSize);
        }
    }

    bool ModalHandOver::show (juce::Component& panel, bool parentIsModal)
    {
        // Returning early leaves takenFrom untouched, so a repeated show keeps the record of the
        // parent it took the modal state from.
        if (panel.isCurrentlyModal (false))
            return true;

        // A panel nested in a hidden one would take every click unseen.
        auto* parent = panel.getParentComponent();
        if (parentIsModal && parent != nullptr && ! parent->isVisible())
            return false;

        // Cleared first, so a panel shown over a parent that was not modal gives nothing back on
        // hide.
        takenFrom = nullptr;
        if (parentIsModal && parent != nullptr && parent == juce::Component::getCurrentlyModalComponent())
        {
            // The parent leaves the modal state before the panel enters it, and is remembered so
            // hide can restore it.
            parent->exitModalState (1);
            takenFrom = parent;
        }

        // Makes the panel visible as well.
        panel.setEnabled (true);
        panel.enterModalState (true, nullptr, false);
        return true;
    }

    void ModalHandOver::hide (juce::Component& panel)
    {
        // Loops over a copy of the child list, so a nested hide that changes the children cannot
        // disturb the loop; hidden nested panels are skipped.
        for (auto* child : juce::Array<juce::Component*> (panel.getChildren()))
            if (auto* nested = dynamic_cast<Panel*> (child); nested != nullptr && child->isVisible())
                nested->hide();

        panel.exitModalState (1);

        // The SafePointer reads null if the parent was deleted meanwhile; clearing it afterwards
        // makes a second hide give nothing back.
        if (takenFrom != nullptr && ! takenFrom->isCurrentlyModal (false))
            takenFrom->enterModalState (true, nullptr, false);
        takenFrom = nullptr;

        // Disabled while hidden, so a click already posted to one of its
        // buttons (a second Return) acts on nothing when it arrives.
        panel.setVisible (false);
        panel.setEnabled (false);
    }

    void setUsable (juce::Button& button, bool usable)
    {
        button.setAlpha (usable ? 1.0f : 0.5f);
        button.setEnabled (usable);
    }

    bool isInAnotherWindow (const juce::Component& panel, const juce::Component* target)
    {
        // A null target counts as this window, so the event is blocked.
        return target != nullptr && target->getTopLevelComponent() != panel.getTopLevelComponent();
    }
}
