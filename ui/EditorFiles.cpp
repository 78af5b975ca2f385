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

    bool writeSettingsFile (const juce::File& settings, bool factoryPresetsCopied)
    {
        settings.create();   // makes the missing "Vantik" and "Settings" folders

        juce::XmlElement root (settingsRootTag);
        root.createNewChildElement (presetPropertiesTag)
            ->setAttribute (copiedAttribute, factoryPresetsCopied ? "true" : "false");
        return root.writeTo (settings);
    }

    bool copyPresetSet (const juce::File& source, const juce::File& target)
    {
        if (! source.isDirectory() || ! target.createDirectory())
            return false;

        for (const auto& file : source.findChildFiles (juce::File::findFiles, false))
        {
            const auto copy = target.getChildFile (file.getFileName());
            if (! copy.existsAsFile() && ! file.copyFileTo (copy))
                return false;
        }

        for (const auto& folder : source.findChildFiles (juce::File::findDirectories, false))
            if (! copyPresetSet (folder, target.getChildFile (folder.getFileName())))
                return false;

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
