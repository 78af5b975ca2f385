#pragma once

#include "VantikOverlay.h"

#include "VantikNewFolderComponent.h"

#include <memory>

// A file-browser panel drawn from images: JUCE's browser component, OK and
// CANCEL and, in save mode, New Folder, which opens the new-folder panel.
// Modal while shown. Modes:
//   1 open one file, 2 open files, 3 open files or folders, 4 choose a folder,
//   5 save a file (with New Folder).
// A browser built with any other mode has no content and never shows.
// Subclasses give the buttons their actions by overriding okButtonClicked,
// cancelButtonClicked and newFolderButtonClicked, and OK's enabling rule by
// overriding timerCallback.
class VantikFileBrowser : public juce::Component,
                          public juce::FileBrowserListener,
                          public juce::Timer,
                          public vantik::overlay::Panel
{
public:
    // titleImageType: 1 "save as", 2 "load", 3 "import", other values no
    // title; okImageType: the OK button's face (see vantik::overlay). The
    // title text is not shown. A blank wildcard lists every file.
    VantikFileBrowser (const juce::String& componentName, const juce::String& title, const juce::File& initialFolder,
                       const juce::String& wildcard, int browserMode, int titleImageType, int okImageType);
    ~VantikFileBrowser() override;

    void paint (juce::Graphics&) override;

    // Takes the modal state, refreshes the list, empties the name box and
    // checks OK at once and then every 200 ms until hidden.
    virtual void show();
    void hide() override;
    // Both hide the panel here.
    virtual void okButtonClicked();
    virtual void cancelButtonClicked();
    // Opens the new-folder panel when the current folder exists.
    virtual void newFolderButtonClicked();
    virtual void setParentIsModal (bool isModal);

    // A file clicked in the list puts its name in the name box (modes 1 and
    // 5); a double click on a file clicks OK, if OK is enabled when the click
    // arrives, and one on a folder opens it.
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    // Save mode: OK is enabled while the name box names a file that may be
    // written (not an existing folder; an empty box names the folder itself).
    // Mode 1: while the name box names an existing file.
    void timerCallback() override;

    int getBrowserMode() const noexcept { return browserMode; }
    const juce::String& getWildcard() const noexcept { return wildcard; }
    // Null for a browser without content.
    juce::FileBrowserComponent* getFileBrowser() const noexcept { return fileBrowser.get(); }
    VantikNewFolderComponent* getNewFolderComponent() const noexcept { return newFolderComponent_.get(); }
    // The browser component's name box; null for a browser without content.
    juce::TextEditor* getNameBox() const;

    // The file the name box names in the current folder (the folder itself
    // when it is empty), by fileTyped.
    juce::File getTypedFile() const;

    // The file a name typed in a folder names: a full path as it is, anything
    // else as steps below the folder with every name taken literally (a name
    // may start with "~" where that is a plain character), "." and ".." as
    // they read. (JUCE's getChildFile would take "~Lead" for a path in the
    // home folder of a user "Lead".)
    static juce::File fileTyped (const juce::File& folder, const juce::String& text);

protected:
    virtual void buildContent (int flags);
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    // Return in the name box: a name with a folder step opens that folder
    // (leaving the file's name in the box), any other acts as a double click
    // on the file it names.
    void nameBoxReturned();
    // The list's highlighted entry as a file of the current folder, built
    // from its name literally; false when nothing is highlighted.
    bool getHighlightedEntry (juce::File& entry, bool& isFolder) const;

    juce::String wildcard;
    juce::File initialFolder;
    int browserMode = 0;
    int titleImageType = 0;
    int okImageType = 1, cancelImageType = 3, newFolderImageType = 8;
    bool parentIsModal = false;
    juce::Image backgroundImage, titleImage;

    // Declared so that the browser component goes before the filter it uses.
    std::unique_ptr<juce::WildcardFileFilter> fileFilter;
    std::unique_ptr<juce::Label> titleText_;
    std::unique_ptr<Vantik2StateKickButton> okButton, cancelButton, newFolderButton;
    std::unique_ptr<juce::FileBrowserComponent> fileBrowser;
    std::unique_ptr<VantikNewFolderComponent> newFolderComponent_;
    vantik::overlay::ModalHandOver modal;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantikFileBrowser)
};
