/*
 * Builds a modal file-browser panel around JUCE's FileBrowserComponent. The constructor turns the
 * mode into browser flags, and only a mode with flags gets content from buildContent: the filter,
 * images, title label, browser, OK and CANCEL, and in save mode New Folder with its nested panel.
 * show takes the modal state through ModalHandOver and starts a 200 ms timer that re-judges OK
 * from the name box until hide stops it. Files are built by joining path strings rather than by
 * getChildFile, so a name starting with "~" stays a plain name. selectedEntry, fileTyped,
 * selectionChanged, the double-click override and nameBoxReturned all go through this.
 */
#include "VantikFileBrowser.h"

#include "EmbeddedImage.h"
#include "VantikOverlay.h"

#include <BinaryData.h>

#include <filesystem>

namespace
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;

    // The browser component's flags for each mode; 0 for a mode that has none.
    int flagsForMode (int mode)
    {
        // Modes 1 to 5 match the list in the header. Any other number gives 0, and the constructor
        // then builds no content.
        switch (mode)
        {
            case 1: return Flags::openMode | Flags::canSelectFiles;
            case 2: return Flags::openMode | Flags::canSelectFiles | Flags::canSelectMultipleItems;
            case 3: return Flags::openMode | Flags::canSelectFiles | Flags::canSelectDirectories | Flags::canSelectMultipleItems;
            case 4: return Flags::openMode | Flags::canSelectDirectories;
            case 5: return Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;
            default: return 0;
        }
    }

    // The list's one selected entry as a file of the current folder, built
    // from its name literally, and the file JUCE builds for it (by
    // getChildFile, which takes "~root" for the home folder of the account
    // root); false when not exactly one entry is selected.
    bool selectedEntry (const juce::FileBrowserComponent& browser, juce::File& entry, bool& isFolder, juce::File& built)
    {
        // Only a list display is handled. With a tree display the cast gives null and the function
        // returns false.
        auto* display = browser.getDisplayComponent();
        auto* list = dynamic_cast<juce::ListBox*> (display);
        juce::DirectoryContentsList::FileInfo info;
        // getFileInfo fails when the selected row is outside the list's current contents, so a
        // stale selection also gives false.
        if (list == nullptr || list->getNumSelectedRows() != 1
            || ! display->directoryContentsList.getFileInfo (list->getSelectedRow(), info))
            return false;

        // The folder path and the entry's name are joined as text. With root "/u/a" and name
        // "~root" this gives "/u/a/~root", where getChildFile would give the home folder of root.
        entry = juce::File (juce::File::addTrailingSeparator (browser.getRoot().getFullPathName()) + info.filename);
        isFolder = info.isDirectory;
        // This is the file JUCE builds for the same row. fileDoubleClicked compares it with the
        // file it is handed to tell whether the click came from this entry.
        built = display->directoryContentsList.getFile (list->getSelectedRow());
        return true;
    }

    // JUCE's browser component, but a double click or Return on an entry of
    // the list acts on the entry itself: a folder named "~root" opens, not
    // the home folder of the account root, and "~Sub" opens too.
    class BrowserComponent : public juce::FileBrowserComponent
    {
    public:
        using FileBrowserComponent::FileBrowserComponent;

        void fileDoubleClicked (const juce::File& file) override
        {
            juce::File entry, built;
            bool isFolder = false;
            // The file is swapped only when exactly one row is selected and JUCE's file for that
            // row is the one reported. Any other double click passes through unchanged.
            const bool ownEntry = selectedEntry (*this, entry, isFolder, built) && built == file;
            FileBrowserComponent::fileDoubleClicked (ownEntry ? entry : file);
        }
    };

    // Types 1 to 3 pick an embedded title. Any other type gives an empty image.
    juce::Image titleImageFor (int type)
    {
        using namespace BinaryData;
        switch (type)
        {
            case 1: return vantik::embeddedImage (saveAsTitlePng, saveAsTitlePngSize);
            case 2: return vantik::embeddedImage (loadTitlePng, loadTitlePngSize);
            case 3: return vantik::embeddedImage (importTitlePng, importTitlePngSize);
            default: return {};
        }
    }
}

// The title argument is ignored. A wildcard that is blank after trimming becomes "*", so every
// file is listed.
VantikFileBrowser::VantikFileBrowser (const juce::String& componentName, const juce::String& /*title*/,
                                      const juce::File& folder, const juce::String& pattern, int mode,
                                      int titleType, int okType)
    : juce::Component (componentName),
      wildcard (pattern.trim().isEmpty() ? juce::String ("*") : pattern),
      initialFolder (folder),
      browserMode (mode),
      titleImageType (titleType),
      okImageType (okType)
{
    if (const int flags = flagsForMode (browserMode); flags != 0)
        buildContent (flags);
}

