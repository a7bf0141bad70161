#include "SheetPrinting.h"

#include "system/Dialogs.h"
#include "base/Errors.h"
#include "print/PrintSource.h"

#include <QPrintDialog>
#include <QPrinter>

namespace tirilo {

namespace {
bool AskWithPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

TSheetChoice OwnKey(const TSongId& song)
{
    return {song.BuiltInNumber().value_or(0), 0, 100};
}
} // namespace

TSheetPrinting::TSheetPrinting(IDialogs& dialogs, QWidget* parent, TAskPrinter ask, TSheetChooser choose,
                               const IPrintSource* source)
    : dialogs_(dialogs), parent_(parent), ask_(ask ? std::move(ask) : TAskPrinter(AskWithPrintDialog)),
      choose_(choose ? std::move(choose) : TSheetChooser(OwnKey)),
      ownSource_(source ? nullptr : std::make_unique<TResourcePrintSource>()),
      source_(source ? source : ownSource_.get())
{
}

TSheetPrinting::~TSheetPrinting() = default;

void TSheetPrinting::Print(const QString& documentName,
                           const std::function<QStringList(QPrinter&, const TSongSheets&)>& print)
{
    try {
        const TSongSheets sheets(*source_);
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setDocName(documentName);
        if (!ask_(printer, parent_))
            return;
        const QStringList problems = print(printer, sheets);
        if (!problems.isEmpty())
            dialogs_.ShowNotice(PrintNoticeCaption,
                                ("Gedruckt, aber:\r" + problems.join("\r")).toStdString());
    } catch (const std::exception& e) {
        dialogs_.ShowException(e.what());
    }
}

void TSheetPrinting::PrintSheet(const TSongId& song)
{
    if (!song.BuiltInNumber()) {
        dialogs_.ShowNotice(PrintNoticeCaption, "Für eigene Lieder gibt es noch kein Liedblatt zum Drucken.");
        return;
    }
    const TSheetChoice choice = choose_(song);
    Print(QString("Liedblatt %1").arg(*song.BuiltInNumber()),
          [&](QPrinter& printer, const TSongSheets& sheets) { return sheets.PrintSheet(printer, choice); });
}

void TSheetPrinting::PrintSongs(const std::string& name, const std::vector<std::pair<TSongId, std::string>>& songs)
{
    std::vector<TSheetChoice> chosen;
    QStringList own;
    for (const auto& [id, title] : songs) {
        if (id.BuiltInNumber())
            chosen.push_back(choose_(id));
        else
            own << QString::fromStdString("„" + title + "“ ist ein eigenes Lied und hat noch kein Liedblatt.");
    }
    if (chosen.empty()) {
        dialogs_.ShowNotice(PrintNoticeCaption, "Im Singkreis „" + name + "“ ist kein Lied mit Liedblatt.");
        return;
    }
    Print(QString::fromStdString("Liederheft " + name), [&](QPrinter& printer, const TSongSheets& sheets) {
        return own + sheets.PrintSongbook(printer, chosen, QString::fromStdString(name));
    });
}

void TSheetPrinting::PrintSongbook()
{
    Print(QStringLiteral("Liederheft"), [&](QPrinter& printer, const TSongSheets& sheets) {
        std::vector<TSheetChoice> songs;
        for (const TSheetChoice& own : sheets.AllSongs())
            songs.push_back(choose_(own.Number));
        return sheets.PrintSongbook(printer, songs);
    });
}

} // namespace tirilo
