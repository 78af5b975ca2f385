// The option menu behind the file button, the presets folder, the settings
// file and the factory-preset copy.

#include "PluginEditor.h"

#include "EditorFiles.h"
#include "PluginProcessor.h"
#include "VantikAlertComponent.h"
#include "VantikButtons.h"
#include "VantikOverwriteComponent.h"
#include "VantikPresetBrowser.h"

namespace
{
    enum OptionMenuItem
    {
        savePresetItem = 1,
        savePresetAsItem,
        goToPresetFolderItem,
        userManualItem,
        websiteItem
    };
}

// The menu is shown asynchronously: this returns at once, and the choice is
// handled when the menu closes, if the window still exists then.
void TorvaneXR7114AudioProcessorEditor::fileButtonClicked()
{
    juce::PopupMenu menu;
    menu.addItem (savePresetItem, "Save Preset");
    menu.addItem (savePresetAsItem, "Save Preset As...");
    menu.addSeparator();
    menu.addItem (goToPresetFolderItem, "Go to Preset Folder...");
    menu.addSeparator();
    menu.addItem (userManualItem, "User Manual");
    menu.addSeparator();
    menu.addItem (websiteItem, "Vantik Website");

    juce::Component::SafePointer<TorvaneXR7114AudioProcessorEditor> editor (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (fileButton_.get()).withStandardItemHeight (20),
                        [editor] (int result)
                        {
                            if (editor != nullptr)
                                editor->handleOptionMenuResult (result);
                        });
}

void TorvaneXR7114AudioProcessorEditor::handleOptionMenuResult (int itemId)
{
    switch (itemId)
    {
        case savePresetItem:
        {
            // Saved over only when the current preset is a file that a save
            // may write (the preset menu's rule, which the save browser
            // follows too); a path that is missing, empty, leads anywhere
            // else (a host state can set any path) or through a folder link
            // opens the save browser instead, which writes only such files.
            const auto file = torvane::resolvePresetPath (audioProcessor.getCurrentPresetPath());
            if (file.existsAsFile() && presetMenu_->listedPathOf (file).isNotEmpty())
            {
                overwritePresetComponent_->askToOverwrite (file);
            }
            else
            {
                createPresetFolder();
                savePresetBrowser_->show();
            }
            break;
        }

        case savePresetAsItem:
            createPresetFolder();
            savePresetBrowser_->show();
            break;

        case goToPresetFolderItem:
        {
            // Not created here: before the first save there is nothing to see.
            const auto folder = torvane::presetsFolder();
            if (folder.isDirectory())
                openFile (folder);
            break;
        }

        case userManualItem:
        {
            const auto manual = torvane::userManualFile();
            if (manual.existsAsFile())
            {
                openFile (manual);
            }
            else
            {
                alert_->setMessage ("User manual on: \"" + manual.getFullPathName() + "\" is not available.");
                alert_->show (1, 4);
            }
            break;
        }

        case websiteItem:
            openUrl (juce::URL (torvane::makerWebsite));
            break;

        default:
            break;
    }
}

void TorvaneXR7114AudioProcessorEditor::createPresetFolder()
{
    const auto folder = torvane::presetsFolder();
    if (! folder.isDirectory())
        folder.createDirectory();   // with the "Vantik" and "Presets" folders above it
}

// A copy that has succeeded is recorded at once, not only when the window
// closes: until then every other opening (another instance's window, the next
// session after a host crash) would copy the set again and bring back the
// factory presets the user has deleted since.
void TorvaneXR7114AudioProcessorEditor::copyFactoryPresets()
{
    const bool recorded = v100Copied;
    v100Copied = torvane::copyFactoryPresets (v100Copied);
    if (v100Copied && ! recorded)
        saveSettings();
}

void TorvaneXR7114AudioProcessorEditor::loadSettings()
{
    v100Copied = torvane::readFactoryPresetsCopied (torvane::settingsFile(), v100Copied);
}

// The record only ever goes from false to true: a window that opened before
// the set was copied keeps the record that another window has written since.
void TorvaneXR7114AudioProcessorEditor::saveSettings()
{
    if (! v100Copied)
        loadSettings();
    torvane::writeSettingsFile (torvane::settingsFile(), v100Copied);
}
