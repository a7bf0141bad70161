/*
 * Runs event delivery inside a try block, so that an exception leaving a handler ends in a message
 * box instead of unwinding into Qt's event loop.
 */
#include "system/Application.h"

#include "base/Errors.h"
#include "system/Dialogs.h"

namespace tirilo {

void ShowExceptionBox(IDialogs& dialogs, std::exception_ptr error)
{
    try {
        // Rethrowing is how the type behind the pointer is found; `error` must not be null, since
        // rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        dialogs.ShowException(e.what());
    } catch (...) {
        dialogs.ShowException("Unbekannter Fehler");
    }
}

TApplication::TApplication(int& argc, char** argv, IDialogs& dialogs)
    : QApplication(argc, argv), dialogs_(dialogs)
{
    setApplicationName("Tirilo");
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowExceptionBox(dialogs_, std::current_exception());
        // The handler ended with the exception: the event counts as handled.
        return true;
    }
}

} // namespace tirilo
