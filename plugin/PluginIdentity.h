#pragma once

// The plug-in's reverse-domain identifier. It is the effect identifier that
// hosts see, and every patch document (host state or preset file) carries it
// as its deviceProductID; a preset file with another identifier is refused.
// Changing it would orphan every preset ever saved.
#define TORVANE_PRODUCT_IDENTIFIER "com.vantik.TorvaneXR7114"

// The maker's web site, given by the build (plugin/CMakeLists.txt) from the
// same setting that names it as the homepage in the plug-in's descriptions.
#ifndef TORVANE_MAKER_WEBSITE
 #error "TORVANE_MAKER_WEBSITE is defined by the build of the TorvaneXR7114 target"
#endif

// The maker's download page, named at the end of the message shown for a
// preset made by a newer version; given by the build next to the web site.
#ifndef TORVANE_DOWNLOAD_PAGE
 #error "TORVANE_DOWNLOAD_PAGE is defined by the build of the TorvaneXR7114 target"
#endif

namespace torvane
{
    inline constexpr const char* productIdentifier = TORVANE_PRODUCT_IDENTIFIER;
    inline constexpr const char* productName = "Torvane XR7114";
    inline constexpr const char* productVersion = "1.1.0";
    inline constexpr const char* makerWebsite = TORVANE_MAKER_WEBSITE;
    inline constexpr const char* downloadPage = TORVANE_DOWNLOAD_PAGE;

    // Folder names below the user's Documents folder.
    inline constexpr const char* makerFolderName = "Vantik";
    inline constexpr const char* presetsFolderName = "Presets";
    inline constexpr const char* productFolderName = "TorvaneXR7114";
    inline constexpr const char* presetFileExtension = ".txrp";
    inline constexpr const char* defaultPresetFileName = "Init.txrp";

    // The editor's settings file: Documents / "Vantik" / "Settings" / this.
    inline constexpr const char* settingsFolderName = "Settings";
    inline constexpr const char* settingsFileName = "TorvaneXR7114.setting";

    // Below the common application-data folder, installed with the plug-in
    // and only ever read: the factory preset sets and the user manual.
    inline constexpr const char* factoryPresetsFolderName = "Default Presets";
    inline constexpr const char* firstFactorySetName = "Ver.1.0.0";
    inline constexpr const char* fallbackFactorySetName = "All";
    inline constexpr const char* userManualsFolderName = "User Manuals";
    inline constexpr const char* userManualFileName = "TorvaneXR7114 Manual.pdf";

    // A four-character code as the AAX host reads it ('jcaa' and so on).
    constexpr int fourCharCode (const char (&code)[5])
    {
        return (int) (((unsigned) (unsigned char) code[0] << 24) | ((unsigned) (unsigned char) code[1] << 16)
                      | ((unsigned) (unsigned char) code[2] << 8) | (unsigned) (unsigned char) code[3]);
    }
}
