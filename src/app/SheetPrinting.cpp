/*
 * Prints song sheets: one song, a named list of songs, or the whole songbook. Sheets for own songs
 * have to be made first, so the public methods pass them through PrepareOwn, which works on
 * another thread behind a progress window, and go no further if that is cancelled. All of them
 * then end in Print, which sets up the printer, asks the user and runs the drawing callback it was
 * given. Problems with single songs are gathered as text and shown after printing, while an
 * exception inside Print ends the job with a message.
 */
#include "SheetPrinting.h"

#include "system/Dialogs.h"
#include "base/Errors.h"
#include "library/Library.h"
#include "print/LilyPond.h"
#include "print/OwnSheets.h"
#include "print/PrintSource.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace tirilo {

namespace {
bool AskWithPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

// Stands in when no chooser is given. An own song has no built-in number, so its choice carries 0.
TSheetChoice OwnKey(const TSongId& song)
{
    return {song.BuiltInNumber().value_or(0), 0, 100};
}
} // namespace

// An empty function or a null source is replaced by the default here, so the methods call them
// unchecked; library_ may stay null and is tested before each use. A source passed in is only
// borrowed and must outlive this object. source_ may take its pointer from ownSource_, which must
// therefore be declared before it.
TSheetPrinting::TSheetPrinting(IDialogs& dialogs, QWidget* parent, TAskPrinter ask, TSheetChooser choose,
                               const IPrintSource* source, const TLibrary* library, TOwnSheetMaker makeOwn)
    : dialogs_(dialogs), parent_(parent), ask_(ask ? std::move(ask) : TAskPrinter(AskWithPrintDialog)),
      choose_(choose ? std::move(choose) : TSheetChooser(OwnKey)),
      ownSource_(source ? nullptr : std::make_unique<TResourcePrintSource>()),
      source_(source ? source : ownSource_.get()), library_(library),
      makeOwn_(makeOwn ? std::move(makeOwn) : TOwnSheetMaker([](const TSong& song, const TSheetChoice& choice) {
          return MakeOwnSheet(song, choice, LilyPondProgram());
      }))
{
}

// Returns one sheet per song in the order given, an empty list at once for no songs, and nullopt
// only when the user cancels. The caller is held in a local event loop meanwhile, so the windows
// keep painting.
std::optional<std::vector<TOwnSheet>> TSheetPrinting::PrepareOwn(
    const std::vector<std::pair<TSong, TSheetChoice>>& songs)
{
    if (songs.empty())
        return std::vector<TOwnSheet>();
    // Shared with the worker, which can outlive this call after a cancel. For the same reason the
    // worker gets copies of the songs and of the maker and touches neither this object nor the
    // stack.
    auto done = std::make_shared<std::atomic<int>>(0);
    const TOwnSheetMaker make = makeOwn_;
    QFutureWatcher<std::vector<TOwnSheet>> watcher;
    QEventLoop loop;
    // Connected before the future is set, so that the end of very quick work is not missed.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([songs, make, done] {
        std::vector<TOwnSheet> sheets;
        for (const auto& [song, choice] : songs) {
            try {
                sheets.push_back(make(song, choice));
            } catch (const std::exception& e) {
                // A song that fails still yields a sheet, holding only its title and the problem.
                // Leaving it out would shift the later sheets, which PrintSongs matches by
                // position.
                TOwnSheet failed;
                failed.Title = QString::fromStdString(song.Title);
                failed.Problems << "Lied „" + failed.Title + "“: " + QString::fromUtf8(e.what());
                sheets.push_back(std::move(failed));
            }
            ++*done;
        }
        return sheets;
    }));
    // A small window says what happens while the window stays responsive.
    // one sheet: a bar that only moves; several: "2 von 5"
    const int count = static_cast<int>(songs.size());
    QProgressDialog waiting(QString::fromUtf8(count == 1 ? PreparingSheetsText : PreparingSheetsManyText),
                            QStringLiteral("Abbrechen"), 0, count == 1 ? 0 : count, parent_);
    auto* bar = new QProgressBar(&waiting);
    bar->setFormat(QStringLiteral("%v von %m"));
    waiting.setBar(bar);
    // The range belongs to the bar, and the new bar came with its own default, so it is set again.
    // For one song 0 to 0 gives the busy bar; for five songs it is 0 to 5.
    waiting.setRange(0, count == 1 ? 0 : count);
    waiting.setWindowTitle(QString::fromUtf8(PrintNoticeCaption));
    waiting.setWindowModality(Qt::WindowModal);
    waiting.setMinimumDuration(300);
    waiting.setValue(0);
    bool stopped = false;
    QObject::connect(&waiting, &QProgressDialog::canceled, &loop, [&] {
        stopped = true;
        loop.quit();
    });
    QTimer progress;
    // The worker must not touch widgets, so it only raises the counter, and this timer reads it on
    // the window's thread every 100 ms.
    QObject::connect(&progress, &QTimer::timeout, &waiting, [&] {
        if (count > 1)
            waiting.setValue(done->load());
    });
    progress.start(100);
    if (!watcher.isFinished())
        loop.exec();
    progress.stop();
    if (stopped) {
        // what the thread still does is thrown away when it ends
        watcher.disconnect();
        return std::nullopt;
    }
    waiting.reset();
    return watcher.result();
}

