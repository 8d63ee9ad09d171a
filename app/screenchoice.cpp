#include "app/screenchoice.h"

#include <QtGui/qtgui-config.h>
#include <QSet>
#include <QStringList>
#include <QVector>

#include "app/startup.h"
#include "core/cfg.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long a display may take to complete a connection.
const int DisplayAnswerMs = 5000;

// The platform Qt is built to open.
QByteArray defaultPlatform()
{
#ifdef QT_QPA_DEFAULT_PLATFORM_NAME
    return QT_QPA_DEFAULT_PLATFORM_NAME;
#else
    return QByteArray();
#endif
}

// Whether arg is one of Qt's options that take the next argument; "-geometry",
// "-title" and "-icon" are only where the platform is xcb.
bool takesValue(const char *arg, bool xcbIsDefault)
{
    for (const char *o : {"-platformpluginpath", "-platformtheme", "-qwindowgeometry", "-qwindowtitle",
                          "-qwindowicon"})
        if (std::strcmp(arg, o) == 0)
            return true;
    return xcbIsDefault
           && (std::strcmp(arg, "-geometry") == 0 || std::strcmp(arg, "-title") == 0
               || std::strcmp(arg, "-icon") == 0);
}

qint64 nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Runs probe in a child process: true when it answered yes within
// timeoutMs. A child still running then is killed and reaped. Where no child
// can be made the answer is yes, and Qt judges.
bool childSaysYes(const std::function<bool()> &probe, int timeoutMs)
{
    const pid_t child = fork();
    if (child < 0)
        return true;
    if (child == 0)
        _exit(probe() ? 0 : 1);
    const qint64 end = nowMs() + timeoutMs;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return true;
        if (nowMs() >= end)
            break;
        const timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

bool yesWithin(const std::function<bool()> &probe, int timeoutMs)
{
    // Inherited, an ignored SIGCHLD would leave the child nothing to wait for.
    struct sigaction own = {}, before;
    own.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &own, &before);
    const bool yes = childSaysYes(probe, timeoutMs);
    sigaction(SIGCHLD, &before, nullptr);
    return yes;
}

// Whether the X server named completes a connection, asked through libxcb
// as Qt's xcb platform asks it; yes where the library is missing, and Qt then
// judges.
bool xDisplayAnswers(const QByteArray &display, int timeoutMs)
{
    if (display.isEmpty())
        return false;
    void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return true;
    using Connect = void *(*)(const char *, int *);
    using Check = int (*)(void *);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<Check>(dlsym(xcb, "xcb_connection_has_error"));
    bool answers = true;
    if (connect && hasError)
        answers = yesWithin([&] { return hasError(connect(display.constData(), nullptr)) == 0; }, timeoutMs);
    dlclose(xcb);
    return answers;
}

// Whether the Wayland compositor's socket (WAYLAND_DISPLAY, else
// "wayland-0", under XDG_RUNTIME_DIR unless absolute) accepts a connection.
// A socket handed over in WAYLAND_SOCKET is left to Qt.
bool waylandAnswers(int timeoutMs)
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = "wayland-0";
    if (!path.startsWith('/')) {
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        if (dir.isEmpty())
            return false;
        path = dir + '/' + path;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return yesWithin([&] {
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return s >= 0 && ::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }, timeoutMs);
}

// What Qt's application will try to open, read from the environment and the
// arguments as Qt reads them: the platform names in the order tried
// (lower-cased, without their options), the X display the xcb platform
// connects to, and where in argv a "-platform"/"--platform" value stands.
struct QtScreenRequest
{
    QStringList platforms;
    QByteArray xDisplay;
    QVector<int> platformValues;
};

QtScreenRequest qtScreenRequest(int argc, char *const *argv)
{
    QtScreenRequest r;
    const QByteArray fallback = defaultPlatform();
    QByteArray name = fallback;
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    if (session == "x11" && !name.contains("xcb")) {
        name = "xcb";
    } else if (session == "wayland" && !name.contains("wayland")) {
        if (!qgetenv("XDG_CURRENT_DESKTOP").toLower().contains("gnome")
            && !qgetenv("XDG_SESSION_DESKTOP").toLower().contains("gnome"))
            name = "wayland";
    }
    if (!fallback.isEmpty() && !name.contains(fallback))
        name += ';' + fallback;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        name = qgetenv("QT_QPA_PLATFORM");

    // Qt's options with their values are taken out before the platform reads
    // what is left.
    QVector<const char *> left;
    for (int i = 1; i < argc; i++) {
        if (!argv[i])
            continue;
        const char *arg = argv[i];
        if (*arg != '-') {
            left << arg;
            continue;
        }
        const bool xcbIsDefault = name.startsWith("xcb");
        if (arg[1] == '-')
            ++arg;
        if (std::strcmp(arg, "-platform") == 0) {
            if (++i < argc) {
                name = argv[i];
                r.platformValues << i;
            }
        } else if (takesValue(arg, xcbIsDefault)) {
            ++i;
        } else {
            left << argv[i];
        }
    }
    for (const QString &entry : QString::fromLocal8Bit(name).split(';'))
        r.platforms << entry.section(':', 0, 0).toLower();

    r.xDisplay = qgetenv("DISPLAY");
    for (int i = 0; i < left.size(); i++) {
        QByteArray arg(left[i]);
        if (arg.startsWith("--"))
            arg.remove(0, 1);
        const bool hasNext = i < left.size() - 1;
        if (arg == "-display" && hasNext)
            r.xDisplay = left[++i];
        else if ((arg == "-name" || arg == "-visual") && hasNext)
            ++i;
    }
    // An empty name stands for DISPLAY.
    if (r.xDisplay.isEmpty())
        r.xDisplay = qgetenv("DISPLAY");
    return r;
}

// Whether the platform can open a screen: offscreen and minimal always; xcb
// when its X server completes a connection, wayland ones when the compositor's
// socket accepts one, each within timeoutMs; any other platform is left to Qt.
bool platformOpens(const QString &platform, const QByteArray &xDisplay, int timeoutMs)
{
    if (platform == "offscreen" || platform == "minimal")
        return true;
    if (platform == "xcb")
        return xDisplayAnswers(xDisplay, timeoutMs);
    if (platform.startsWith("wayland"))
        return waylandAnswers(timeoutMs);
    // No plugin has an empty name.
    return !platform.isEmpty();
}

} // namespace

bool chooseScreen(const Cfg &store, int argc, char **argv)
{
    const QtScreenRequest request = qtScreenRequest(argc, argv);
    QSet<QString> tried;
    for (const QString &platform : request.platforms) {
        if (tried.contains(platform))
            continue;
        tried.insert(platform);
        if (platformOpens(platform, request.xDisplay, DisplayAnswerMs))
            return true;
    }
    if (startupOptions(store).execBatch) {
        // Qt takes argv's platform over the variable's.
        static char offscreen[] = "offscreen";
        qputenv("QT_QPA_PLATFORM", offscreen);
        for (int i : request.platformValues)
            argv[i] = offscreen;
        return true;
    }
    std::fputs("No display: the program needs a display, or -x to run its batch without one\n", stderr);
    return false;
}
