#pragma once

#include <QStringList>

namespace tuvek {

// Keeps the system's own copies of `families` out of the font database, so that text in those families
// always comes from the app's compiled-in files and no system copy is ever opened (Debian ships Material
// Icons as TTF, WOFF and WOFF2; which one Qt would pick among same-named faces is left to chance, and the
// WOFF2 one is decompressed at every start). Other families (the fallbacks for the symbols and scripts the
// app's fonts lack) still come from the system. Linux (fontconfig) only; elsewhere it does nothing. Call
// once, before the font database is first used (it then costs what that first use would have cost).
void keepSystemCopiesOut(const QStringList &families);

// The system's font files of `family` that text could be drawn from now (Linux: fontconfig's current
// configuration; elsewhere none).
QStringList systemFontFiles(const QString &family);

} // namespace tuvek
