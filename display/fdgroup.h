#ifndef FDGROUP_H
#define FDGROUP_H

#include <QObject>
#include <QString>
#include <QVector>

class QFileDialog;

// Keeps a set of file dialogs in one folder: when the user moves to another
// folder in one of them, all the others follow. The dialogs are not owned.
class FDGroup : public QObject
{
    Q_OBJECT

public:
    explicit FDGroup(QObject *parent = nullptr);

    // Registers a dialog; registering it again does nothing.
    void addDialog(QFileDialog *dialog);
    const QVector<QFileDialog *> &dialogs() const { return dlgs; }
    // The folder the dialogs were last moved to; empty before the first move.
    QString folder() const { return current; }
    // How many times the dialogs were moved: a chooser that notes it when it
    // takes a file knows whether the group moved since.
    quint64 moves() const { return moveCount; }

public slots:
    void currentChanged(const QString &path);
    void directoryEntered(const QString &folder);

private:
    void moveAllTo(const QString &folder);
    void forget(QObject *dialog);

    QVector<QFileDialog *> dlgs;
    QString current;
    quint64 moveCount = 0;
};

#endif
