#include "core/cgroupmemory.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// Limits this high stand for none (v1 writes its largest page-aligned number).
const qint64 NoLimit = qint64(1) << 60;

// The number a file holds, -1 where it holds none ("max" among them).
qint64 number(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 v = f.readLine(64).trimmed().toLongLong(&ok);
    return ok && v >= 0 ? v : -1;
}

// The value of the "key value" line of a memory.stat file; 0 without one.
qint64 statValue(const QString &path, const QByteArray &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    while (!f.atEnd()) {
        const QList<QByteArray> parts = f.readLine(256).trimmed().split(' ');
        if (parts.size() == 2 && parts[0] == key)
            return qMax<qint64>(parts[1].toLongLong(), 0);
    }
    return 0;
}

} // namespace

CgroupMemory::CgroupMemory(const QString &procCgroup, const QString &mount)
{
    QFile f(procCgroup);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // "0::/path" (v2) or "N:memory,...:/path" (v1).
    QString v2Path, v1Path;
    bool haveV1 = false, haveV2 = false;
    while (!f.atEnd()) {
        const QString line = QString::fromLocal8Bit(f.readLine(4096)).trimmed();
        const int first = line.indexOf(':'), second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QString controllers = line.mid(first + 1, second - first - 1);
        const QString path = line.mid(second + 1);
        if (line.left(first) == QLatin1String("0") && controllers.isEmpty()) {
            v2Path = path;
            haveV2 = true;
        } else if (controllers.split(',').contains(QStringLiteral("memory"))) {
            v1Path = path;
            haveV1 = true;
        }
    }
    // The group's folder, and each folder above it up to the mount.
    auto walk = [this](const QString &root, const QString &path, bool v2) {
        QString rel = QDir::cleanPath(QStringLiteral("/") + path);
        // A group named from outside a container is not there: its root stands for it.
        if (!QDir(root + rel).exists())
            rel = QStringLiteral("/");
        for (;;) {
            readGroup(QDir::cleanPath(root + rel), v2);
            if (rel == QLatin1String("/") || rel.isEmpty())
                break;
            rel = rel.left(rel.lastIndexOf('/'));
            if (rel.isEmpty())
                rel = QStringLiteral("/");
        }
    };
    if (haveV1 && QFile::exists(mount + QStringLiteral("/memory")))
        walk(mount + QStringLiteral("/memory"), v1Path, false);
    else if (haveV2)
        walk(mount, v2Path, true);
}

void CgroupMemory::readGroup(const QString &folder, bool v2)
{
    const qint64 max = number(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"));
    if (max < 0 || max >= NoLimit)
        return;
    const qint64 used = number(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"));
    const qint64 cache =
        statValue(folder + "/memory.stat", v2 ? "inactive_file" : "total_inactive_file");
    const qint64 room = qMax<qint64>(max - qMax<qint64>(used - cache, 0), 0);
    lowest = lowest < 0 ? max : qMin(lowest, max);
    left = left < 0 ? room : qMin(left, room);
}
