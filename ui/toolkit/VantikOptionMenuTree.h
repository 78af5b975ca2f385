#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label that shows the name of the current item of a folder tree and, when
// clicked, pops up a nested menu of that tree: one sub-menu per sub-folder,
// one entry per file matching the wildcard. In every menu the sub-folders come
// first, then the files, each in natural order of their names; item ids are
// 1-based and given depth-first (a sub-folder's files before the folder's own).
//
// Paths use this platform's separator; either separator is accepted on input.
// Item paths are relative to the root folder, with extension; a full path is
// accepted too. Which file an item path names is the subclass's rule
// (fileForPath), so the tree never has a rule of its own for "..", "~" or full
// paths. Message thread only.
class VantikOptionMenuTree : public juce::Label
{
public:
    explicit VantikOptionMenuTree (const juce::String& componentName);

    // Any mouse button: rescans the tree and pops up the menu. The chosen item
    // is applied when the menu closes, never inside this call: a choice of the
    // current item while the label shows its name plainly changes nothing;
    // any other choice becomes the current item and tells the listeners
    // (before the label shows its name, so they see the new current path).
    void mouseDown (const juce::MouseEvent&) override;

    // The folder whose tree is shown (a full path); no rescan.
    void setRootFolder (const juce::String& path);
    // Rescans the tree and shows the item's name; when the path names no file
    // of the tree, shows the name the path gives and keeps the current id.
    virtual void setCurrentItemPath (const juce::String& path);
    // Makes an item of the last scan current, without notification; ids
    // outside 1 .. getNextItemId() - 1 are ignored.
    virtual void selectItem (int itemId);
    void setIncludeSubfolders (bool shouldInclude) { includeSubfolders = shouldInclude; }
    void setWildcard (const juce::String& pattern) { wildcard = pattern; }

    juce::String getCurrentItemPath() const { return currentItemPath; }
    int getCurrentItemId() const { return currentItemId; }
    juce::String getItemPath (int index) const { return itemPaths[index]; }   // a full path
    juce::String getItemName (int index) const { return itemNames[index]; }   // without extension
    // The id the next file entry would get: one past the last item's.
    int getNextItemId() const { return itemPaths.size() + 1; }

    // Step through the items of the last scan, wrapping around at both ends.
    void selectNextItem();
    void selectPreviousItem();

    // The menu built by the last scan.
    const juce::PopupMenu& getRootMenu() const noexcept { return rootMenu; }

    // Sub-folders more than this many levels below the root are not listed,
    // and folders reached through symbolic links are never entered, so a
    // scan always ends.
    static constexpr int maxFolderDepth = 16;

protected:
    // The file an item path names; an empty File when it names none.
    virtual juce::File fileForPath (const juce::String& path) const = 0;
    // The file of the item that is current: by default the file of the
    // current item path.
    virtual juce::File currentItemFile() const { return fileForPath (currentItemPath); }
    // The path of a file relative to the root folder; a file outside the root
    // keeps its full path.
    juce::String relativePathOf (const juce::String& fullPath) const;
    // Called at the start of every scan of the tree, before anything is
    // judged: a subclass looks up here once what its judgements need.
    virtual void scanStarting() {}
    // Whether a file that matches the wildcard becomes an item (isLink: it is
    // a symbolic link), and whether a sub-folder (never a link) is listed: by
    // default every one.
    virtual bool isItemFile (const juce::File&, bool /*isLink*/) const { return true; }
    virtual bool isItemFolder (const juce::File&) const { return true; }

    // Shows an item's name, without notification. inTree is false when the
    // name comes from a path that names no file of the tree.
    virtual void showItemName (const juce::String& name, bool inTree);

private:
    bool rebuildMenus();
    juce::PopupMenu buildFolderMenu (const juce::File& folder, int depth, const juce::String& target, bool& found);
    void menuItemChosen (const juce::String& fullPath);

    juce::PopupMenu rootMenu;
    juce::StringArray itemPaths, itemNames;
    juce::String rootFolder, currentItemPath;
    int currentItemId = 0;
    juce::String wildcard { "*" };
    bool includeSubfolders = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikOptionMenuTree)
};