VantikFileBrowser::~VantikFileBrowser()
{
    // Detaches this panel from the browser before the members, the browser among them, are
    // destroyed.
    if (fileBrowser != nullptr)
        fileBrowser->removeListener (this);
}

void VantikFileBrowser::buildContent (int flags)
{
    using namespace vantik::overlay;

    // Files match the wildcard only when files can be selected, and folders match "*" only when
    // folders can. For example, mode 4 passes an empty file pattern.
    fileFilter = std::make_unique<juce::WildcardFileFilter> ((flags & Flags::canSelectFiles) != 0 ? wildcard : juce::String(),
                                                             (flags & Flags::canSelectDirectories) != 0 ? "*" : "",
                                                             juce::String());

    backgroundImage = vantik::embeddedImage (BinaryData::fileBrowserBackgroundPng, BinaryData::fileBrowserBackgroundPngSize);
    // The panel takes the background image's size, and the fixed bounds below are laid out against
    // that artwork.
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());
    titleImage = titleImageFor (titleImageType);

    titleText_ = std::make_unique<juce::Label> ("titleText_");
    addAndMakeVisible (*titleText_);
    titleText_->setJustificationType (juce::Justification::centred);
    titleText_->setColour (juce::Label::textColourId, juce::Colours::white);

    // The browser keeps only a raw pointer to the filter, so fileFilter must outlive it.
    fileBrowser = std::make_unique<BrowserComponent> (flags, initialFolder, fileFilter.get(), nullptr);
    addAndMakeVisible (*fileBrowser);
    fileBrowser->setBounds (12, 80, 300, 275);
    fileBrowser->setColour (juce::Label::textColourId, juce::Colours::white);
    fileBrowser->addListener (this);

    okButton = std::make_unique<Vantik2StateKickButton> ("OK");
    addAndMakeVisible (*okButton);
    okButton->setImage (buttonImage (okImageType));
    okButton->setBounds (179, 357, 132, 51);
    // The button calls the virtual handler, so a subclass's override of okButtonClicked runs.
    okButton->onClick = [this] { okButtonClicked(); };

    cancelButton = std::make_unique<Vantik2StateKickButton> ("CANCEL");
    addAndMakeVisible (*cancelButton);
    cancelButton->setImage (buttonImage (cancelImageType));
    cancelButton->setBounds (179, 407, 132, 51);
    cancelButton->onClick = [this] { cancelButtonClicked(); };

    // Only save mode gets New Folder.
    if (browserMode == 5)
    {
        newFolderButton = std::make_unique<Vantik2StateKickButton> ("New Folder");
        addAndMakeVisible (*newFolderButton);
        newFolderButton->setImage (buttonImage (newFolderImageType));
        newFolderButton->setBounds (16, 357, 132, 51);

        // The nested panel gets the browser so that it creates folders in the browser's current
        // root and refreshes it afterwards.
        newFolderComponent_ = std::make_unique<VantikNewFolderComponent> ("newFolderComponent_", fileBrowser.get(),
                                                                          "Please enter the name of the new folder:");
        addChildComponent (*newFolderComponent_);
        // Marked as nested, its show takes the modal state over from this panel.
        newFolderComponent_->setParentIsModal (true);
        newFolderButton->onClick = [this] { newFolderButtonClicked(); };
    }

    // Return in the name box runs nameBoxReturned, which resolves the typed text literally.
    if (auto* nameBox = getNameBox())
        nameBox->onReturnKey = [this] { nameBoxReturned(); };
}

void VantikFileBrowser::show()
{
    // Without content there is nothing to show, and a blank modal panel
    // would lock the window.
    if (fileBrowser == nullptr)
        return;

    // When the modal state is not handed over, nothing else changes and the timer is not started.
    if (! modal.show (*this, parentIsModal))
        return;

    titleText_->setBounds (0, 0, 300, 37);
    fileBrowser->refresh();
    // With the name box empty, getTypedFile names the folder itself. That disables OK in mode 1 (a
    // folder is not an existing file) and in mode 5 (it is a directory).
    fileBrowser->setFileName ({});

    if (newFolderComponent_ != nullptr)
        newFolderComponent_->setBounds (0, 0, 325, 500);

    setVisible (true);
    // Focus is taken only when the name box is on screen.
    if (auto* nameBox = getNameBox(); nameBox != nullptr && nameBox->isShowing())
        nameBox->grabKeyboardFocus();

    // OK is judged once at once, so it is right before the first timer tick 200 ms later.
    timerCallback();
    startTimer (200);
}

void VantikFileBrowser::hide()
{
    // Stopping the timer keeps OK from being re-judged while hidden.
    modal.hide (*this);
    stopTimer();
}

void VantikFileBrowser::okButtonClicked()     { hide(); }
void VantikFileBrowser::cancelButtonClicked() { hide(); }

