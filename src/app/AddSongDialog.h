#pragma once
// The short dialog a grown-up sees before a song joins "Meine Lieder": the
// title found in the file (editable), the first lyric lines as they will be
// sung, the picture (one chosen from a file, for instance a child's drawing
// photographed, or the default picture with the title on it), a note where
// the song came from and what the import noticed.
#include "app/SongAdding.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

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
    TAddSongDialog(const TImportedSong& song, const std::string& fileName, IFileChooser& files, IDialogs& dialogs,
                   std::function<QImage(const std::string& title)> defaultPicture, QWidget* parent = nullptr);

    // What the dialog shows now.
    TAddSongChoice Choice() const;

    // "Bild wählen …": a picture file from the file dialog; one that is no
    // JPEG or PNG picture is told and changes nothing.
    void ChoosePicture();
    // "Standardbild".
    void UseDefaultPicture();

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

    IFileChooser& files_;
    IDialogs& dialogs_;
    std::function<QImage(const std::string&)> defaultPicture_;
    QByteArray picture_; // empty: the default
    std::string pictureName_;
};

// Shows the dialog modally over `parent`; nullopt when left without adding.
std::optional<TAddSongChoice> AskAddSong(const TImportedSong& song, const std::string& fileName, IFileChooser& files,
                                         IDialogs& dialogs, std::function<QImage(const std::string&)> defaultPicture,
                                         QWidget* parent);

} // namespace tirilo
