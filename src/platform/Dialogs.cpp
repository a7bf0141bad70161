/*
 * Shows errors and notices in one of two ways: TQtDialogs runs a modal message box and returns
 * once it is closed, while TRecordedDialogs appends the box to a list and returns at once.
 */
#include "Dialogs.h"

#include "Errors.h"

#include <QApplication>
#include <QMessageBox>

void TQtDialogs::ShowException(const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(ExceptionBoxText(message)), QMessageBox::Ok);
    box.exec();
}

void TQtDialogs::ShowNotice(const std::string& caption, const std::string& text)
{
    // The notices separate their lines by a carriage return alone; the box
    // breaks lines only at line feeds.
    QString shown = QString::fromStdString(text);
    shown.replace(QChar('\r'), QChar('\n'));
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), shown, QMessageBox::Ok);
    box.exec();
}

void TRecordedDialogs::ShowException(const std::string& message)
{
    boxes.push_back({Box::Exception, "Tirilo", ExceptionBoxText(message)});
}

void TRecordedDialogs::ShowNotice(const std::string& caption, const std::string& text)
{
    // The text is kept as passed, carriage returns included, unlike what the Qt box displays.
    boxes.push_back({Box::Notice, caption, text});
}
