#pragma once
// Which thread runs the GUI, for the assertions of code that must run there (bus messages,
// paints). Q_ASSERT(OnGuiThread()) costs nothing in a release build.

#include <QCoreApplication>
#include <QThread>

// True on the thread of the application object, or while there is none.
inline bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}
