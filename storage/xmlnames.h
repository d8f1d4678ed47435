#pragma once

#include <QLatin1String>

// Element and attribute names that more than one stored format uses: a
// template is stored alone and inside a training file, the settings alone and
// inside a template; person, tag and training files have their "Details", person
// and template files a note and a picture, person and tag files an "ID".
namespace XmlNames {
constexpr QLatin1String Template("Template");
constexpr QLatin1String Settings("SystemPreferencies");
constexpr QLatin1String Details("Details");
constexpr QLatin1String Note("Note");
constexpr QLatin1String Picture("Picture");
constexpr QLatin1String Id("ID");
} // namespace XmlNames