void VantikFileBrowser::newFolderButtonClicked()
{
    // The prompt opens only while the browser's root exists as a directory, so a folder removed
    // from disk gets no new-folder panel.
    if (newFolderComponent_ != nullptr && fileBrowser != nullptr && fileBrowser->getRoot().isDirectory())
        newFolderComponent_->show();
}

void VantikFileBrowser::setParentIsModal (bool isModal)
{
    parentIsModal = isModal;
}

juce::TextEditor* VantikFileBrowser::getNameBox() const
{
    if (fileBrowser != nullptr)
        for (auto* child : fileBrowser->getChildren())
            if (auto* nameBox = dynamic_cast<juce::TextEditor*> (child))
                return nameBox;
    return nullptr;
}

juce::File VantikFileBrowser::fileTyped (const juce::File& folder, const juce::String& text)
{
    namespace fs = std::filesystem;
    const auto typed = fs::u8path (text.toRawUTF8());
   #if JUCE_WINDOWS
    // On Windows JUCE's own test decides, so drive and network paths count as full. Elsewhere only
    // a leading "/" does, so "~Lead/a" stays relative.
    const bool fullPath = juce::File::isAbsolutePath (text);
   #else
    const bool fullPath = text.startsWithChar ('/');
   #endif
    // A relative text is appended below the folder: folder "/p" and text "~Lead/a.xml" give
    // "/p/~Lead/a.xml".
    const auto path = fullPath ? typed : fs::u8path (folder.getFullPathName().toRawUTF8()) / typed;
    // lexically_normal settles "." and ".." as text without touching the disk: "/p/sub/../a"
    // becomes "/p/a".
    return juce::File (juce::String::fromUTF8 (path.lexically_normal().u8string().c_str()));
}

juce::File VantikFileBrowser::getTypedFile() const
{
    auto* nameBox = getNameBox();
    // Without content this returns an empty File.
    return fileBrowser != nullptr && nameBox != nullptr ? fileTyped (fileBrowser->getRoot(), nameBox->getText()) : juce::File();
}

bool VantikFileBrowser::getHighlightedEntry (juce::File& entry, bool& isFolder) const
{
    juce::File built;
    // JUCE's own file for the entry is not needed here and is dropped.
    return fileBrowser != nullptr && selectedEntry (*fileBrowser, entry, isFolder, built);
}

// JUCE names the entry it fills in relative to the folder, but builds the
// entry's file by getChildFile, so it leaves out a name starting with "~";
// the name goes into the box here, literally.
void VantikFileBrowser::selectionChanged()
{
    juce::File entry;
    bool isFolder = false;
    // Only the single-file modes fill the box, and only for a file. Selecting a folder leaves the
    // typed text as it is.
    if ((browserMode == 1 || browserMode == 5) && getHighlightedEntry (entry, isFolder) && ! isFolder)
        fileBrowser->setFileName (entry.getFileName());
}

// Folders are opened by the browser component; files arrive here.
void VantikFileBrowser::fileDoubleClicked (const juce::File&)
{
    // A browser without content has no OK button.
    if (okButton != nullptr)
        okButton->triggerClick();
}

void VantikFileBrowser::nameBoxReturned()
{
    const auto typed = getTypedFile();
    // For example, "sub" naming an existing folder opens it and empties the box. "sub/new.xml"
    // (with the platform separator) opens "sub" and leaves "new.xml" in the box. A plain "a.xml"
    // clicks OK.
    if (typed.isDirectory())
    {
        fileBrowser->setRoot (typed);
        fileBrowser->setFileName ({});
    }
    else if (getNameBox()->getText().containsChar (juce::File::getSeparatorChar()))
    {
        fileBrowser->setRoot (typed.getParentDirectory());
        fileBrowser->setFileName (typed.getFileName());
    }
    else if (okButton != nullptr)
    {
        okButton->triggerClick();
    }
}

void VantikFileBrowser::timerCallback()
{
    if (fileBrowser == nullptr)
        return;

    // Modes 2 to 4 keep OK as it is. A browser with content always has okButton, so the
    // dereference follows the null check above.
    if (browserMode == 5)
        vantik::overlay::setUsable (*okButton, ! getTypedFile().isDirectory());
    else if (browserMode == 1)
        vantik::overlay::setUsable (*okButton, getTypedFile().existsAsFile());
}

bool VantikFileBrowser::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Lets events reach components in other windows while this panel is modal.
    return vantik::overlay::isInAnotherWindow (*this, target);
}

void VantikFileBrowser::paint (juce::Graphics& g)
{
    // The title is drawn over the background, then a 1-pixel grey border around the panel.
    g.drawImageAt (backgroundImage, 0, 0);
    g.drawImageAt (titleImage, 0, 0);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}
