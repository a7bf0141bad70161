/*
 * Lists the own book's songs and runs the grown-ups' actions on the one chosen. Each row shows a
 * title and carries the song's id, which Chosen() reads back. Rename, NewPicture and Remove hand
 * that id to adding_, while Add starts without one. When adding_ reports success, Refresh rebuilds
 * the list from songs_ and chooses a song again; otherwise the list stays as it is.
 */
#include "OwnSongsDialog.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tirilo {

namespace {

// Rows are found by the id under this role, since a title may change and need not be unique.
constexpr int IdRole = Qt::UserRole;

} // namespace

TOwnSongsDialog::TOwnSongsDialog(TSongAdding& adding, IOwnSongs& songs,
                                 std::function<std::optional<std::string>(const std::string&)> askTitle,
                                 QWidget* parent)
    : QDialog(parent), adding_(adding), songs_(songs), askTitle_(std::move(askTitle))
{
    setObjectName("MeineLiederVerwalten");
    setWindowTitle(QString(OwnBookTitle));
    List = new QListWidget(this);
    List->setObjectName("Lieder");
    List->setAccessibleName(QString(OwnBookTitle));
    AddButton = new QPushButton("Lied &hinzufügen …", this);
    RenameButton = new QPushButton("&Umbenennen …", this);
    PictureButton = new QPushButton("Neues &Bild …", this);
    RemoveButton = new QPushButton("&Löschen …", this);
    CloseButton = new QPushButton("&Schließen", this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {AddButton, RenameButton, PictureButton, RemoveButton})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* row = new QHBoxLayout;
    row->addWidget(List, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("Gelöschte Lieder kommen in den Papierkorb und lassen sich von dort zurückholen.", this);
    note->setWordWrap(true);
    layout->addLayout(row);
    layout->addWidget(note);
    resize(520, 360);

    connect(AddButton, &QPushButton::clicked, this, [this] { Add(); });
    connect(RenameButton, &QPushButton::clicked, this, [this] { Rename(); });
    connect(PictureButton, &QPushButton::clicked, this, [this] { NewPicture(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { Remove(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(List, &QListWidget::currentRowChanged, this, [this] {
        const bool chosen = !Chosen().empty();
        for (QPushButton* button : {RenameButton, PictureButton, RemoveButton})
            button->setEnabled(chosen);
    });
    Refresh();
}

void TOwnSongsDialog::Refresh(const std::string& id)
{
    // Read before clear(), which drops the current item and with it the answer of Chosen().
    const std::string keep = id.empty() ? Chosen() : id;
    const TBookPaging sorted(songs_.Titles());
    List->clear();
    for (const TBookTitle& title : sorted.Titles()) {
        auto* item = new QListWidgetItem(QString::fromStdString(title.Title), List);
        item->setData(IdRole, QString::fromStdString(title.Id));
    }
    Choose(keep);
    // An id that is gone, as after Remove, chooses nothing, so the first row stands in.
    if (List->currentRow() < 0 && List->count() > 0)
        List->setCurrentRow(0);
    // A list that starts and stays empty keeps row -1 and sends no currentRowChanged, so the
    // buttons are set here as well.
    const bool chosen = !Chosen().empty();
    for (QPushButton* button : {RenameButton, PictureButton, RemoveButton})
        button->setEnabled(chosen);
}

std::string TOwnSongsDialog::Chosen() const
{
    const QListWidgetItem* item = List->currentItem();
    return item ? item->data(IdRole).toString().toStdString() : std::string();
}

void TOwnSongsDialog::Choose(const std::string& id)
{
    for (int row = 0; row < List->count(); ++row)
        if (List->item(row)->data(IdRole).toString().toStdString() == id)
            List->setCurrentRow(row);
}

void TOwnSongsDialog::Add()
{
    const std::vector<TBookTitle> before = songs_.Titles();
    if (!adding_.ChooseAndAdd())
        return;
    // The new song is the one the list did not have.
    std::string added;
    // ChooseAndAdd tells only whether it worked, so ids are compared: {a, b} before and {a, c, b}
    // after give c. If no id is new, added stays empty and Refresh keeps the song chosen.
    for (const TBookTitle& title : songs_.Titles())
        if (std::none_of(before.begin(), before.end(), [&](const TBookTitle& old) { return old.Id == title.Id; }))
            added = title.Id;
    Refresh(added);
}

void TOwnSongsDialog::Rename()
{
    const std::string id = Chosen();
    if (id.empty())
        return;
    const std::string current = List->currentItem()->text().toStdString();
    std::optional<std::string> title;
    if (askTitle_) {
        title = askTitle_(current);
    } else {
        // Cancelling leaves title without a value, so nothing is renamed; an empty text confirmed
        // with OK is still handed on.
        bool ok = false;
        const QString text = QInputDialog::getText(this, "Lied umbenennen", "Neuer Titel:", QLineEdit::Normal,
                                                   QString::fromStdString(current), &ok);
        if (ok)
            title = text.toStdString();
    }
    // A new title can move the row in the sorted list, so the song is chosen again by its id.
    if (title && adding_.Rename(id, *title))
        Refresh(id);
}

void TOwnSongsDialog::NewPicture()
{
    const std::string id = Chosen();
    if (!id.empty() && adding_.NewPicture(id))
        Refresh(id);
}

void TOwnSongsDialog::Remove()
{
    const std::string id = Chosen();
    // Noted before Refresh, which falls back to the first row once the removed id is gone.
    const int row = List->currentRow();
    if (id.empty() || !adding_.Remove(id))
        return;
    Refresh();
    // The next song moves up into the freed row. Past the end the last one is taken: removing row
    // 4 (from 0) of five leaves four, and min(4, 3) gives 3.
    if (List->count() > 0)
        List->setCurrentRow(std::min(row, List->count() - 1));
}

} // namespace tirilo
