#pragma once
// "Meine Lieder" for the grown-ups: the own book's songs in a list, with
// "Lied hinzufügen …", "Umbenennen …", "Neues Bild …" and "Löschen …" for
// the song chosen in it. Opened from the grown-ups' place, out of the
// children's way.
#include "app/SongAdding.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QListWidget;
class QPushButton;

namespace tirilo {

class TOwnSongsDialog : public QDialog {
public:
    // `askTitle` asks for a song's new title (given the one it has);
    // nullopt when left. Empty: Qt's input dialog.
    TOwnSongsDialog(TSongAdding& adding, IOwnSongs& songs,
                    std::function<std::optional<std::string>(const std::string& title)> askTitle = {},
                    QWidget* parent = nullptr);

    // The list read again, the song `id` chosen in it (else the one chosen, else the first).
    void Refresh(const std::string& id = {});
    // The song chosen in the list; empty when none.
    std::string Chosen() const;
    void Choose(const std::string& id);

    void Add();
    void Rename();
    void NewPicture();
    void Remove();

    QListWidget* List;
    QPushButton* AddButton;
    QPushButton* RenameButton;
    QPushButton* PictureButton;
    QPushButton* RemoveButton;
    QPushButton* CloseButton;

private:
    TSongAdding& adding_;
    IOwnSongs& songs_;
    std::function<std::optional<std::string>(const std::string&)> askTitle_;
};

} // namespace tirilo
