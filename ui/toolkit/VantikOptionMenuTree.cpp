#include "VantikOptionMenuTree.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace
{
    juce::String withPlatformSeparators (const juce::String& path)
    {
        return path.replaceCharacter ('\\', '/').replaceCharacter ('/', juce::File::getSeparatorChar());
    }

    // Names in natural order (ignoring case; names equal but for case in
    // plain order, so the order never depends on how the system lists them).
    bool comesBefore (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFileName().compareNatural (b.getFileName());
        return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
    }

    // A folder's direct entries, hidden ones included, in natural order: its
    // sub-folders (not links to folders, which a scan never enters, so it
    // always ends), and its other entries whose names match one of the
    // patterns (as JUCE's directory search matches them), each with whether
    // it is a symbolic link. One pass over the folder that takes each entry's
    // kind from the listing itself: only a link is looked at on its own.
    struct FolderEntries
    {
        std::vector<juce::File> folders;
        std::vector<std::pair<juce::File, bool>> files;
    };

    FolderEntries listFolder (const juce::File& folder, const juce::StringArray& patterns)
    {
        namespace fs = std::filesystem;
        FolderEntries entries;
        std::error_code error;
        for (fs::directory_iterator it (fs::u8path (folder.getFullPathName().toRawUTF8()), error), end;
             ! error && it != end; it.increment (error))
        {
            std::error_code kindError;
            const bool isLink = it->is_symlink (kindError);
            const bool isFolder = it->is_directory (kindError);   // a link to a folder counts as one
            const juce::File entry (juce::String::fromUTF8 (it->path().u8string().c_str()));
            const auto name = entry.getFileName();

            if (isFolder)
            {
                if (! isLink)
                    entries.folders.push_back (entry);
            }
            else if (std::any_of (patterns.begin(), patterns.end(), [&name] (const juce::String& pattern)
                                  { return name.matchesWildcard (pattern, ! juce::File::areFileNamesCaseSensitive()); }))
                entries.files.emplace_back (entry, isLink);
        }

        std::sort (entries.folders.begin(), entries.folders.end(), comesBefore);
        std::sort (entries.files.begin(), entries.files.end(), [] (const auto& a, const auto& b) { return comesBefore (a.first, b.first); });
        return entries;
    }
}

VantikOptionMenuTree::VantikOptionMenuTree (const juce::String& componentName)
    : juce::Label (componentName)
{
    setJustificationType (juce::Justification::centred);
    setColour (textColourId, juce::Colour (0xffffffff));
    setEditable (false, false, false);
}

void VantikOptionMenuTree::setRootFolder (const juce::String& path)
{
    const auto platformPath = withPlatformSeparators (path);
    rootFolder = platformPath.isEmpty() ? juce::String() : juce::File (platformPath).getFullPathName();
}

juce::String VantikOptionMenuTree::relativePathOf (const juce::String& fullPath) const
{
    const auto prefix = juce::File::addTrailingSeparator (rootFolder);
    return rootFolder.isNotEmpty() && fullPath.startsWith (prefix) ? fullPath.substring (prefix.length()) : fullPath;
}

//==============================================================================
bool VantikOptionMenuTree::rebuildMenus()
{
    itemPaths.clear();
    itemNames.clear();

    scanStarting();
    bool found = false;
    rootMenu = rootFolder.isEmpty() ? juce::PopupMenu()
                                    : buildFolderMenu (juce::File (rootFolder), 0, fileForPath (currentItemPath).getFullPathName(), found);
    return found;
}

// Each menu is finished before its parent copies it in, so nothing is sized in
// advance and a folder that appears during the scan is simply listed.
juce::PopupMenu VantikOptionMenuTree::buildFolderMenu (const juce::File& folder, int depth,
                                                       const juce::String& target, bool& found)
{
    juce::PopupMenu menu;
    const auto entries = listFolder (folder, juce::StringArray::fromTokens (wildcard, ";,", "\"'"));

    if (includeSubfolders && depth < maxFolderDepth)
    {
        std::vector<std::pair<juce::String, juce::PopupMenu>> subMenus;
        for (const auto& subFolder : entries.folders)
            if (isItemFolder (subFolder))
                subMenus.emplace_back (subFolder.getFileName(), buildFolderMenu (subFolder, depth + 1, target, found));

        // An entry whose sub-menu is empty shows disabled.
        for (const auto& [name, subMenu] : subMenus)
            menu.addSubMenu (name, subMenu);
    }

    for (const auto& [file, isLink] : entries.files)
    {
        if (! isItemFile (file, isLink))
            continue;

        const bool ticked = file.getFullPathName() == target;
        const int itemId = getNextItemId();
        if (ticked)
        {
            found = true;
            currentItemId = itemId;
        }

        menu.addItem (itemId, file.getFileName(), true, ticked);
        itemPaths.add (file.getFullPathName());
        itemNames.add (file.getFileNameWithoutExtension());
    }

    return menu;
}

//==============================================================================
void VantikOptionMenuTree::mouseDown (const juce::MouseEvent&)
{
    rebuildMenus();

    // The host may close the window, deleting this label, while the menu is
    // open, so the callback first checks that the label still exists. It looks
    // the chosen file up again, since a scan in between may have renumbered
    // the items.
    juce::Component::SafePointer<VantikOptionMenuTree> owner (this);
    rootMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (20),
                            [owner, shownPaths = itemPaths] (int result)
                            {
                                if (owner != nullptr && result > 0 && result <= shownPaths.size())
                                    owner->menuItemChosen (shownPaths[result - 1]);
                            });
}

// Whether the choice is the current item is judged by the file, not by the
// label: two presets can share a name ("Lead" and "Sub/Lead"). The current
// item shown with a marker, or under another name, is chosen anew.
void VantikOptionMenuTree::menuItemChosen (const juce::String& fullPath)
{
    const int itemId = itemPaths.indexOf (fullPath) + 1;
    if (itemId == 0)
        return;   // the file left the tree while the menu was open

    const auto name = itemNames[itemId - 1];
    const bool shownAlready = juce::File (fullPath) == currentItemFile() && getText() == name;

    currentItemId = itemId;
    currentItemPath = relativePathOf (fullPath);
    if (shownAlready)
        return;

    juce::Component::SafePointer<VantikOptionMenuTree> alive (this);
    callChangeListeners();
    if (alive != nullptr)
        showItemName (name, true);
}

void VantikOptionMenuTree::showItemName (const juce::String& name, bool)
{
    setText (name, juce::dontSendNotification);
}

//==============================================================================
void VantikOptionMenuTree::setCurrentItemPath (const juce::String& path)
{
    currentItemPath = withPlatformSeparators (path);

    if (rebuildMenus())
        showItemName (itemNames[currentItemId - 1], true);
    else
        showItemName (juce::File::createFileWithoutCheckingPath (currentItemPath).getFileNameWithoutExtension(), false);
}

void VantikOptionMenuTree::selectItem (int itemId)
{
    if (itemId <= 0 || itemId > itemPaths.size())
        return;

    currentItemId = itemId;
    currentItemPath = relativePathOf (itemPaths[itemId - 1]);
    showItemName (itemNames[itemId - 1], true);
}

void VantikOptionMenuTree::selectNextItem()
{
    selectItem (currentItemId < itemPaths.size() ? currentItemId + 1 : 1);
}

// An id kept from a larger tree steps back to the last item, not past it.
void VantikOptionMenuTree::selectPreviousItem()
{
    const int lastItemId = itemPaths.size();
    selectItem (currentItemId > 1 ? juce::jmin (currentItemId - 1, lastItemId) : lastItemId);
}
