#include <desktop/desktop.h>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QMargins>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#elif defined(Q_OS_WIN)
#include <QApplication>
#endif

namespace desktop {
namespace {

#if QT_CONFIG(xcb)

// The Motif window manager hints, the one place where an X11 program can name
// the title-bar functions and decorations it wants.
constexpr std::uint32_t kMotifFunctions = 1u << 0;
constexpr std::uint32_t kMotifDecorations = 1u << 1;
constexpr std::uint32_t kMotifMove = 1u << 2;
constexpr std::uint32_t kMotifClose = 1u << 5;
constexpr std::uint32_t kMotifBorder = 1u << 1;
constexpr std::uint32_t kMotifTitle = 1u << 3;

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::uint16_t(key.size()), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    known.insert(key, value);
    return value;
}

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

PropertyReply readProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                       xcb_atom_t type)
{
    return PropertyReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, name, type, 0, 64), nullptr));
}

void writeAtoms(xcb_connection_t *connection, xcb_window_t window, const char *name,
                const QList<xcb_atom_t> &atoms)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, name),
                        XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()), atoms.constData());
}

// Written on the unmapped window, just before Qt maps it. Qt keeps what is
// already in _NET_WM_STATE and adds its own (the modal state) to it.
void writeHints(xcb_connection_t *connection, xcb_window_t window, Frame frame)
{
    if (frame == Frame::Main)
        return;

    if (frame == Frame::Picture)
        writeAtoms(connection, window, "_NET_WM_WINDOW_TYPE",
                   {atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY")});

    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    QList<xcb_atom_t> states;
    if (PropertyReply reply = readProperty(connection, window, state, XCB_ATOM_ATOM);
        reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        states = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const char *skip : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        if (!states.contains(atom(connection, skip)))
            states.append(atom(connection, skip));
    }
    writeAtoms(connection, window, "_NET_WM_STATE", states);

    // No window menu (so no icon in the title bar), no minimise, maximise or
    // resize; a picture window keeps its close button.
    const std::uint32_t functions = kMotifMove | (frame == Frame::Picture ? kMotifClose : 0);
    const std::uint32_t motif[5] = {kMotifFunctions | kMotifDecorations, functions,
                                    kMotifBorder | kMotifTitle, 0, 0};
    const xcb_atom_t motifHints = atom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motifHints, motifHints, 32, 5,
                        motif);
}

// Keeps one window's frame: writes its hints before each show and, for a
// centred window, waits for the window manager to tell the frame's extents.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QWidget *window, Frame frame) : QObject(window), m_window(window), m_frame(frame)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override;
    // True when the event was the frame extents this keeper waited for.
    bool takeFrameExtents(xcb_connection_t *connection, const xcb_property_notify_event_t *event);

private:
    QWidget *m_window;
    Frame m_frame;
    xcb_window_t m_waitingFor = XCB_WINDOW_NONE;
};

// Sees every X event before Qt does, and hands each window's frame extents to
// the keeper that waits for them.
class ExtentsWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        xcb_connection_t *connection = x11Connection();
        if (change->atom != atom(connection, "_NET_FRAME_EXTENTS"))
            return false;
        const QPointer<FrameKeeper> keeper = waiting.take(change->window);
        if (keeper && !keeper->takeFrameExtents(connection, change))
            waiting.insert(change->window, keeper);
        return false; // Qt reads the extents too
    }

    QHash<xcb_window_t, QPointer<FrameKeeper>> waiting;
};

ExtentsWatch *extentsWatch()
{
    static ExtentsWatch *watch = [] {
        auto *w = new ExtentsWatch;
        QCoreApplication::instance()->installNativeEventFilter(w);
        return w;
    }();
    return watch;
}

bool FrameKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Show)
        return false;
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const auto window = xcb_window_t(m_window->winId());
    writeHints(connection, window, m_frame);
    if (m_frame != Frame::Picture) {
        m_waitingFor = window;
        extentsWatch()->waiting.insert(window, this);
    }
    return false;
}

bool FrameKeeper::takeFrameExtents(xcb_connection_t *connection,
                                   const xcb_property_notify_event_t *event)
{
    if (event->window != m_waitingFor || !m_window->isVisible())
        return true; // an old show's window: nothing to wait for
    PropertyReply reply = readProperty(connection, event->window, event->atom, XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return false; // deleted, or not yet written: wait for the next
    const auto *e = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom, in device pixels.
    const qreal ratio = m_window->devicePixelRatioF();
    const QMargins extents(qRound(e[0] / ratio), qRound(e[2] / ratio), qRound(e[1] / ratio),
                           qRound(e[3] / ratio));
    QWindow *handle = m_window->windowHandle();
    const QScreen *screen = m_window->screen();
    if (!handle || !screen)
        return true;
    const QSize frame = m_window->size().grownBy(extents);
    const QPoint frameTopLeft =
        screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
    const QPoint clientTopLeft = frameTopLeft + QPoint(extents.left(), extents.top());
    if (handle->position() != clientTopLeft)
        handle->setPosition(clientTopLeft);
    m_waitingFor = XCB_WINDOW_NONE;
    return true;
}

#elif defined(Q_OS_WIN)

// Windows keeps an owned window above its owner. A modal window that no
// window owns falls behind the editor it blocks as soon as the editor comes
// to the front (its taskbar button does that), and, being a tool window, has
// no taskbar button of its own to bring it back. So each time it opens it is
// owned by the program's main window, the one open window with a taskbar
// button, much as X11 keeps it over the program's own windows.
class OwnerKeeper : public QObject {
public:
    explicit OwnerKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent before the window is shown, which is when Qt hands the owner to Windows.
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle())
            m_window->windowHandle()->setTransientParent(mainWindow());
        return false;
    }

private:
    QWindow *mainWindow() const
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window != m_window && window->windowType() == Qt::Window && window->isVisible())
                return window->windowHandle();
        }
        return nullptr;
    }

    QWidget *m_window;
};

#endif

} // namespace

void keepFrame(QWidget *window, Frame frame)
{
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new FrameKeeper(window, frame);
#elif defined(Q_OS_WIN)
    // Windows draws the frame the flags describe: a tool window's small title
    // bar keeps the window out of the taskbar, the fixed-size frame has no
    // sizing border, and a close button comes with the system menu (which a
    // tool window shows as nothing else). A parentless window has no owner;
    // a caption window is given the main window as one.
    switch (frame) {
    case Frame::Main:
        break;
    case Frame::Caption:
        window->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
        new OwnerKeeper(window);
        break;
    case Frame::Picture:
        window->setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                               | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowCloseButtonHint);
        break;
    }
#else
    Q_UNUSED(window);
    Q_UNUSED(frame);
#endif
}

} // namespace desktop
