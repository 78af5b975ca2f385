#include "Folders.h"

#include "PluginIdentity.h"

#include <filesystem>

namespace torvane
{
    namespace
    {
        juce::File documentsOverride, commonDataOverride;

        // The path with ".." removed and every symbolic link followed; links
        // that point nowhere and paths that cannot be resolved give nothing.
        std::filesystem::path resolved (const juce::File& file)
        {
            namespace fs = std::filesystem;
            std::error_code error;
            // From UTF-8 explicitly: a plain string would be read in the
            // system's code page on Windows, and a Documents folder with a
            // name outside it (a user name with accents) would resolve to
            // nothing, so every preset would count as outside.
            const auto path = fs::u8path (file.getFullPathName().toRawUTF8());

            fs::path result;
            if (fs::is_symlink (fs::symlink_status (path, error)))
                result = fs::canonical (path, error);
            else
                result = fs::weakly_canonical (path, error);

            return error ? fs::path() : result;
        }
    }

    juce::File userDocumentsFolder()
    {
        return documentsOverride != juce::File() ? documentsOverride
                                                 : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    juce::File commonApplicationDataFolder()
    {
        return commonDataOverride != juce::File() ? commonDataOverride
                                                  : juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    }

    void redirectSpecialFolders (const juce::File& documents, const juce::File& commonApplicationData)
    {
        documentsOverride = documents;
        commonDataOverride = commonApplicationData;
    }

    juce::File presetsFolder()
    {
        return userDocumentsFolder()
            .getChildFile (makerFolderName)
            .getChildFile (presetsFolderName)
            .getChildFile (productFolderName);
    }

    juce::File settingsFile()
    {
        return userDocumentsFolder()
            .getChildFile (makerFolderName)
            .getChildFile (settingsFolderName)
            .getChildFile (settingsFileName);
    }

    namespace
    {
        juce::File factoryPresetSet (const char* setName)
        {
            return commonApplicationDataFolder()
                .getChildFile (makerFolderName)
                .getChildFile (factoryPresetsFolderName)
                .getChildFile (productFolderName)
                .getChildFile (setName);
        }
    }

    juce::File firstFactoryPresetSet()    { return factoryPresetSet (firstFactorySetName); }
    juce::File fallbackFactoryPresetSet() { return factoryPresetSet (fallbackFactorySetName); }

    juce::File userManualFile()
    {
        return commonApplicationDataFolder()
            .getChildFile (makerFolderName)
            .getChildFile (userManualsFolderName)
            .getChildFile (userManualFileName);
    }

    juce::File childOf (const juce::File& folder, const juce::String& name)
    {
        return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
    }

    namespace
    {
        // How many steps below the presets folder, as the caller looked it
        // up, the resolved file lies: 0 for the folder itself, -1 when it is
        // not inside at all. Compared step by step, so "TorvaneXR7114 Old" is
        // not taken for "TorvaneXR7114".
        int stepsBelowPresetsFolder (const juce::File& file, const juce::File& presets)
        {
            if (file == juce::File())
                return -1;

            const auto folder = resolved (presets);
            const auto target = resolved (file);
            if (folder.empty() || target.empty())
                return -1;

            auto step = target.begin();
            for (const auto& folderStep : folder)
            {
                if (step == target.end() || *step != folderStep)
                    return -1;
                ++step;
            }
            return (int) std::distance (step, target.end());
        }
    }

    bool isInsidePresetsFolder (const juce::File& file)
    {
        return stepsBelowPresetsFolder (file, presetsFolder()) >= 0;
    }

    juce::File resolvePresetPath (const juce::String& presetPath)
    {
        const auto folder = presetsFolder();
        const auto separator = juce::File::getSeparatorChar();
        const auto path = presetPath.replaceCharacter ('\\', '/').replaceCharacter ('/', separator);

        // A step made only of dots and spaces other than "." is refused: ".."
        // leads out, and Windows strips trailing dots and spaces, so ". ." or
        // "..." may mean ".." there.
        juce::StringArray steps;
        steps.addTokens (path, juce::File::getSeparatorString(), {});
        for (const auto& step : steps)
            if (step.isNotEmpty() && step != "." && step.trimCharactersAtEnd (". ").isEmpty())
                return {};

       #if JUCE_WINDOWS
        const bool absolute = juce::File::isAbsolutePath (path);
       #else
        const bool absolute = path.startsWithChar (separator);   // '~' is a plain name character here
       #endif

        juce::File file;
        if (absolute)
        {
            file = juce::File (path);
        }
        else
        {
            // Built step by step from the folder, so no step can be taken as
            // an absolute path of its own (one starting with '~', for
            // instance).
            file = folder;
            for (const auto& step : steps)
                if (step.isNotEmpty() && step != ".")
                    file = childOf (file, step);
        }

        return stepsBelowPresetsFolder (file, folder) > 0 ? file : juce::File();
    }
}
