// The GDI's font families, listed through fontconfig.
#include "win/Gdi.h"

#include "win/Gdi_p.h"

#include <fontconfig/fontconfig.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

namespace {

struct CaseInsensitive {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

using FamilyTypes = std::map<std::string, DWORD, CaseInsensitive>;

// Every installed family under its first name; any scalable face makes it a TrueType font.
FamilyTypes InstalledFamilies() {
    FamilyTypes families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
    FcFontSet* fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family || !*family) continue;
        FcBool scalable = FcFalse;
        FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable);
        DWORD& type = families[reinterpret_cast<const char*>(family)];
        type = (type == TRUETYPE_FONTTYPE || scalable) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return families;
}

// The names the program's own texts use, listed as the face that stands in for them.
void AddStandInNames(FamilyTypes& families) {
    // The stand-in faces are known only once the toolkit's font database answers.
    if (!QGuiApplication::instance()) return;
    for (const char* name : {"Arial", "MS Sans Serif"}) {
        if (families.count(name)) continue;
        auto face = families.find(gdiResolveFontFamily(name));
        if (face != families.end()) families.emplace(name, face->second);
    }
}

}  // namespace

int EnumFontFamiliesExA(HDC, const LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM data, DWORD) {
    if (!proc) return 0;
    FamilyTypes families = InstalledFamilies();
    AddStandInNames(families);
    const std::string wanted = logFont ? std::string(logFont->lfFaceName) : std::string();
    int result = 1;
    for (const auto& [name, type] : families) {
        if (!wanted.empty() && strcasecmp(wanted.c_str(), name.c_str()) != 0) continue;
        LOGFONTA lf;
        lf.lfCharSet = logFont ? logFont->lfCharSet : DEFAULT_CHARSET;
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        TEXTMETRICA metrics;
        result = proc(&lf, &metrics, type, data);
        if (result == 0) return 0;
    }
    return result;
}
