// Mends the LV2 description (dsp.ttl) that JUCE's manifest generator writes
// into the plug-in's bundle. The build runs it on every link, right after the
// generator:
//
//     torvane_lv2_metadata_fix <bundle folder> <maker web site> <maker mail address>
//
// What Debian's JUCE 7.0.5 writes wrongly, and what this makes of it:
//
// - A stepped parameter's range (lv2:minimum, lv2:maximum) is in plain units,
//   and so are the values hosts send and receive (the wrapper converts them
//   with the parameter's range), but its scale points carry normalised values
//   (0, 0.25, ... 1 for five choices). A host then names plain value 1 after
//   the scale point nearest to 1, the last one. Each scale point's value is
//   made the plain value of its step: minimum + k * (maximum - minimum) / (n - 1)
//   for the k-th of n, which is k for a choice or a bool.
// - The maintainer's foaf:mbox is the bare address, which a host resolves as a
//   file next to the description; it becomes a mailto: address.
// - The maintainer's foaf:homepage is the web site the build gives JUCE; an
//   empty one (<>, which resolves to the description file itself) is set to it.
//
// Running it again on its own output changes nothing. Text it does not
// recognise (a scale point value that is neither the normalised nor the plain
// one, a missing or second maintainer line, a value outside a parameter) makes
// it fail with a message and leave the file alone, so a changed generator
// cannot slip through unmended.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
    using Lines = std::vector<std::string>;

    struct Failure : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    bool startsWith (std::string_view text, std::string_view prefix) { return text.substr (0, prefix.size()) == prefix; }

    bool endsWith (std::string_view text, std::string_view suffix)
    {
        return text.size() >= suffix.size() && text.substr (text.size() - suffix.size()) == suffix;
    }

    std::string_view trimmed (std::string_view text)
    {
        const auto first = text.find_first_not_of (" \t");
        if (first == std::string_view::npos)
            return {};
        return text.substr (first, text.find_last_not_of (" \t") + 1 - first);
    }

    // The number at the start of text (after blanks); the rest must be blank
    // or the statement's end (";" or ".").
    double parseNumber (std::string_view text, const std::string& where)
    {
        text = trimmed (text);
        double value = 0.0;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        const auto rest = trimmed (std::string_view (end, (size_t) (text.data() + text.size() - end)));
        if (error != std::errc() || ! std::isfinite (value) || ! (rest.empty() || rest == ";" || rest == "."))
            throw Failure ("expected a number in " + where + ": '" + std::string (text) + "'");
        return value;
    }

    // As JUCE's generator writes numbers (a stream's default format).
    std::string formatNumber (double value)
    {
        std::ostringstream out;
        out.imbue (std::locale::classic());
        out << value;
        return out.str();
    }

    bool near (double a, double b) { return std::abs (a - b) <= 5.0e-6 * std::max (1.0, std::abs (b)); }

    // One parameter's statement: from "plug:<id>" / "a lv2:Parameter ;" to the
    // line that ends it with " .".
    struct Parameter
    {
        std::string name;
        std::optional<double> minimum, maximum;
        bool hasScalePoints = false;
        std::vector<size_t> valueLines;
    };

    constexpr std::string_view valuePrefix = "\t\trdf:value ";

    void mendScalePoints (Lines& lines, const Parameter& p)
    {
        if (p.valueLines.empty() && ! p.hasScalePoints)
            return;
        const auto n = p.valueLines.size();
        if (! p.hasScalePoints || n < 2 || ! p.minimum || ! p.maximum)
            throw Failure ("parameter " + p.name + ": expected a range and two or more scale points");

        for (size_t k = 0; k < n; ++k)
        {
            auto& line = lines[p.valueLines[k]];
            const auto where = "scale point " + std::to_string (k) + " of " + p.name;
            const auto written = parseNumber (std::string_view (line).substr (valuePrefix.size()), where);
            const auto normalised = (double) k / (double) (n - 1);
            const auto plain = *p.minimum + normalised * (*p.maximum - *p.minimum);
            if (! near (written, normalised) && ! near (written, plain))
                throw Failure (where + " is " + formatNumber (written) + ", neither the normalised value "
                               + formatNumber (normalised) + " nor the plain value " + formatNumber (plain));
            line = std::string (valuePrefix) + formatNumber (plain) + " ;";
        }
    }

    void mendAllScalePoints (Lines& lines)
    {
        std::optional<Parameter> current;
        size_t parameters = 0;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            const std::string_view line = lines[i];
            if (! current)
            {
                if (startsWith (line, "plug:") && i + 1 < lines.size() && lines[i + 1] == "\ta lv2:Parameter ;")
                {
                    current.emplace();
                    current->name = std::string (trimmed (line));
                    ++parameters;
                    ++i;
                }
                else if (line.find ("rdf:value") != std::string_view::npos || line.find ("lv2:scalePoint") != std::string_view::npos)
                    throw Failure ("line " + std::to_string (i + 1) + ": scale point outside a parameter: " + std::string (line));
                continue;
            }

            if (startsWith (line, "\trdfs:label \""))
                current->name = std::string (line.substr (12, line.rfind ('"') + 1 - 12));
            else if (startsWith (line, "\tlv2:minimum "))
                current->minimum = parseNumber (line.substr (13), current->name + " lv2:minimum");
            else if (startsWith (line, "\tlv2:maximum "))
                current->maximum = parseNumber (line.substr (13), current->name + " lv2:maximum");
            else if (startsWith (line, "\tlv2:scalePoint ["))
                current->hasScalePoints = true;
            else if (startsWith (line, valuePrefix))
                current->valueLines.push_back (i);
            else if (line.find ("rdf:value") != std::string_view::npos)
                throw Failure ("line " + std::to_string (i + 1) + ": unexpected scale point value: " + std::string (line));

            if (endsWith (line, " ."))
            {
                mendScalePoints (lines, *current);
                current.reset();
            }
        }

        if (current)
            throw Failure ("parameter " + current->name + " has no end");
        if (parameters == 0)
            throw Failure ("no lv2:Parameter found");
    }

    // The one line "<indent>foaf:<property> <...> ;"; its IRI is replaced by
    // wanted when it is one of accepted (wanted itself is always accepted).
    void mendMaintainerLine (Lines& lines, const std::string& property, const std::string& wanted,
                             const std::vector<std::string>& accepted)
    {
        const auto prefix = "foaf:" + property + " <";
        std::string* found = nullptr;
        for (auto& line : lines)
        {
            const auto text = trimmed (line);
            if (! startsWith (text, "foaf:" + property))
                continue;
            if (found != nullptr)
                throw Failure ("more than one foaf:" + property);
            if (! startsWith (text, prefix) || ! endsWith (text, "> ;"))
                throw Failure ("unexpected foaf:" + property + " line: " + line);
            found = &line;
        }
        if (found == nullptr)
            throw Failure ("no foaf:" + property + " found");

        const auto indent = found->substr (0, found->find_first_not_of (" \t"));
        const auto text = trimmed (*found);
        const auto iri = std::string (text.substr (prefix.size(), text.size() - prefix.size() - 3));
        if (iri != wanted && std::find (accepted.begin(), accepted.end(), iri) == accepted.end())
            throw Failure ("foaf:" + property + " is <" + iri + ">, expected <" + wanted + ">");
        *found = indent + prefix + wanted + "> ;";
    }

    // The build's inputs end up inside <...> in the description.
    void checkIriText (const std::string& text, const std::string& what)
    {
        if (text.empty() || text.find_first_of ("<>\"{}|\\^` \t\r\n") != std::string::npos)
            throw Failure (what + " '" + text + "' cannot be written as an IRI");
    }

    Lines readLines (const std::filesystem::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        if (! in)
            throw Failure ("cannot read the file");
        Lines lines;
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        return lines;
    }

    void writeLinesIfChanged (const std::filesystem::path& file, const Lines& lines, const Lines& before)
    {
        if (lines == before)
            return;
        auto temporary = file;
        temporary += ".tmp";
        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            for (const auto& line : lines)
                out << line << '\n';
            if (! out.flush())
                throw Failure ("cannot write " + temporary.string());
        }
        std::filesystem::rename (temporary, file);
    }
}

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " <bundle folder> <maker web site> <maker mail address>\n";
        return 2;
    }
    const auto file = std::filesystem::path (argv[1]) / "dsp.ttl";
    const std::string website = argv[2], email = argv[3];

    try
    {
        checkIriText (website, "web site");
        if (! startsWith (website, "https://") && ! startsWith (website, "http://"))
            throw Failure ("web site '" + website + "' is not an http(s) address");
        checkIriText (email, "mail address");
        if (startsWith (email, "mailto:") || email.find ('@') == std::string::npos)
            throw Failure ("mail address '" + email + "' is not a bare address");

        const auto before = readLines (file);
        auto lines = before;
        mendAllScalePoints (lines);
        mendMaintainerLine (lines, "homepage", website, { "" });
        mendMaintainerLine (lines, "mbox", "mailto:" + email, { email });
        writeLinesIfChanged (file, lines, before);
    }
    catch (const std::exception& e)
    {
        std::cerr << "LV2 metadata: " << file.string() << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
