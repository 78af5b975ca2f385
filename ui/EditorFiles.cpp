#include "EditorFiles.h"

#include "Folders.h"
#include "XmlText.h"

namespace torvane
{
    namespace
    {
        constexpr const char* settingsRootTag = "vantikPluginProperty";
        constexpr const char* presetPropertiesTag = "PresetProperties";
        constexpr const char* copiedAttribute = "v100Copied";
    }

    bool readFactoryPresetsCopied (const juce::File& settings, bool current)
    {
        // Read as carefully as a preset file: the file may be anything, a
        // pipe or a link to a device included.
        const auto root = readXmlFile (settings);
        if (root == nullptr)
            return current;

        // getChildByName compares tags ignoring case.
        if (const auto* properties = root->getChildByName (presetPropertiesTag))
            return properties->getBoolAttribute (copiedAttribute, current);

        return current;
    }

    // Written as presets are: to a temporary file beside it that then takes
    // its name, so a link in its place is replaced, never written through
    // (opening the link would create or change its target, wherever that is).
    bool writeSettingsFile (const juce::File& settings, bool factoryPresetsCopied)
    {
        juce::XmlElement root (settingsRootTag);
        root.createNewChildElement (presetPropertiesTag)
            ->setAttribute (copiedAttribute, factoryPresetsCopied ? "true" : "false");
        return writeXmlFile (root, settings);   // with a missing "Vantik" folder
    }

    bool copyPresetSet (const juce::File& source, const juce::File& target)
    {
        if (! source.isDirectory() || ! isInsidePresetsFolder (target) || ! target.createDirectory())
            return false;

        // A link in the set is not part of it: followed, it could lead
        // anywhere, back into the set itself (nesting copies of the set into
        // the presets folder until the system's link limit) or to a device
        // that never ends.
        const auto entriesOfSet = [&source] (int kind)
        {
            auto entries = source.findChildFiles (kind, false);
            entries.removeIf ([] (const juce::File& entry) { return entry.isSymbolicLink(); });
            return entries;
        };

        // Only what the preset reader would read is copied, judged without
        // opening it: a pipe would block until a writer comes, and a larger
        // file is no preset. A link in the target is the user's, left alone
        // like the user's files, and nothing is written through it.
        for (const auto& file : entriesOfSet (juce::File::findFiles))
        {
            const auto copy = childOf (target, file.getFileName());
            if (! isReadableXmlFile (file) || copy.isSymbolicLink() || copy.existsAsFile())
                continue;
            if (! isInsidePresetsFolder (copy) || ! file.copyFileTo (copy))
                return false;
        }

        for (const auto& folder : entriesOfSet (juce::File::findDirectories))
        {
            const auto copy = childOf (target, folder.getFileName());
            if (! copy.isSymbolicLink() && ! copyPresetSet (folder, copy))
                return false;
        }

        return true;
    }

    bool copyFactoryPresets (bool alreadyCopied)
    {
        const auto presets = presetsFolder();
        bool copied = alreadyCopied;

        if (! copied && firstFactoryPresetSet().isDirectory())
            copied = copyPresetSet (firstFactoryPresetSet(), presets);

        if (! copied && ! presets.isDirectory() && fallbackFactoryPresetSet().isDirectory())
            copyPresetSet (fallbackFactoryPresetSet(), presets);   // the flag records the first set only

        return copied;
    }
}
