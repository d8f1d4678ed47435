#pragma once

#include <QLatin1String>

#include <cstddef>

// Element and attribute names that more than one stored format uses: a
// template is stored alone and inside a training file, the settings alone and
// inside a template; person, tag and training files have their "Details", person
// and template files a note and a picture, person and tag files an "ID".
namespace XmlNames {

// QLatin1String(const char *) measures its text with strlen, which GCC folds in a
// constant expression and clang does not; the array's own length is constant for both.
template <std::size_t N>
constexpr QLatin1String latin1(const char (&sText)[N])
{
    return QLatin1String(sText, int(N - 1));
}

constexpr QLatin1String Template = latin1("Template");
constexpr QLatin1String Settings = latin1("SystemPreferencies");
constexpr QLatin1String Details = latin1("Details");
constexpr QLatin1String Note = latin1("Note");
constexpr QLatin1String Picture = latin1("Picture");
constexpr QLatin1String Id = latin1("ID");
} // namespace XmlNames
