#include "core/cgroupmemory.h"

#include <QDir>
#include <QFile>
#include <QList>

#include "core/procfile.h"

namespace {

// Limits this high stand for none (v1 writes its largest page-aligned number).
const qint64 NoLimit = qint64(1) << 60;

// A file's lines, read until readLine gives nothing: files under /proc
// report no size and are at their end before any read.
QList<QByteArray> lines(const QString &path)
{
    QList<QByteArray> all;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return all;
    for (QByteArray line; !(line = f.readLine()).isEmpty();)
        all << line.trimmed();
    return all;
}

// A path of mountinfo, its octal escapes ("\040" a blank) undone.
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    for (int k = 0; k < field.size(); k++) {
        bool octal = false;
        const int code = field[k] == '\\' && k + 3 < field.size() ? field.mid(k + 1, 3).toInt(&octal, 8) : 0;
        if (octal && code > 0 && code < 256) {
            out += char(code);
            k += 3;
        } else {
            out += field[k];
        }
    }
    return QFile::decodeName(out);
}

// A mount of a cgroup hierarchy: the group at root is seen at point.
struct Mount
{
    QString root, point;
};

} // namespace

CgroupMemory::CgroupMemory(const QString &procCgroup, const QString &mountInfo, const QString &mount)
{
    // "N:memory,...:/path" (v1) and "0::/path" (v2); [0] v1's memory, [1] v2.
    QString paths[2];
    bool named[2] = {false, false};
    for (const QByteArray &line : lines(procCgroup)) {
        const int first = line.indexOf(':'), second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const int kind = line.left(first) == "0" && controllers.isEmpty() ? 1
                         : controllers.split(',').contains("memory") ? 0
                                                                      : -1;
        if (kind >= 0) {
            paths[kind] = QString::fromLocal8Bit(line.mid(second + 1));
            named[kind] = true;
        }
    }
    // "id parent device root point options [tags] - type source super-options".
    QList<Mount> mounts[2];
    for (const QByteArray &line : lines(mountInfo)) {
        const QList<QByteArray> fields = line.split(' ');
        const int dash = fields.indexOf("-");
        if (dash < 6 || dash + 3 >= fields.size())
            continue;
        const QByteArray &type = fields[dash + 1];
        const int kind = type == "cgroup2"                                             ? 1
                         : type == "cgroup" && fields[dash + 3].split(',').contains("memory") ? 0
                                                                                          : -1;
        if (kind >= 0)
            mounts[kind] << Mount{unescaped(fields[3]), unescaped(fields[4])};
    }
    if (mounts[0].isEmpty())
        mounts[0] << Mount{QStringLiteral("/"), mount + QStringLiteral("/memory")};
    if (mounts[1].isEmpty())
        mounts[1] << Mount{QStringLiteral("/"), mount};
    // The memory controller lies in v1's hierarchy where that is mounted.
    const int kind = named[0] && QDir(mounts[0].first().point).exists() ? 0 : named[1] ? 1 : -1;
    if (kind < 0)
        return;
    // The group's path below the root of a mount that shows it; a group
    // outside every mount's root or not there (named from outside a
    // container) is seen as the root of the first mount.
    const QString path = QDir::cleanPath(QStringLiteral("/") + paths[kind]);
    Mount at = mounts[kind].first();
    QString rel = QStringLiteral("/");
    for (const Mount &m : mounts[kind]) {
        const QString root = QDir::cleanPath(QStringLiteral("/") + m.root);
        const QString below = root == QLatin1String("/") ? path
                              : path == root             ? QStringLiteral("/")
                              : path.startsWith(root + '/') ? path.mid(root.size())
                                                            : QString();
        if (!below.isEmpty() && QDir(m.point + below).exists()) {
            at = m;
            rel = below;
            break;
        }
    }
    own = QDir::cleanPath(at.point + rel);
    inactiveKey = kind == 1 ? "inactive_file" : "total_inactive_file";
    // The group's folder, and each folder above it up to the mount's root.
    const bool v2 = kind == 1;
    for (;;) {
        const QByteArray dir = QFile::encodeName(QDir::cleanPath(at.point + rel));
        groups << Files{dir + (v2 ? "/memory.max" : "/memory.limit_in_bytes"),
                        dir + (v2 ? "/memory.current" : "/memory.usage_in_bytes"), dir + "/memory.stat"};
        if (rel == QLatin1String("/"))
            break;
        rel = rel.left(rel.lastIndexOf('/'));
        if (rel.isEmpty())
            rel = QStringLiteral("/");
    }
}

const CgroupMemory &CgroupMemory::ofProcess()
{
    static const CgroupMemory group;
    return group;
}

qint64 CgroupMemory::limit() const noexcept
{
    qint64 lowest, left;
    read(lowest, left);
    return lowest;
}

qint64 CgroupMemory::room() const noexcept
{
    qint64 lowest, left;
    read(lowest, left);
    return left;
}

void CgroupMemory::read(qint64 &lowest, qint64 &left) const noexcept
{
    lowest = left = -1;
    for (const Files &g : groups) {
        const qint64 max = procValue(g.max.constData());
        if (max < 0 || max >= NoLimit)
            continue;
        const qint64 used = procValue(g.used.constData());
        const qint64 cache = qMax<qint64>(procNumber(g.stat.constData(), inactiveKey), 0);
        const qint64 room = qMax<qint64>(max - qMax<qint64>(used - cache, 0), 0);
        lowest = lowest < 0 ? max : qMin(lowest, max);
        left = left < 0 ? room : qMin(left, room);
    }
}
