#pragma once

// The plug-in's reverse-domain identifier. It is the effect identifier that
// hosts see, and every patch document (host state or preset file) carries it
// as its deviceProductID; a preset file with another identifier is refused.
// Changing it would orphan every preset ever saved.
#define TORVANE_PRODUCT_IDENTIFIER "com.vantik.TorvaneXR7114"

namespace torvane
{
    inline constexpr const char* productIdentifier = TORVANE_PRODUCT_IDENTIFIER;
    inline constexpr const char* productName = "Torvane XR7114";
    inline constexpr const char* productVersion = "1.1.0";

    // Folder names below the user's Documents folder.
    inline constexpr const char* makerFolderName = "Vantik";
    inline constexpr const char* presetsFolderName = "Presets";
    inline constexpr const char* productFolderName = "TorvaneXR7114";
    inline constexpr const char* presetFileExtension = ".txrp";
    inline constexpr const char* defaultPresetFileName = "Init.txrp";

    // A four-character code as the AAX host reads it ('jcaa' and so on).
    constexpr int fourCharCode (const char (&code)[5])
    {
        return (int) (((unsigned) (unsigned char) code[0] << 24) | ((unsigned) (unsigned char) code[1] << 16)
                      | ((unsigned) (unsigned char) code[2] << 8) | (unsigned) (unsigned char) code[3]);
    }
}
