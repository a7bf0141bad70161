/*
 * Edits the stored lists in a dialog that saves each change at once, so closing it has nothing
 * left to confirm. all_ is a copy of the store and current_ the index of the list shown, -1 for
 * none. Changes to a list's songs or its waiting are made in all_, saved through Store and undone
 * if saving fails. Creating, renaming and deleting go to the store first and then read everything
 * back with Refresh. While filling_ is set, the signals of widgets being filled by the code are
 * not taken for the user's input.
 */
#include "SingkreisDialog.h"

#include "app/OwnBookPage.h"
#include "app/Singkreis.h"
#include "library/Library.h"
#include "system/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tirilo {

namespace {

// Items carry the song's id beside the visible text, since titles may repeat or have a suffix
// added.
constexpr int IdRole = Qt::UserRole;

// Compared as Unicode text, so "Ännchen" and "ännchen" count as the same name, which a comparison
// of bytes would miss.
bool SameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Buttons in a QDialog are auto-default unless told otherwise, and Enter in the name field would
// then press one of them; with this off, Enter only finishes the name. The accessible name is
// given apart because the text holds "&" and arrows.
QPushButton* Button(const char* text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setAutoDefault(false);
    button->setAccessibleName(QString::fromUtf8(name));
    return button;
}

} // namespace

