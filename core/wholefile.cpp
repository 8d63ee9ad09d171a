#include "core/wholefile.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTextStream>

#include "core/outofmemory.h"
#include "core/ownallocation.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

WholeFile::WholeFile(const QString &fileName) : name(fileName), file(new QSaveFile(fileName)) {}

// The stream goes before the file; an uncommitted temporary file is removed.
// Memory that runs short in Qt's code here ends the program, and the
// temporary file goes with it.
WholeFile::~WholeFile()
{
    dropStream();
    if (file && file->isOpen()) {
        file->cancelWriting();
        file->commit();
    }
    forgetTemporary();
}

void WholeFile::dropStream()
{
    if (!text)
        return;
    text->flush();
    text.reset();
}

void WholeFile::noteTemporary()
{
#ifdef Q_OS_LINUX
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file->handle());
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path);
    if (n <= 0 || size_t(n) >= sizeof path)
        return;
    // A file without a name (O_TMPFILE) goes with the process by itself.
    static const char unnamed[] = " (deleted)";
    const size_t tail = sizeof unnamed - 1;
    if (size_t(n) >= tail && std::memcmp(path + n - tail, unnamed, tail) == 0)
        return;
    bool made = true;
    try {
        OwnAllocation own;
        temporaryPath = QByteArray(path, int(n));
    } catch (const std::bad_alloc &) {
        made = false;   // the file is written all the same, just not noted
    }
    if (made)
        temporaryKey = noteTemporaryFile(temporaryPath.constData());
#endif
}

void WholeFile::forgetTemporary()
{
    forgetTemporaryFile(temporaryKey);
    temporaryKey = -1;
}

QString WholeFile::notRegularReason(const QFileInfo &fi)
{
    if (!fi.exists() || fi.isFile())
        return QString();
    return fi.isDir() ? QStringLiteral("a directory") : QStringLiteral("not a regular file");
}

bool WholeFile::isWritableTarget(const QString &fileName, QString *why)
{
    // Only looked at: opening a FIFO would wait for a reader.
    const QString reason =
        fileName.isEmpty() ? QStringLiteral("no file name") : notRegularReason(QFileInfo(fileName));
    if (why)
        *why = reason;
    return reason.isEmpty();
}

void WholeFile::report(const QString &why) const
{
    qDebug() << "Can not write" << name << ":" << qPrintable(why);
}

bool WholeFile::open(bool asText)
{
    QString why;
    if (!isWritableTarget(name, &why)) {
        fail(why);
        return false;
    }
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (asText)
        mode |= QIODevice::Text;
    if (!file->open(mode)) {
        fail(file->errorString());
        return false;
    }
    noteTemporary();
    return true;
}

QTextStream &WholeFile::stream()
{
    if (!text)
        text.reset(new QTextStream(file.get()));
    return *text;
}

void WholeFile::fail(const QString &why)
{
    if (failed)
        return;
    failed = true;
    report(why);
    dropStream();
    if (file->isOpen()) {
        file->cancelWriting();
        file->commit();   // only removes the temporary file after the cancel
    }
    forgetTemporary();
}

QString WholeFile::systemReason(const QString &otherwise)
{
    if (file->error() != QFileDevice::NoError && file->errorString() != QLatin1String("Unknown error"))
        return file->errorString();
    // A short write leaves the device without an error; one more byte into
    // the temporary file, which is dropped anyway, gets the system's reason.
#ifdef Q_OS_UNIX
    if (file->handle() >= 0 && ::write(file->handle(), "", 1) < 0)
        return QString::fromLocal8Bit(strerror(errno));
#endif
    return otherwise;
}

bool WholeFile::commit()
{
    if (failed)
        return false;
    if (!file->isOpen()) {
        fail(QStringLiteral("not open"));
        return false;
    }
    if (text) {
        text->flush();
        if (text->status() != QTextStream::Ok) {
            fail(systemReason(QStringLiteral("incomplete write")));
            return false;
        }
    }
    // QSaveFile::commit() does not look at the flush of its own close.
    if (!file->flush() || file->error() != QFileDevice::NoError) {
        fail(systemReason(QStringLiteral("incomplete write")));
        return false;
    }
#ifdef Q_OS_UNIX
    // Errors the disk reports late, before the target is replaced.
    if (::fsync(file->handle()) != 0) {
        fail(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
#endif
    const bool committed = file->commit();
    forgetTemporary();
    if (!committed) {
        failed = true;
        report(file->errorString());
        return false;
    }
    return true;
}

bool WholeFile::hasImageFormat(const QString &fileName)
{
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    return !format.isEmpty() && QImageWriter::supportedImageFormats().contains(format);
}

bool WholeFile::saveImage(const QImage &image, const QString &fileName)
{
    WholeFile out(fileName);
    if (image.isNull()) {
        out.fail(QStringLiteral("no image"));
        return false;
    }
    if (!hasImageFormat(fileName)) {
        out.fail(QStringLiteral("no image format for the suffix \"%1\"")
                     .arg(QFileInfo(fileName).suffix()));
        return false;
    }
    // Encoded in memory first: writers that seek back (TIFF) would clear the
    // error of a write that failed before, and the torn file would pass.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, QFileInfo(fileName).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        out.fail(writer.errorString());
        return false;
    }
    if (!out.open(false))
        return false;
    const QByteArray &bytes = encoded.data();
    if (out.device()->write(bytes) != bytes.size()) {
        out.fail(out.systemReason(QStringLiteral("incomplete write")));
        return false;
    }
    return out.commit();
}
