#pragma once
// "Singkreise …" for the grown-ups, from their place: make a list, name it,
// put songs of both books into it, reorder them, take one out, choose
// whether the next song waits for a click, delete a list (asked first).
// Every change is stored at once, so nothing is lost when the dialog closes.
#include "lists/SongLists.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tirilo {

class IDialogs;
class TLibrary;

class TSingkreisDialog : public QDialog {
public:
    TSingkreisDialog(TSongLists& lists, const TLibrary& library, IDialogs& dialogs, QWidget* parent = nullptr);

    // The lists read again, the one named `name` chosen (else the first).
    void Refresh(const std::string& name = {});
    // The list being edited; none when there is no list.
    const TSongList* Current() const;

    void NewList();
    void Rename(const std::string& name);
    // The song chosen in the book's list to the end of the Singkreis.
    void AddChosen();
    // The song chosen in the Singkreis one place up (-1) or down (+1).
    void MoveChosen(int step);
    void RemoveChosen();
    void SetWaits(bool waits);
    void DeleteList();

    QComboBox* Lists;
    QPushButton* NewButton;
    QPushButton* DeleteButton;
    QLineEdit* Name;
    QListWidget* Book;  // every song of both books
    QPushButton* AddButton;
    QListWidget* Songs; // the Singkreis's songs in their order
    QPushButton* UpButton;
    QPushButton* DownButton;
    QPushButton* RemoveButton;
    QCheckBox* Waits;
    QLabel* Empty; // how to begin, while there is no list
    QPushButton* CloseButton;

private:
    // Stores the list being edited; tells why not.
    bool Store();
    void ShowCurrent(int songRow);
    void Told(const std::string& problem);

    TSongLists& lists_;
    const TLibrary& library_;
    IDialogs& dialogs_;
    std::vector<TSongList> all_;
    int current_ = -1;
    bool filling_ = false;
};

} // namespace tirilo
