#include "app/screenchoice.h"

#include <QApplication>
#include <QScreen>
#include <QByteArray>
#include <QVector>

#include "app/startup.h"
#include "core/cfg.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long the application may take to stand, also on a display forwarded
// over a slow link.
const int ScreenAnswerSeconds = 10;

// What Qt reads of argv before it opens a platform: where the values of
// "-platform" and "-platformtheme" stand, and the last "-display" value left
// for the xcb platform. Qt's options with values are skipped as Qt skips them.
struct QtArguments
{
    QVector<int> platformValues;
    QVector<int> themeValues;
    int display = -1;
};

QtArguments qtArguments(int argc, char *const *argv)
{
    QtArguments r;
    // "-geometry", "-title" and "-icon" take a value while the platform so far
    // is xcb.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
#ifdef QT_QPA_DEFAULT_PLATFORM_NAME
    if (platform.isEmpty())
        platform = QT_QPA_DEFAULT_PLATFORM_NAME;
#endif
    QVector<int> left;
    for (int i = 1; i < argc; i++) {
        if (!argv[i])
            continue;
        const char *arg = argv[i];
        if (*arg != '-') {
            left << i;
            continue;
        }
        if (arg[1] == '-')
            ++arg;
        const bool xcb = platform.startsWith("xcb");
        auto is = [arg](const char *o) { return std::strcmp(arg, o) == 0; };
        if (is("-platform")) {
            if (++i < argc) {
                platform = argv[i];
                r.platformValues << i;
            }
        } else if (is("-platformtheme")) {
            if (++i < argc)
                r.themeValues << i;
        } else if (is("-platformpluginpath") || is("-qwindowgeometry") || is("-qwindowtitle")
                   || is("-qwindowicon") || (xcb && (is("-geometry") || is("-title") || is("-icon")))) {
            ++i;
        } else {
            left << i;
        }
    }
    for (int k = 0; k < left.size(); k++) {
        QByteArray arg(argv[left[k]]);
        if (arg.startsWith("--"))
            arg.remove(0, 1);
        const bool hasNext = k < left.size() - 1;
        if (arg == "-display" && hasNext)
            r.display = left[++k];
        else if ((arg == "-name" || arg == "-visual") && hasNext)
            ++k;
    }
    return r;
}

qint64 nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Qt's answer: whether its application stood, and else why not (what it
// printed, or how it ended); NoChild: no child could be made, and why.
struct QtAnswer
{
    enum Kind { Stands, Fails, NoChild } kind;
    QByteArray why;
};

// Qt's messages in the child, each line marked: its platform's (the reason
// a platform gives) with PlatformMark, any other with OtherMark. What a theme
// or library prints by itself stays unmarked.
const char PlatformMark = '\1';
const char OtherMark = '\2';

void markMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    const bool named = context.category && std::strcmp(context.category, "default") != 0;
    const char mark = named && std::strncmp(context.category, "qt.qpa", 6) == 0 ? PlatformMark : OtherMark;
    QByteArray text;
    for (const QByteArray &line : message.toLocal8Bit().split('\n'))
        if (!line.trimmed().isEmpty())
            text += mark + (named ? QByteArray(context.category) + ": " : QByteArray()) + line + '\n';
    std::fputs(text.constData(), stderr);
}

// In the child: the application made as the program makes it; a byte on
// done says it stood with a screen. What Qt or its theme prints goes to text.
[[noreturn]] void makeApplication(int argc, char **argv, int done, int text)
{
    dup2(text, STDOUT_FILENO);
    dup2(text, STDERR_FILENO);
    qInstallMessageHandler(markMessage);
    QApplication app(argc, argv);
    // Without a screen no window can be made.
    if (!QGuiApplication::primaryScreen()) {
        std::fputs("the platform has no screen\n", stderr);
        _exit(1);
    }
    const char yes = 'y';
    while (write(done, &yes, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
}

// Keeps the start of what the child prints and reads the rest away, so that
// the child never waits on a full pipe.
void readText(int fd, QByteArray *kept)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        const int room = 8192 - kept->size();
        if (room > 0)
            kept->append(chunk, int(qMin<ssize_t>(n, room)));
    }
}

