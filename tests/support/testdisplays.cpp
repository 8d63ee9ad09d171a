/*
 * Starts and owns display servers and unresponsive sockets for start-up tests. Xvfb and weston run
 * as child processes, and each start waits up to 10 s to be ready. Every process and socket goes
 * into servers or sockets even when its start fails, and the destructor kills and closes them all.
 */
#include "testdisplays.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits up to 10 s for path to appear while process runs.
bool appears(const QString &path, QProcess &process)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && process.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(path))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QString plugin(const QString &name)
{
    return QLibraryInfo::location(QLibraryInfo::PluginsPath) + '/' + name;
}

} // namespace

TestDisplays::~TestDisplays()
{
    // Processes are killed rather than asked to quit, with up to 5 s of waiting each.
    for (auto &s : servers) {
        s->kill();
        s->waitForFinished(5000);
    }
    for (int s : sockets)
        close(s);
}

bool TestDisplays::hasQtWayland() { return QFileInfo::exists(plugin("platforms/libqwayland-generic.so")); }

bool TestDisplays::hasGtkTheme() { return QFileInfo::exists(plugin("platformthemes/libqgtk3.so")); }

QString TestDisplays::startX()
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        return QString();
    auto p = std::make_unique<QProcess>();
    // Xvfb writes its display number to fd 1 once it accepts clients; it does
    // not reset when its last client leaves, as a desktop with clients does not.
    p->start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"});
    QString display;
    QElapsedTimer t;
    t.start();
    // Polls in 200 ms steps until Xvfb prints its display number, exits, or 10 s pass; after a
    // timeout the result is empty, but the process is still kept for the destructor.
    while (display.isEmpty() && t.elapsed() < 10000 && p->state() != QProcess::NotRunning) {
        if (p->canReadLine())
            display = ":" + QString::fromLatin1(p->readLine()).trimmed();
        else
            p->waitForReadyRead(200);
    }
    servers.push_back(std::move(p));
    return display;
}

bool TestDisplays::startWeston(const QString &runtimeDir, const QString &name)
{
    const QString weston = QStandardPaths::findExecutable("weston");
    if (weston.isEmpty() || !hasQtWayland())
        return false;
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(weston, {"--backend=headless-backend.so", "--socket=" + name, "--idle-time=0"});
    // Weston counts as ready once its socket file appears in runtimeDir.
    const bool up = appears(runtimeDir + '/' + name, *p);
    servers.push_back(std::move(p));
    return up;
}

bool TestDisplays::silentSocket(const QString &path)
{
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    // The descriptor is recorded before bind, so the destructor closes it on every failure path.
    sockets.push_back(s);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // With listen and no accept, the kernel completes connections into the backlog of 64, but
    // nothing ever reads or writes on them.
    return bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(s, 64) == 0;
}

QString TestDisplays::silentXServer()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return QString();
    sockets.push_back(s);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int port = 6100; port < 6200; port++) {
        address.sin_port = htons(quint16(port));
        if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            return listen(s, 64) == 0 ? QString("127.0.0.1:%1").arg(port - 6000) : QString();
    }
    return QString();
}
