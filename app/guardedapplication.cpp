/*
 * Event delivery runs through notify, where an allocation failure ends the program at once instead
 * of propagating onward.
 */
#include "app/guardedapplication.h"

#include <new>

#include "core/outofmemory.h"

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // Qt's state is broken past this point.
        endForLackOfMemory();
    }
}
