#pragma once
// The application object: an exception that leaves any event handler is
// shown in the standard exception box and the program goes on.
#include <QApplication>
#include <exception>

namespace tirilo {

class IDialogs;

// Shows the exception in the standard exception box of `dialogs`. Used by
// the application for every handler and by the main window's creation.
void ShowExceptionBox(IDialogs& dialogs, std::exception_ptr error);

class TApplication : public QApplication {
public:
    // Names the application "Tirilo" (the exception box's caption).
    TApplication(int& argc, char** argv, IDialogs& dialogs);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    IDialogs& dialogs_;
};

} // namespace tirilo
