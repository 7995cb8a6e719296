#pragma once

class QWidget;

// What the desktop's window manager is told about a window's frame. X11 lets a
// program ask for these with hints, Windows draws them from the window's
// styles; on any other platform they do nothing and the window system decides.
namespace desktop {

enum class Frame {
    // The editor: the frame Qt asks for from its window flags.
    Main,
    // A modal question or report: a title bar with the caption and nothing
    // else, out of the taskbar and the pager, over the program's main window
    // (on Windows owned by it).
    Caption,
    // A picture window: a small title bar with a close button only, out of the
    // taskbar and the pager, owned by no window, placed by the desktop.
    Picture,
};

// Asks for `frame` before every show of `window`: a window manager forgets a
// hidden window's state, so it is written again before each map. A Main or
// Caption window is then moved so that its frame, not just its client area,
// is centred on the screen, once the window manager has said how wide the
// frame is; without a window manager it stays where it was put.
void keepFrame(QWidget *window, Frame frame);

} // namespace desktop
