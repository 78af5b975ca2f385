#include "Folders.h"

#include "PluginIdentity.h"

#include <filesystem>

namespace torvane
{
    namespace
    {
        juce::File documentsOverride, commonDataOverride;
    }

    bool foldersToMake (const juce::File& file, juce::Array<juce::File>& folders)
    {
        folders.clearQuick();
        auto folder = file.getParentDirectory();
        for (; ! folder.exists(); folder = folder.getParentDirectory())
        {
            // A link that exists on its own, without its target.
            if (folder.isSymbolicLink() || folder == folder.getParentDirectory())
                break;
            folders.add (folder);
        }

        if (folder.isDirectory())
            return true;
        folders.clearQuick();
        return false;
    }

    namespace
    {
        // The path with ".." removed and every symbolic link followed; links
        // that point nowhere, paths through them or below a file, and paths
        // that cannot be resolved give nothing.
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
            {
                result = fs::canonical (path, error);
            }
            else
            {
                // The part that does not exist is taken as written, which is
                // right only when the folders it names can be made.
                juce::Array<juce::File> missing;
                if (! fs::exists (path, error) && ! foldersToMake (file, missing))
                    return {};
                result = fs::weakly_canonical (path, error);
            }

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
        // The steps of a stored preset path, split at either separator, with
        // empty and "." steps dropped; false for a step made only of dots and
        // spaces other than ".": ".." leads out, and Windows strips trailing
        // dots and spaces, so ". ." or "..." may mean ".." there.
        bool storedSteps (const juce::String& path, juce::StringArray& steps)
        {
            steps.addTokens (path.replaceCharacter ('\\', '/'), "/", {});
            steps.removeEmptyStrings (false);
            steps.removeString (".");
            for (const auto& step : steps)
                if (step.trimCharactersAtEnd (". ").isEmpty())
                    return false;
            return true;
        }

        juce::String withPlatformSeparators (const juce::String& path)
        {
            return path.replaceCharacter ('\\', '/').replaceCharacter ('/', juce::File::getSeparatorChar());
        }

        // A full path, by this system's rule: '~' is a plain name character
        // outside Windows.
        bool isFullPath (const juce::String& platformPath)
        {
           #if JUCE_WINDOWS
            return juce::File::isAbsolutePath (platformPath);
           #else
            return platformPath.startsWithChar (juce::File::getSeparatorChar());
           #endif
        }

        juce::String toString (const std::filesystem::path& path)
        {
            return juce::String::fromUTF8 (path.u8string().c_str());
        }
    }

    PresetsFolder::PresetsFolder()
        : folder (presetsFolder()),
          resolvedFolder (toString (resolved (folder)))
    {
    }

    // Compared step by step, so "TorvaneXR7114 Old" is not taken for
    // "TorvaneXR7114".
    int PresetsFolder::stepsBelow (const juce::File& file) const
    {
        if (file == juce::File() || resolvedFolder.isEmpty())
            return -1;

        const auto folderPath = std::filesystem::u8path (resolvedFolder.toRawUTF8());
        const auto target = resolved (file);
        if (target.empty())
            return -1;

        auto step = target.begin();
        for (const auto& folderStep : folderPath)
        {
            if (step == target.end() || *step != folderStep)
                return -1;
            ++step;
        }
        return (int) std::distance (step, target.end());
    }

    juce::File PresetsFolder::resolve (const juce::String& presetPath) const
    {
        const auto path = withPlatformSeparators (presetPath);
        juce::StringArray steps;
        if (! storedSteps (path, steps))
            return {};

        // Built step by step from the folder, so no step can be taken as a
        // full path of its own (one starting with '~', for instance).
        auto file = folder;
        if (isFullPath (path))
            file = juce::File (path);
        else
            for (const auto& step : steps)
                file = childOf (file, step);

        return stepsBelow (file) > 0 ? file : juce::File();
    }

    // The file's path after the folder's, as the folder is named or as it
    // resolves; empty for a file below neither.
    juce::String PresetsFolder::relativePathOf (const juce::File& file) const
    {
        const auto path = file.getFullPathName();
        for (const auto& base : { folder.getFullPathName(), resolvedFolder })
        {
            const auto prefix = juce::File::addTrailingSeparator (base);
            if (base.isNotEmpty() && path.startsWith (prefix))
                return path.substring (prefix.length());
        }
        return {};
    }

    // The stored path names this entry when its steps read back as exactly
    // the entry's own steps: no "\" inside a name where that is a name
    // character, no step of dots and spaces alone. Below the folder, with no
    // link on the way, it resolves inside by construction.
    juce::String PresetsFolder::presetPathOfEntry (const juce::File& entry, bool isLink) const
    {
        const auto path = relativePathOf (entry);
        juce::StringArray steps;
        if (path.isEmpty() || ! storedSteps (path, steps) || steps.joinIntoString (juce::File::getSeparatorString()) != path)
            return {};

        return ! isLink || resolve (path) != juce::File() ? path : juce::String();
    }

    juce::String PresetsFolder::presetPathOf (const juce::File& file) const
    {
        return presetPathOfEntry (file, true);
    }

    bool isInsidePresetsFolder (const juce::File& file)
    {
        return PresetsFolder().stepsBelow (file) >= 0;
    }

    juce::File resolvePresetPath (const juce::String& presetPath)
    {
        return PresetsFolder().resolve (presetPath);
    }
}