TSingkreisDialog::TSingkreisDialog(TSongLists& lists, const TLibrary& library, IDialogs& dialogs, QWidget* parent)
    : QDialog(parent), lists_(lists), library_(library), dialogs_(dialogs)
{
    setObjectName("SingkreiseVerwalten");
    setWindowTitle("Singkreise");
    Lists = new QComboBox(this);
    Lists->setAccessibleName("Singkreis");
    NewButton = Button("&Neuer Singkreis", "Neuer Singkreis", this);
    DeleteButton = Button("Singkreis &löschen …", "Singkreis löschen", this);
    Name = new QLineEdit(this);
    Name->setAccessibleName("Name des Singkreises");
    // The field counts UTF-16 units but the limit is in bytes of UTF-8. Half the limit suits
    // umlauts at two bytes each; signs such as "€" take three, so Rename checks the bytes as well.
    Name->setMaxLength(static_cast<int>(TSongLists::MaxNameBytes / 2));
    Book = new QListWidget(this);
    Book->setAccessibleName("Alle Lieder");
    AddButton = Button("&Dazunehmen ›", "Lied in den Singkreis nehmen", this);
    Songs = new QListWidget(this);
    Songs->setAccessibleName("Lieder des Singkreises");
    UpButton = Button("Nach &oben", "Lied nach oben", this);
    DownButton = Button("Nach &unten", "Lied nach unten", this);
    RemoveButton = Button("&Herausnehmen", "Lied aus dem Singkreis nehmen", this);
    Waits = new QCheckBox("Nach der Pause &wartet das nächste Lied auf einen Klick", this);
    Waits->setAccessibleName("wartet auf einen Klick");
    Empty = new QLabel("Noch gibt es keinen Singkreis. Mit „Neuer Singkreis“ fangen Sie einen an.", this);
    Empty->setWordWrap(true);
    CloseButton = Button("&Schließen", "Schließen", this);

    // This list is filled once and does not follow later changes to the library, so AddChosen
    // looks the song up again before taking it.
    for (const TBook* book : {&library_.BuiltInBook(), &library_.OwnBook()})
        for (const TSong& song : book->Songs) {
            const QString title = QString::fromStdString(song.Title).trimmed();
            auto* item = new QListWidgetItem(book == &library_.BuiltInBook() ? title : title + " (" + OwnBookTitle + ")",
                                             Book);
            item->setData(IdRole, QString::fromStdString(song.Id.Text()));
        }

    auto* top = new QHBoxLayout;
    auto* listLabel = new QLabel("&Singkreis:", this);
    listLabel->setBuddy(Lists);
    top->addWidget(listLabel);
    top->addWidget(Lists, 1);
    top->addWidget(NewButton);
    top->addWidget(DeleteButton);
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel("N&ame:", this);
    nameLabel->setBuddy(Name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(Name, 1);

    auto* grid = new QGridLayout;
    auto* bookLabel = new QLabel("Alle Lieder", this);
    auto* songsLabel = new QLabel("Lieder des Singkreises, der Reihe nach", this);
    grid->addWidget(bookLabel, 0, 0);
    grid->addWidget(songsLabel, 0, 2);
    grid->addWidget(Book, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(AddButton);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(Songs, 1, 2);
    auto* moves = new QVBoxLayout;
    moves->addWidget(UpButton);
    moves->addWidget(DownButton);
    moves->addWidget(RemoveButton);
    moves->addStretch();
    grid->addLayout(moves, 1, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Waits, 1);
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Empty);
    layout->addLayout(nameRow);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    resize(760, 460);

    // Clearing and filling the box in Refresh moves its index several times; without the guard
    // each of these moves would change current_ and redraw the songs.
    connect(Lists, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        current_ = index;
        ShowCurrent(0);
    });
    connect(NewButton, &QPushButton::clicked, this, [this] { NewList(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteList(); });
    // editingFinished comes on Enter and also when the field loses the focus, so Rename is called
    // with an unchanged name as well and must do nothing then.
    connect(Name, &QLineEdit::editingFinished, this, [this] { Rename(Name->text().trimmed().toStdString()); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddChosen(); });
    connect(Book, &QListWidget::itemDoubleClicked, this, [this] { AddChosen(); });
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveChosen(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveChosen(1); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveChosen(); });
    // ShowCurrent sets this box for the list it shows; without the guard that alone would save the
    // list.
    connect(Waits, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            SetWaits(on);
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

void TSingkreisDialog::Told(const std::string& problem)
{
    dialogs_.ShowNotice("Singkreise", problem);
}

// Reads the store again and selects the list called `name`, or the first one if the name is empty
// or not found. The entries of all_ are replaced, so pointers from Current() do not outlive this
// call.
void TSingkreisDialog::Refresh(const std::string& name)
{
    const TSongListsRead read = lists_.Read();
    all_ = read.Lists;
    current_ = all_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < all_.size(); ++i)
        if (!name.empty() && SameName(all_[i].Name, name))
            current_ = static_cast<int>(i);
    filling_ = true;
    Lists->clear();
    for (const TSongList& list : all_)
        Lists->addItem(QString::fromStdString(list.Name));
    // Set while filling_ still holds, so the songs are drawn once, by the call below, and not by
    // the signal too.
    Lists->setCurrentIndex(current_);
    filling_ = false;
    ShowCurrent(0);
    if (!read.Notices.empty()) {
        std::string text;
        for (const std::string& notice : read.Notices)
            text += (text.empty() ? "" : "\r") + notice;
        Told(text);
    }
}

const TSongList* TSingkreisDialog::Current() const
{
    return current_ < 0 || current_ >= static_cast<int>(all_.size()) ? nullptr : &all_[static_cast<std::size_t>(current_)];
}

// Redraws everything that depends on the current list and selects songRow, kept within its songs.
// A song gone from the library stays in the list with a remark, so the user can see it and take it
// out.
void TSingkreisDialog::ShowCurrent(int songRow)
{
    const TSongList* list = Current();
    filling_ = true;
    Songs->clear();
    if (list) {
        for (const TListSong& song : list->Songs) {
            const bool gone = !library_.Find(TSongId(song.Id));
            auto* item = new QListWidgetItem(QString::fromStdString(song.Title).trimmed()
                                                 + (gone ? " (nicht mehr in der Liederbibliothek)" : ""),
                                             Songs);
            item->setData(IdRole, QString::fromStdString(song.Id));
        }
        Songs->setCurrentRow(std::clamp(songRow, 0, static_cast<int>(list->Songs.size()) - 1));
    }
    Name->setText(list ? QString::fromStdString(list->Name) : QString());
    Waits->setChecked(list && list->WaitsForNext);
    filling_ = false;
    // Without a list only creating one and closing remain possible; the sentence takes the place
    // of an explanation for the disabled rest.
    Empty->setVisible(!list);
    for (QWidget* widget : std::initializer_list<QWidget*>{Lists, DeleteButton, Name, Book, AddButton, Songs, UpButton,
                                                           DownButton, RemoveButton, Waits})
        widget->setEnabled(list != nullptr);
}

// Needs a current list. A failure is told here, but undoing the change in all_ is up to the
// caller, which alone knows what it changed.
bool TSingkreisDialog::Store()
{
    const std::string problem = lists_.Save(*Current());
    if (!problem.empty()) {
        Told(problem);
        return false;
    }
    return true;
}

// Numbers the name until it is free: with "Neuer Singkreis" and "neuer singkreis 2" stored, it
// becomes "Neuer Singkreis 3". The empty list is stored straight away, and the name is left
// selected so that typing replaces it.
void TSingkreisDialog::NewList()
{
    std::string name = "Neuer Singkreis";
    for (int n = 2; std::any_of(all_.begin(), all_.end(), [&](const TSongList& l) { return SameName(l.Name, name); });
         ++n)
        name = "Neuer Singkreis " + std::to_string(n);
    const std::string problem = lists_.Save({name, {}, false});
    if (!problem.empty())
        return Told(problem);
    Refresh(name);
    Name->setFocus();
    Name->selectAll();
}

void TSingkreisDialog::Rename(const std::string& name)
{
    const TSongList* list = Current();
    if (!list || name == list->Name)
        return;
    // Kept as a copy to restore the field and to remove the old entry after the new one is saved.
    const std::string old = list->Name;
    if (name.empty()) {
        Name->setText(QString::fromStdString(old));
        return;
    }
    if (name.size() > TSongLists::MaxNameBytes) {
        // The field is put back before the notice opens: if the notice takes the focus and
        // editingFinished comes again, Rename finds the old name and stops.
        Name->setText(QString::fromStdString(old));
        return Told("Der Name ist zu lang: höchstens " + std::to_string(TSongLists::MaxNameBytes / 2) + " Zeichen.");
    }
    // The list itself is left out of the comparison, so changing only the case of its name is
    // allowed.
    for (const TSongList& other : all_)
        if (&other != list && SameName(other.Name, name)) {
            Name->setText(QString::fromStdString(old));
            return Told("Einen Singkreis „" + name + "“ gibt es schon.");
        }
    // The new name is saved before the old one is removed, so a failed save leaves the list as it
    // was. If removing fails, the list exists under both names, and Refresh shows what the store
    // then holds.
    TSongList renamed = *list;
    renamed.Name = name;
    if (const std::string problem = lists_.Save(renamed); !problem.empty()) {
        Name->setText(QString::fromStdString(old));
        return Told(problem);
    }
    // Only a name that differs in more than case leaves the old entry behind.
    if (!SameName(old, name))
        if (const std::string problem = lists_.Remove(old); !problem.empty())
            Told(problem);
    Refresh(name);
}

// The same song may be added more than once. Its title is stored with the id, which lets the list
// still name a song that later leaves the library. The new song ends up selected.
void TSingkreisDialog::AddChosen()
{
    QListWidgetItem* item = Book->currentItem();
    if (!Current() || !item)
        return;
    TSongList& list = all_[static_cast<std::size_t>(current_)];
    if (list.Songs.size() >= TSongLists::MaxSongs)
        return Told("Ein Singkreis hat höchstens " + std::to_string(TSongLists::MaxSongs) + " Lieder.");
    const std::string id = item->data(IdRole).toString().toStdString();
    const TSong* song = library_.Find(TSongId(id));
    if (!song)
        return;
    list.Songs.push_back({id, QString::fromStdString(song->Title).trimmed().toStdString()});
    if (!Store()) {
        list.Songs.pop_back();
        return;
    }
    ShowCurrent(static_cast<int>(list.Songs.size()) - 1);
}

// Swaps the song with its neighbour; at either end nothing happens, as row 0 with step -1 gives
// -1. The selection moves along, so repeated presses carry the same song further.
void TSingkreisDialog::MoveChosen(int step)
{
    const int row = Songs->currentRow();
    if (!Current() || row < 0)
        return;
    TSongList& list = all_[static_cast<std::size_t>(current_)];
    const int to = row + step;
    if (to < 0 || to >= static_cast<int>(list.Songs.size()))
        return;
    std::swap(list.Songs[static_cast<std::size_t>(row)], list.Songs[static_cast<std::size_t>(to)]);
    if (!Store()) {
        std::swap(list.Songs[static_cast<std::size_t>(row)], list.Songs[static_cast<std::size_t>(to)]);
        return;
    }
    ShowCurrent(to);
}

// The song is copied before erasing so a failed save can put it back in its place. The selection
// stays on the row, now the next song; after removing row 4 of five it falls to row 3.
void TSingkreisDialog::RemoveChosen()
{
    const int row = Songs->currentRow();
    if (!Current() || row < 0)
        return;
    TSongList& list = all_[static_cast<std::size_t>(current_)];
    const TListSong taken = list.Songs[static_cast<std::size_t>(row)];
    list.Songs.erase(list.Songs.begin() + row);
    if (!Store()) {
        list.Songs.insert(list.Songs.begin() + row, taken);
        return;
    }
    ShowCurrent(row);
}

void TSingkreisDialog::SetWaits(bool waits)
{
    if (!Current())
        return;
    TSongList& list = all_[static_cast<std::size_t>(current_)];
    list.WaitsForNext = waits;
    if (!Store()) {
        // The box only signals a change, so the value before was the opposite. ShowCurrent then
        // sets the box back without saving again.
        list.WaitsForNext = !waits;
        ShowCurrent(Songs->currentRow());
    }
}

void TSingkreisDialog::DeleteList()
{
    const TSongList* list = Current();
    if (!list)
        return;
    // Copied because the question, the removal and its notice all come before the list is read
    // again; Refresh then selects the first list left.
    const std::string name = list->Name;
    if (!dialogs_.Ask("Singkreis löschen", "Den Singkreis „" + name + "“ löschen? Die Lieder bleiben im Liederbuch.",
                      "Löschen", "Behalten"))
        return;
    if (const std::string problem = lists_.Remove(name); !problem.empty())
        return Told(problem);
    Refresh();
}

} // namespace tirilo
