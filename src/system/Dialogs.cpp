#include "system/Dialogs.h"

#include "base/Errors.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QMessageBox>

namespace tirilo {

void TQtDialogs::ShowException(const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(ExceptionBoxText(message)), QMessageBox::Ok);
    // Messages carry names from outside (devices, files): never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TQtDialogs::ShowNotice(const std::string& caption, const std::string& text)
{
    // The notices separate their lines by a carriage return alone; the box
    // breaks lines only at line feeds.
    QString shown = QString::fromStdString(text);
    shown.replace(QChar('\r'), QChar('\n'));
    // Laid out like a message box but never wrapping: the lines are shown as
    // they stand with their runs of spaces, also on a screen too narrow for
    // the songbook, where QMessageBox would wrap them.
    QDialog box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* icon = new QLabel(&box);
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &box).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(shown, &box);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QGridLayout(&box);
    layout->setHorizontalSpacing(16);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(label, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    box.exec();
}

} // namespace tirilo