TSheetPrinting::~TSheetPrinting() = default;

// Runs `print` at most once and before returning, so callers may capture their locals by
// reference. If ask_ returns false, nothing is printed and nothing is said.
void TSheetPrinting::Print(const QString& documentName,
                           const std::function<QStringList(QPrinter&, const TSongSheets&)>& print)
{
    try {
        const TSongSheets sheets(*source_);
        QPrinter printer(QPrinter::HighResolution);
        // Set before ask_, so that what the user picks in the dialog is not overwritten.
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
        const TSong* own = library_ ? library_->Find(song) : nullptr;
        if (!own) {
            dialogs_.ShowNotice(PrintNoticeCaption, "Für dieses Lied gibt es kein Liedblatt zum Drucken.");
            return;
        }
        // One song in gives one sheet out, so front() exists below even if making it failed.
        const std::optional<std::vector<TOwnSheet>> sheets = PrepareOwn({{*own, choose_(song)}});
        if (!sheets)
            return;
        Print("Liedblatt „" + sheets->front().Title + "“", [&](QPrinter& printer, const TSongSheets& all) {
            return all.PrintOwnSheet(printer, sheets->front());
        });
        return;
    }
    const TSheetChoice choice = choose_(song);
    Print(QString("Liedblatt %1").arg(*song.BuiltInNumber()),
          [&](QPrinter& printer, const TSongSheets& sheets) { return sheets.PrintSheet(printer, choice); });
}

// Works in two passes, since own sheets are made together but must stand at their place in the
// list. For built-in, own A, built-in, own B, the book first holds choice, empty sheet, choice,
// empty sheet; A and B then fill the second and fourth places.
void TSheetPrinting::PrintSongs(const std::string& name, const std::vector<std::pair<TSongId, std::string>>& songs)
{
    // the list's order: a built-in song's choice now, an own song's sheet where it is made ready
    std::vector<TBookSheet> book;
    std::vector<std::pair<TSong, TSheetChoice>> ownSongs;
    QStringList own;
    for (const auto& [id, title] : songs) {
        if (id.BuiltInNumber()) {
            book.emplace_back(choose_(id));
        } else if (const TSong* song = library_ ? library_->Find(id) : nullptr) {
            ownSongs.emplace_back(*song, choose_(id));
            book.emplace_back(TOwnSheet());
        } else {
            // Such a song is left out of the book, and this sentence is shown with the printing
            // problems.
            own << QString::fromStdString("„" + title + "“ ist ein eigenes Lied und hat noch kein Liedblatt.");
        }
    }
    // Tests the book rather than the list given: a list whose songs were all left out ends here
    // too.
    if (book.empty()) {
        dialogs_.ShowNotice(PrintNoticeCaption, "Im Singkreis „" + name + "“ ist kein Lied mit Liedblatt.");
        return;
    }
    const std::optional<std::vector<TOwnSheet>> sheets = PrepareOwn(ownSongs);
    if (!sheets)
        return;
    auto made = sheets->begin();
    // Each empty sheet was added together with one entry of ownSongs, so `made` advances exactly
    // once per place and the two run out together.
    for (TBookSheet& sheet : book)
        if (std::holds_alternative<TOwnSheet>(sheet))
            sheet = *made++;
    Print(QString::fromStdString("Liederheft " + name), [&](QPrinter& printer, const TSongSheets& all) {
        return own + all.PrintListSongbook(printer, book, QString::fromStdString(name));
    });
}

void TSheetPrinting::PrintSongbook()
{
    // the own songs in the book's order, after the built-in ones
    std::vector<std::pair<TSong, TSheetChoice>> ownSongs;
    if (library_)
        for (const TSong& song : library_->OwnBook().Songs)
            ownSongs.emplace_back(song, choose_(song.Id));
    const std::optional<std::vector<TOwnSheet>> own = PrepareOwn(ownSongs);
    if (!own)
        return;
    Print(QStringLiteral("Liederheft"), [&](QPrinter& printer, const TSongSheets& sheets) {
        // The built-in songs are known only from the sheets that Print opens, so their choices are
        // made inside the callback, after the user has agreed to print; the own songs' choices
        // were made before.
        std::vector<TSheetChoice> songs;
        for (const TSheetChoice& builtIn : sheets.AllSongs())
            songs.push_back(choose_(builtIn.Number));
        return sheets.PrintSongbook(printer, songs, *own);
    });
}

} // namespace tirilo
