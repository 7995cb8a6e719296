#pragma once

// Facts about the windows that their pictures and the editor both rely on:
// the background draws the credits and the home page where the editor's click
// areas lie and keeps the menu and the panel plain, the dialog pictures fade
// into the dialogs' colour, and the icon is drawn at the sizes the window and
// the desktop use.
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
