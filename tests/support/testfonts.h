#pragma once

#include <QFontDatabase>
#include <QString>

// What text a test can measure where it runs.
namespace testfonts {

// Why text has no real metrics here, or nothing when it has. Qt's offscreen
// platform on Windows reads fonts only from Qt's own fonts folder, and a Qt
// built for Windows has none: every family resolves to nothing.
inline QString whyNoFonts()
{
    if (!QFontDatabase::families().isEmpty())
        return {};
    return QStringLiteral("no font families on this platform (Qt's offscreen platform on Windows "
                          "reads only Qt's own fonts folder): text cannot be measured");
}

} // namespace testfonts
