#include "shell/SystemFonts.h"

#include <QDebug>

#ifdef TUVEK_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tuvek {

void keepSystemCopiesOut(const QStringList &families)
{
#ifdef TUVEK_HAS_FONTCONFIG
    // The system's configuration plus one rule, made the current configuration before anything reads the
    // font list: fonts of these families found on the system are rejected.
    QString patterns;
    for (const QString &family : families)
        patterns += QStringLiteral("<pattern><patelt name=\"family\"><string>%1</string></patelt></pattern>")
                        .arg(family.toHtmlEscaped());
    const QByteArray rules = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                                            "<fontconfig><selectfont><rejectfont>%1</rejectfont></selectfont></fontconfig>")
                                 .arg(patterns)
                                 .toUtf8();
    FcConfig *config = FcInitLoadConfig(); // the system's configuration files, no fonts yet
    if (!config)
        return;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rules.constData()), FcTrue)
        || !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config))
        qWarning().noquote() << "[Theme] Could not keep the system's copies of the app's fonts out";
    FcConfigDestroy(config); // once current, the configuration holds a reference of its own
#else
    Q_UNUSED(families);
#endif
}

QStringList systemFontFiles(const QString &family)
{
    QStringList files;
#ifdef TUVEK_HAS_FONTCONFIG
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcObjectSet *fields = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet *found = FcFontList(nullptr, pattern, fields)) {
        for (int i = 0; i < found->nfont; ++i) {
            FcChar8 *file = nullptr;
            // The app's own files are in the list too, by their resource names (":/fonts/...").
            if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file[0] != ':')
                files << QString::fromUtf8(reinterpret_cast<const char *>(file));
        }
        FcFontSetDestroy(found);
    }
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
#else
    Q_UNUSED(family);
#endif
    return files;
}

} // namespace tuvek
