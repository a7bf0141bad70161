#pragma once
// Printing from the parents' panel: "Liedblatt drucken …" prints the sheet
// of the panel's song, "Liederheft drucken …" the whole songbook, each song
// in the key and tempo its chooser gives; each asks the system's print dialog first (where
// printing into a PDF file is one of the printers). Problems (a missing
// picture or engraving) are told in a notice after printing, naming the song.
#include "library/SongId.h"
#include "print/SongSheets.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;

namespace tirilo {

class IDialogs;
class IPrintSource;

// Shows the print dialog for `printer`; true when the user chose to print.
using TAskPrinter = std::function<bool(QPrinter& printer, QWidget* parent)>;
// The key and tempo a song is printed in; by default its own.
using TSheetChooser = std::function<TSheetChoice(const TSongId& song)>;

class TSheetPrinting {
public:
    // `source` null: the program's own printed matter.
    TSheetPrinting(IDialogs& dialogs, QWidget* parent, TAskPrinter ask = {}, TSheetChooser choose = {},
                   const IPrintSource* source = nullptr);
    ~TSheetPrinting();

    // A built-in song's sheet; an own song has none yet, which a notice says.
    void PrintSheet(const TSongId& song);
    void PrintSongbook();
    // "Liederheft dieses Singkreises …": the songbook of `songs` in their
    // order, named after the list `name`; own songs (no sheet yet) are
    // named in the notice after printing.
    void PrintSongs(const std::string& name, const std::vector<std::pair<TSongId, std::string>>& songs);

private:
    // Runs `print` after the dialog; a failure is shown in the exception box.
    void Print(const QString& documentName, const std::function<QStringList(QPrinter&, const TSongSheets&)>& print);

    IDialogs& dialogs_;
    QWidget* parent_;
    TAskPrinter ask_;
    TSheetChooser choose_;
    std::unique_ptr<IPrintSource> ownSource_;
    const IPrintSource* source_;
};

// The dialog's title line for the notice after printing.
inline constexpr const char* PrintNoticeCaption = "Drucken";

} // namespace tirilo
