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
                          public juce::Timer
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
    virtual void hide();
    // Both hide the panel here.
    virtual void okButtonClicked();
    virtual void cancelButtonClicked();
    // Opens the new-folder panel when the current folder exists.
    virtual void newFolderButtonClicked();
    virtual void setParentIsModal (bool isModal);

    // A double click on a file clicks OK, if OK is enabled when the click
    // arrives.
    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    // Save mode: OK is enabled while the name box names a file that may be
    // written (not an existing folder; an empty box names the folder itself).
    // Mode 1: while the selection is an existing file.
    void timerCallback() override;

    int getBrowserMode() const noexcept { return browserMode; }
    const juce::String& getWildcard() const noexcept { return wildcard; }
    // Null for a browser without content.
    juce::FileBrowserComponent* getFileBrowser() const noexcept { return fileBrowser.get(); }
    VantikNewFolderComponent* getNewFolderComponent() const noexcept { return newFolderComponent_.get(); }

protected:
    virtual void buildContent (int flags);
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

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