// The reason in what the child printed: the platform's first message, else
// the first line printed outside Qt (a theme's), else Qt's last message.
QByteArray reasonIn(const QByteArray &text)
{
    QByteArray outside, other;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.isEmpty())
            continue;
        if (l.startsWith(PlatformMark))
            return l.mid(1).left(300);
        if (l.startsWith(OtherMark))
            other = l.mid(1);
        else if (outside.isEmpty())
            outside = l;
    }
    return (outside.isEmpty() ? other : outside).left(300);
}

QtAnswer askQt(int argc, char **argv)
{
    int done[2], text[2];
    if (pipe2(done, O_CLOEXEC) != 0)
        return {QtAnswer::NoChild, std::strerror(errno)};
    if (pipe2(text, O_CLOEXEC) != 0) {
        const int e = errno;
        close(done[0]);
        close(done[1]);
        return {QtAnswer::NoChild, std::strerror(e)};
    }
    // Read as it comes; the child writes as to any stderr.
    fcntl(text[0], F_SETFL, O_NONBLOCK);
    // Nothing buffered is written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(done[0]);
        close(text[0]);
        makeApplication(argc, argv, done[1], text[1]);
    }
    const int forkError = errno;
    close(done[1]);
    close(text[1]);
    if (child < 0) {
        close(done[0]);
        close(text[0]);
        return {QtAnswer::NoChild, std::strerror(forkError)};
    }

    QtAnswer answer{QtAnswer::Fails, QByteArray()};
    QByteArray printed;
    bool stood = false, ended = false;
    int status = 0;
    const qint64 end = nowMs() + ScreenAnswerSeconds * 1000;
    while (!stood && !ended) {
        const qint64 left = end - nowMs();
        if (left <= 0)
            break;
        pollfd fds[2] = {{done[0], POLLIN, 0}, {text[0], POLLIN, 0}};
        if (poll(fds, 2, int(qMin<qint64>(left, 20))) > 0) {
            if (fds[1].revents)
                readText(text[0], &printed);
            char c;
            if ((fds[0].revents & POLLIN) && read(done[0], &c, 1) == 1)
                stood = true;
        }
        const pid_t w = waitpid(child, &status, WNOHANG);
        ended = w == child || (w < 0 && errno != EINTR);
    }
    if (!ended) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    readText(text[0], &printed);
    close(done[0]);
    close(text[0]);
    if (stood)
        return {QtAnswer::Stands, QByteArray()};
    answer.why = reasonIn(printed);
    if (!ended)
        answer.why = "no answer within " + QByteArray::number(ScreenAnswerSeconds) + " s";
    else if (!answer.why.isEmpty())
        return answer;
    else if (WIFSIGNALED(status))
        answer.why = "ended by signal " + QByteArray::number(WTERMSIG(status));
    else
        answer.why = "ended with exit status " + QByteArray::number(WEXITSTATUS(status));
    return answer;
}

QtAnswer askQtWithChildren(int argc, char **argv)
{
    // Inherited, an ignored SIGCHLD would leave the child nothing to wait for.
    struct sigaction own = {}, before;
    own.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &own, &before);
    const QtAnswer answer = askQt(argc, argv);
    sigaction(SIGCHLD, &before, nullptr);
    return answer;
}

} // namespace

bool chooseScreen(const Cfg &store, int argc, char **argv)
{
    const QtArguments args = qtArguments(argc, argv);
    // The theme (GTK reads only DISPLAY) opens the display the window opens on.
    if (args.display >= 0)
        qputenv("DISPLAY", argv[args.display]);
    const QtAnswer answer = askQtWithChildren(argc, argv);
    if (answer.kind == QtAnswer::Stands)
        return true;
    const bool exec = startupOptions(store).execBatch;
    if (answer.kind == QtAnswer::NoChild && !exec)
        return true;
    if (exec) {
        std::fprintf(stderr,
                     answer.kind == QtAnswer::NoChild ? "The display could not be checked (%s): the batch runs without one\n"
                                                      : "No display (%s): the batch runs without one\n",
                     answer.why.constData());
        // Qt takes argv's platform over the variable's; no theme of the
        // failed platform is tried again.
        static char offscreen[] = "offscreen";
        static char none[] = "";
        qputenv("QT_QPA_PLATFORM", offscreen);
        qunsetenv("QT_QPA_PLATFORMTHEME");
        for (int i : args.platformValues)
            argv[i] = offscreen;
        for (int i : args.themeValues)
            argv[i] = none;
        return true;
    }
    std::fprintf(stderr, "No display: the program needs a display, or -x to run its batch without one (%s)\n",
                 answer.why.constData());
    return false;
}
