#ifndef GUARDEDAPPLICATION_H
#define GUARDEDAPPLICATION_H

#include <QApplication>

// An application whose events never unwind an allocation failure through
// Qt's code to go on: one that reaches the event ends the program at once
// ("Not enough memory: the program ends", exit status 1). The program's own
// allocations catch theirs where they are made.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

#endif
