#pragma once
// The short dialog a grown-up sees before a song joins "Meine Lieder": the
// title found in the file (editable), the first lyric lines as they will be
// sung, the picture (one chosen from a file, for instance a child's drawing
// photographed, or the default picture with the title on it), a note where
// the song came from and what the import noticed. A file of several songs
// (an ABC file's tunes) lets the grown-up choose one first.
#include "app/SongAdding.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tirilo {

class IDialogs;
class IFileChooser;

class TAddSongDialog : public QDialog {
public:
    // `defaultPicture` draws the default picture for a title (may be empty:
    // the dialog then only names it).
    // `tunes`: the file's songs to choose from (none: only `song`, the first).
    TAddSongDialog(const TImportedSong& song, const std::string& fileName, IFileChooser& files, IDialogs& dialogs,
                   std::function<QImage(const std::string& title)> defaultPicture, QWidget* parent = nullptr,
                   TTuneChoice tunes = {});

    // What the dialog shows now.
    TAddSongChoice Choice() const;

    // Another song of the file: imported and shown, the title with it unless
    // the grown-up wrote one. One that cannot be imported is told and the
    // song shown stays.
    void ChooseTune(int index);
    // "Nr. 3: Kuckuck, Kuckuck" (a tune without a title: "Nr. 3 (ohne Titel)").
    static QString TuneText(const TFileTune& tune);

    // "Bild wählen …": a picture file from the file dialog; one that is no
    // JPEG or PNG picture is told and changes nothing.
    void ChoosePicture();
    // "Standardbild".
    void UseDefaultPicture();

    QComboBox* TuneBox; // hidden for a file of one song
    QLineEdit* TitleEdit;
    QLabel* Lines;
    QLabel* PictureView;
    QLabel* PictureNote;
    QPushButton* ChooseButton;
    QPushButton* DefaultButton;
    QLineEdit* SourceEdit;
    QLabel* Notices;
    QPushButton* AddButton;
    QPushButton* CancelButton;

    // The shown picture's size (pixels): the song page's picture, shrunk.
    static constexpr int ThumbWidth = 234;
    static constexpr int ThumbHeight = 141;
    // The lyric lines shown.
    static constexpr int ShownLines = 4;

private:
    void ShowPicture();
    void ShowSong();

    IFileChooser& files_;
    IDialogs& dialogs_;
    std::function<QImage(const std::string&)> defaultPicture_;
    TImportedSong song_;
    TTuneChoice tunes_;
    std::string fileName_;
    int tune_ = 0;          // the index of the tune shown in tunes_.Tunes
    QString offeredTitle_;  // the title the shown song came with
    QFormLayout* form_;
    QByteArray picture_; // empty: the default
    std::string pictureName_;
};

// Shows the dialog modally over `parent`; nullopt when left without adding.
std::optional<TAddSongChoice> AskAddSong(const TImportedSong& song, const std::string& fileName, IFileChooser& files,
                                         IDialogs& dialogs, std::function<QImage(const std::string&)> defaultPicture,
                                         QWidget* parent, const TTuneChoice& tunes = {});

} // namespace tirilo
