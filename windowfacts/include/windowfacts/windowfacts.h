#pragma once

// Facts about the windows that their pictures and the editor both rely on:
// the background draws the credits and the home page where the editor's click
// areas lie and keeps the menu and the panel plain, the dialog pictures fade
// into the dialogs' colour, and the icon is drawn at the sizes the window and
// the desktop use. The captions and sizes below are also how the desktop and
// the test scripts find and check each window: the build writes every text,
// size and box below to windowfacts.env (windowfacts.cmake), so each stays a
// plain literal on one line.
namespace windowfacts {

// A box in pixels of the window's client area.
struct Box {
    int left, top, width, height;
};

// Where the main window draws its white commands and captions: the background
// keeps these dim and flat, and the editor's menu and controls lie inside.
constexpr Box kMenuColumn{16, 150, 170, 211};
constexpr Box kPanelArea{256, 125, 305, 291};

constexpr bool inside(const Box &b, const Box &area)
{
    return b.left >= area.left && b.top >= area.top && b.left + b.width <= area.left + area.width
        && b.top + b.height <= area.top + area.height;
}

struct Rgb {
    int red, green, blue;
};

// The dialog windows' background colour.
constexpr Rgb kDialogColour{128, 64, 64};

constexpr const char *kHomePage = "http://vallorn.example.org/";
constexpr Box kHomePageBox{136, 424, 313, 25};

// The windows' captions.
constexpr const char *kMainCaption = "Vallorn Scheme Editor Version 1.00 - vallorn.example.org";
constexpr const char *kExitQuestionCaption = "Exit Vallorn Scheme Editor?";
constexpr const char *kSaveReportCaption = "File Save";
constexpr const char *kLoadFailedCaption = "Scheme Not Loaded";
constexpr const char *kSaveFailedCaption = "Scheme Not Saved";
constexpr const char *kSecretAreaCaption = "Wayhey! You've found Mr Dandles Sick Secret Area!";
constexpr const char *kWobblyGnatCaption = "Quen - Quite a wobbly gnat.";
constexpr const char *kLoadDialogCaption = "Files can be found in \\User\\Schemes Directory";
constexpr const char *kSaveDialogCaption = "Place files in \\User\\Schemes Directory";

// The scheme files' type: as the file dialogs name it when loading (the
// plural) and saving, its extension, and the MIME type the desktop registers
// for it. The dialogs' filters, the installed MIME type and the web page's
// file picker are all made of these.
constexpr const char *kSchemeFilesName = "Vallorn Scheme Files";
constexpr const char *kSchemeFileName = "Vallorn Scheme File";
constexpr const char *kSchemeExtension = "wsc";
constexpr const char *kSchemeMimeType = "application/x-vallorn-scheme";

// A chosen file whose name holds one of these opens its picture window instead
// of loading (the editor's file dialog and the web page both look for them).
constexpr const char *kSecretAreaPhrase = "tangerine orbit";
constexpr const char *kWobblyGnatPhrase = "wobbly gnat";

// The main caption ends with the home page's host.
constexpr bool captionNamesHost(const char *caption, const char *url)
{
    const char *host = url;
    while (*host && !(host[0] == '/' && host[1] == '/'))
        ++host;
    if (!*host)
        return false;
    host += 2;
    int hostLength = 0;
    while (host[hostLength] && host[hostLength] != '/')
        ++hostLength;
    int captionLength = 0;
    while (caption[captionLength])
        ++captionLength;
    if (captionLength < hostLength + 3)
        return false;
    const char *tail = caption + captionLength - hostLength;
    for (int i = 0; i < hostLength; ++i) {
        if (tail[i] != host[i])
            return false;
    }
    return tail[-3] == ' ' && tail[-2] == '-' && tail[-1] == ' ';
}
static_assert(captionNamesHost(kMainCaption, kHomePage), "the caption names the home page's host");

struct Size {
    int width, height;
};

// The main window's fixed client size, and the background's box: a pixel
// wider and taller than the window, so that no edge of the picture shows.
constexpr Size kMainSize{591, 454};
constexpr Size kBackgroundSize{592, 456};

// The main window's commands, top to bottom: their texts and click areas.
constexpr const char *kModifyGameText = "Modify Game Options";
constexpr const char *kModifyWeaponsText = "Modify Weapon Settings";
constexpr const char *kLoadSchemeText = "Load a Scheme File";
constexpr const char *kSaveSchemeText = "Save a Scheme File";
constexpr const char *kExitText = "Exit Scheme Editor";
constexpr Box kModifyGameBox{16, 152, 169, 19};
constexpr Box kModifyWeaponsBox{16, 184, 169, 19};
constexpr Box kLoadSchemeBox{16, 216, 169, 19};
constexpr Box kSaveSchemeBox{16, 248, 169, 19};
constexpr Box kExitBox{16, 336, 169, 19};

// The small windows' answers: the exit question's Yes and No, and the OK of
// the save and failure reports.
constexpr Box kExitYesBox{80, 48, 81, 17};
constexpr Box kExitNoBox{176, 48, 81, 17};
constexpr Box kReportOkBox{88, 40, 105, 17};

// Where the editor remembers the folder of the last file: the settings
// store's application (also Qt's application name, so that QSettings finds the
// same file), section and key.
constexpr const char *kSettingsApplication = "VallornEditor";
constexpr const char *kSettingsSection = "VallornSchemes";
constexpr const char *kSettingsKey = "Location";

// The fixed client sizes of the small windows.
constexpr Size kExitQuestionSize{269, 84};
constexpr Size kSaveReportSize{207, 69};
constexpr Size kSecretAreaSize{406, 495};
constexpr Size kWobblyGnatSize{173, 420};

struct Credit {
    const char *role;    // drawn before the name
    const char *name;    // drawn in the click area
    const char *address; // where the click area leads
    Box box;
};

constexpr Credit kCredits[] = {
    {"Code:", "Rowan Pike", "mailto:rowan.pike@vallorn.example.org", {512, 6, 75, 15}},
    {"Tests:", "Ellis Marr", "mailto:ellis.marr@vallorn.example.org", {487, 21, 98, 15}},
    {"Art:", "Juno Castell", "mailto:juno.castell@vallorn.example.org", {486, 35, 106, 15}},
};

// The images of the icon file, largest first; the window shows both.
constexpr int kIconFileSizes[] = {32, 16};
// The desktop theme's sizes, each drawn at 1x and 2x.
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace windowfacts
