#pragma once
// Printing from the parents' panel: "Liedblatt drucken …" prints the sheet
// of the panel's song, "Liederheft drucken …" the whole songbook, each song
// in the key and tempo its chooser gives; each asks the system's print dialog first (where
// printing into a PDF file is one of the printers). Problems (a missing
// picture or engraving) are told in a notice after printing, naming the song.
// An own song's sheet is made ready first, off the window's thread (LilyPond
// takes seconds where its engraving is not kept yet), while a small window
// says it is being prepared; the songbook ends with the section "Meine Lieder".
#include "library/SongId.h"
#include "print/SongSheets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;

namespace tirilo {

class IDialogs;
class IPrintSource;
class TLibrary;
struct TSong;

// Shows the print dialog for `printer`; true when the user chose to print.
using TAskPrinter = std::function<bool(QPrinter& printer, QWidget* parent)>;
// The key and tempo a song is printed in; by default its own.
using TSheetChooser = std::function<TSheetChoice(const TSongId& song)>;
// Makes an own song's sheet ready (off the window's thread); by default
// MakeOwnSheet with the LilyPond found on the system.
using TOwnSheetMaker = std::function<TOwnSheet(const TSong& song, const TSheetChoice& choice)>;

class TSheetPrinting {
public:
    // `source` null: the program's own printed matter.
    // `library` null: own songs have no sheet (a notice says so).
    TSheetPrinting(IDialogs& dialogs, QWidget* parent, TAskPrinter ask = {}, TSheetChooser choose = {},
                   const IPrintSource* source = nullptr, const TLibrary* library = nullptr,
                   TOwnSheetMaker makeOwn = {});
    ~TSheetPrinting();

    // A song's sheet, built-in or own.
    void PrintSheet(const TSongId& song);
    void PrintSongbook();
    // "Liederheft dieses Singkreises …": the songbook of `songs` in their
    // order, named after the list `name`, its own songs in the section
    // "Meine Lieder" (without a library: named in the notice after printing).
    void PrintSongs(const std::string& name, const std::vector<std::pair<TSongId, std::string>>& songs);

private:
    // Runs `print` after the dialog; a failure is shown in the exception box.
    void Print(const QString& documentName, const std::function<QStringList(QPrinter&, const TSongSheets&)>& print);
    // The sheets of `songs` made ready off the window's thread, the window
    // kept responsive meanwhile; nullopt when the grown-up stopped it.
    std::optional<std::vector<TOwnSheet>> PrepareOwn(const std::vector<std::pair<TSong, TSheetChoice>>& songs);

    IDialogs& dialogs_;
    QWidget* parent_;
    TAskPrinter ask_;
    TSheetChooser choose_;
    std::unique_ptr<IPrintSource> ownSource_;
    const IPrintSource* source_;
    const TLibrary* library_;
    TOwnSheetMaker makeOwn_;
};

// The dialog's title line for the notice after printing.
inline constexpr const char* PrintNoticeCaption = "Drucken";
// The waiting window's line while own songs' sheets are made ready.
inline constexpr const char* PreparingSheetsText = "Das Liedblatt wird vorbereitet …";
inline constexpr const char* PreparingSheetsManyText = "Die Liedblätter werden vorbereitet …";

} // namespace tirilo
