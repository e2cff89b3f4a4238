/*
 * Runs openbox as a child process on the display and speaks to it in the X protocol. start() forks
 * and then polls for a file that openbox's start-up command creates. The static methods open a
 * connection of their own per call, read a property of the window or send a message to the root
 * window, and close it again. They use no state of a WindowManager object, just the display that
 * DISPLAY names at that moment.
 */
#include "windowManager.h"
#include "virtualDisplay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// A connection of our own to the display, beside the toolkit's.
class Display
{
public:
    // xcb_connect() returns an object even when it fails, so callers ask isValid() before using
    // it, and the destructor may disconnect in either case.
    Display() : m_connection(xcb_connect(nullptr, &m_screen)) {}
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool isValid() const { return !xcb_connection_has_error(m_connection); }

    xcb_atom_t atom(const char *name) const
    {
        // The replies of xcb come from malloc() and belong to the caller, hence std::free as the
        // deleter here and below. The 0 in the request makes the server create an unknown atom, so
        // NONE stands for a failed request, not for a new name.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }
    QString atomName(xcb_atom_t atom) const
    {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr), &std::free);
        if (!reply)
            return QString();
        // The name in the reply has no closing zero byte, so its length must go along.
        return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    }
    // The 32-bit values of a window's property (atoms or window ids).
    QList<quint32> values(WId window, const char *property, xcb_atom_t type) const
    {
        // The 256 counts 32-bit units, so at most 256 values come back. A property of another type
        // than the one asked for arrives without its values and gives an empty list, as an absent
        // one does.
        const xcb_get_property_cookie_t asked =
            xcb_get_property(m_connection, 0, xcb_window_t(window), atom(property), type, 0, 256);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, asked, nullptr), &std::free);
        QList<quint32> out;
        if (!reply || reply->format != 32)
            return out;
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        // The length is in bytes: a reply of 8 bytes holds two values.
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            out << data[i];
        return out;
    }
    QStringList atomNames(WId window, const char *property) const
    {
        QStringList names;
        for (quint32 a : values(window, property, XCB_ATOM_ATOM))
            names << atomName(a);
        return names;
    }
    // A client message to the root window, as pagers and title bars send them.
    bool ask(WId window, const char *message, const QList<quint32> &data) const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        // m_screen is the screen number from DISPLAY; for ":5.1" the loop steps once, to the
        // second root window.
        for (int i = 0; i < m_screen && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return false;
        // Starts zeroed, so words that the caller leaves out go as 0: minimise() fills just the
        // first of the five.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = atom(message);
        for (int i = 0; i < data.size() && i < 5; ++i)
            event.data.data32[i] = data.at(i);
        // The window manager is the client that holds substructure redirection on the root window,
        // so an event sent there with these masks reaches it.
        const xcb_void_cookie_t sent = xcb_send_event_checked(
            m_connection, 0, screens.data->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&event));
        // Waits until the server has taken it, before the connection closes.
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(m_connection, sent),
                                                                        &std::free);
        // True means that the server took the event, not that the window manager has acted on it;
        // a test must still wait for the effect.
        return !error;
    }

private:
    // Must stay before m_connection: members are initialised in this order, so the 0 is set first
    // and xcb_connect() then writes the real number over it.
    int m_screen = 0;
    xcb_connection_t *m_connection;
};

} // namespace

WindowManager::~WindowManager()
{
    // Runs before m_dir is destroyed, so openbox has ended when its folder is removed.
    stopChildProcess(m_pid);
}

bool WindowManager::start()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        m_error = QStringLiteral("openbox is not installed (scripts/setup installs the package openbox)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // openbox runs its start-up command once it manages the screen.
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    const QByteArray program = QFile::encodeName(openbox);
    const QByteArray startup = "touch " + QFile::encodeName(ready);
    m_pid = ::fork();
    if (m_pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::execl(program.constData(), "openbox", "--sm-disable", "--startup", startup.constData(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) {
        m_error = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // The file can't be there yet, as the folder is new, so its appearance tells that this openbox
    // is up.
    while (!QFile::exists(ready)) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is reaped at this point and its id may be given to another process, so the
            // destructor must not signal it. After the timeout below the id stays, and the
            // destructor ends the child.
            m_pid = -1;
            m_error = QStringLiteral("openbox ended at its start");
            return false;
        }
        if (waited.hasExpired(30000)) {
            m_error = QStringLiteral("openbox did not start");
            return false;
        }
        ::usleep(20 * 1000);
    }
    return true;
}

QStringList WindowManager::windowTypes(WId window)
{
    Display display;
    return display.isValid() ? display.atomNames(window, "_NET_WM_WINDOW_TYPE") : QStringList();
}

WId WindowManager::transientFor(WId window)
{
    Display display;
    const QList<quint32> named = display.isValid() ? display.values(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW)
                                                   : QList<quint32>();
    return named.isEmpty() ? 0 : WId(named.first());
}

bool WindowManager::isManaged(WId window)
{
    Display display;
    // The type of WM_STATE is the atom of the same name, not one of the predefined types, so it is
    // looked up first.
    return display.isValid() && !display.values(window, "WM_STATE", display.atom("WM_STATE")).isEmpty();
}

bool WindowManager::setMaximised(WId window, bool maximised)
{
    Display display;
    // Action 1 adds, 0 removes; source 2: a pager or the user.
    return display.isValid()
           && display.ask(window, "_NET_WM_STATE",
                          {maximised ? 1u : 0u, display.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                           display.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2u});
}

bool WindowManager::minimise(WId window)
{
    Display display;
    // The ICCCM number of the iconic state, the one state a client may ask for with this message.
    const quint32 iconicState = 3;
    return display.isValid() && display.ask(window, "WM_CHANGE_STATE", {iconicState});
}

bool WindowManager::activate(WId window)
{
    Display display;
    // Source 2 is a pager, as above; then come a time stamp of 0 and no active window of the
    // sender's own.
    return display.isValid() && display.ask(window, "_NET_ACTIVE_WINDOW", {2u, 0u, 0u});
}
