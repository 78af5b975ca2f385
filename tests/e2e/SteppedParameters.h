#pragma once

// The plug-in's stepped parameters as a host shows them: the text of every
// step in order, and the step a fresh instance starts on. Shared by the tests
// that read the built bundles' descriptions and those that host the plug-ins.

#include <string>
#include <vector>

namespace e2e
{
    struct SteppedParameter
    {
        const char* name;
        std::vector<std::string> texts;
        int defaultIndex;
    };

    inline const std::vector<SteppedParameter> steppedParameters {
        { "overdriveType", { "Blues", "Boutique", "Mad", "Modern", "Pro" }, 0 },
        { "oversampling", { "1 x", "2 x", "4 x", "8 x" }, 0 },
        { "onBypass", { "Off", "On" }, 1 },
    };
}
