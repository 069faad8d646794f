// The font families the GDI lists: fontconfig's families with the framework's font types, and the
// names the program's texts use.
#include "support/Harness.h"
#include "win/Gdi.h"

#include <QFontDatabase>

#include <map>
#include <string>
#include <vector>

namespace {

struct Family {
    std::string name;
    DWORD type;
};

int Collect(const LOGFONTA* logFont, const TEXTMETRICA*, DWORD type, LPARAM data) {
    reinterpret_cast<std::vector<Family>*>(data)->push_back({logFont->lfFaceName, type});
    return 1;
}

std::vector<Family> Families(const char* faceName = "") {
    LOGFONTA lf;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    std::vector<Family> families;
    EnumFontFamiliesExA(nullptr, &lf, Collect, reinterpret_cast<LPARAM>(&families), 0);
    return families;
}

// A font of bitmaps only, in the text form of the X11 bitmap fonts: one glyph, the letter A.
const char* const BitmapFont = R"(STARTFONT 2.1
FONT -misc-orbelinbitmap-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 0
STARTPROPERTIES 3
FAMILY_NAME "OrbelinBitmap"
FONT_ASCENT 8
FONT_DESCENT 0
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 1000 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
18
24
42
42
7E
42
42
00
ENDCHAR
ENDFONT
)";

using GdiFontFamilies = AppTest;

}  // namespace

TEST_F(GdiFontFamilies, EveryFamilyOnceInOrderUnderItsOwnNameWithItsType) {
    const int added = QFontDatabase::addApplicationFont(QString::fromStdString(Scratch.Write("bitmap.bdf", BitmapFont)));
    ASSERT_GE(added, 0);
    const auto families = Families();
    std::map<std::string, DWORD> types;
    for (std::size_t i = 0; i < families.size(); ++i) {
        SCOPED_TRACE(families[i].name);
        EXPECT_TRUE(types.emplace(families[i].name, families[i].type).second) << "listed twice";
        EXPECT_EQ(families[i].name.find(" ["), std::string::npos) << "a foundry is no part of a family name";
        if (i > 0) {
            EXPECT_LT(strcasecmp(families[i - 1].name.c_str(), families[i].name.c_str()), 0);
        }
    }
    EXPECT_EQ(types["DejaVu Sans"], TRUETYPE_FONTTYPE);
    EXPECT_EQ(types["Liberation Sans"], TRUETYPE_FONTTYPE);
    EXPECT_EQ(types["OrbelinBitmap"], RASTER_FONTTYPE);
    // The names the program's texts use stand for the installed faces that replace them.
    EXPECT_EQ(types["Arial"], TRUETYPE_FONTTYPE);
    EXPECT_EQ(types["MS Sans Serif"], TRUETYPE_FONTTYPE);
    QFontDatabase::removeApplicationFont(added);
}

TEST_F(GdiFontFamilies, AFaceNameListsThatFamilyAloneAndACallbackCanStopTheList) {
    const auto arial = Families("arial");
    ASSERT_EQ(arial.size(), 1u);
    EXPECT_EQ(arial[0].name, "Arial");
    EXPECT_TRUE(Families("No Such Font").empty());

    int calls = 0;
    auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) {
        ++*reinterpret_cast<int*>(data);
        return 0;
    };
    LOGFONTA all;
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &all, stop, reinterpret_cast<LPARAM>(&calls), 0), 0);
    EXPECT_EQ(calls, 1);
}
