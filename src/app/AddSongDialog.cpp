/*
 * Shows a modal dialog for one song about to be added and hands back what the grown-up settled on.
 * The constructor builds the widgets; ShowSong fills in what depends on the song and ShowPicture
 * what depends on the picture. Choosing another tune replaces song_ and runs both again, while a
 * title edit redraws the picture only as long as picture_ is empty, which stands for the default
 * picture. AskAddSong runs the dialog and reads Choice only after it was accepted.
 */
#include "AddSongDialog.h"

#include "base/Errors.h"
#include "controls/Color.h"
#include "media/Fonts.h"
#include "system/Dialogs.h"
#include "system/FileChooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tirilo {

namespace {

// Plain text is forced because the words come from song files and file names: QLabel would
// otherwise guess the format and could render tags in them as markup.
QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TAddSongDialog::TAddSongDialog(const TImportedSong& song, const std::string& fileName, IFileChooser& files,
                               IDialogs& dialogs, std::function<QImage(const std::string&)> defaultPicture,
                               QWidget* parent, TTuneChoice tunes)
    : QDialog(parent), files_(files), dialogs_(dialogs), defaultPicture_(std::move(defaultPicture)), song_(song),
      tunes_(std::move(tunes)), fileName_(fileName)
{
    setObjectName("LiedHinzufuegen");
    setWindowTitle("Lied hinzufügen");
    // Created without a parent; it passes to the dialog when addLayout puts it into the outer
    // layout below.
    form_ = new QFormLayout;
    QFormLayout* form = form_;

    TuneBox = new QComboBox(this);
    TuneBox->setObjectName("LiedDerDatei");
    TuneBox->setAccessibleName("Lied aus der Datei");
    for (const TFileTune& tune : tunes_.Tunes)
        TuneBox->addItem(TuneText(tune));
    // The box starts on the tune already imported. If no number matches, tune_ keeps its 0 and the
    // first entry is shown.
    for (std::size_t i = 0; i < tunes_.Tunes.size(); ++i)
        if (tunes_.Tunes[i].Number == song.Tune)
            tune_ = static_cast<int>(i);
    TuneBox->setCurrentIndex(tune_);
    form->addRow("&Lied aus der Datei:", TuneBox);
    form->setRowVisible(TuneBox, tunes_.Tunes.size() > 1);

    const QFileInfo file(QString::fromStdString(fileName));
    TitleEdit = new QLineEdit(this);
    TitleEdit->setObjectName("Titel");
    TitleEdit->setMaxLength(120);
    TitleEdit->setAccessibleName("Titel");
    form->addRow("&Titel:", TitleEdit);

    Lines = PlainLabel({}, this);
    Lines->setObjectName("ErsteZeilen");
    Lines->setFont(SongbookFont(-16));
    QPalette palette = Lines->palette();
    palette.setColor(QPalette::WindowText, ToQColor(clText));
    palette.setColor(QPalette::Window, ToQColor(clPage));
    Lines->setPalette(palette);
    // Without this the label would not paint the page colour set as its Window role.
    Lines->setAutoFillBackground(true);
    Lines->setMargin(6);
    form->addRow("So wird gesungen:", Lines);

    PictureView = new QLabel(this);
    PictureView->setObjectName("Bild");
    PictureView->setFixedSize(ThumbWidth, ThumbHeight);
    PictureView->setAlignment(Qt::AlignCenter);
    PictureView->setFrameShape(QFrame::Box);
    PictureNote = PlainLabel({}, this);
    ChooseButton = new QPushButton("&Bild wählen …", this);
    DefaultButton = new QPushButton("&Standardbild", this);
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(ChooseButton);
    pictureButtons->addWidget(DefaultButton);
    pictureButtons->addWidget(PictureNote);
    pictureButtons->addStretch();
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(PictureView);
    pictureRow->addLayout(pictureButtons, 1);
    form->addRow("Bild:", pictureRow);

    SourceEdit = new QLineEdit(QString::fromStdString(FirstSourceNote(song, file.fileName().toStdString())), this);
    SourceEdit->setObjectName("Herkunft");
    SourceEdit->setAccessibleName("Herkunft");
    form->addRow("&Herkunft:", SourceEdit);

    Notices = PlainLabel({}, this);
    Notices->setObjectName("Hinweise");
    form->addRow("Hinweise:", Notices);
    // Needs TitleEdit, Lines and Notices to exist, and must come before textChanged is connected:
    // that handler uses AddButton, which is not created yet. The button state and the picture are
    // therefore set once by hand at the end.
    ShowSong();

    auto* buttons = new QDialogButtonBox(this);
    AddButton = buttons->addButton("Hinzufügen", QDialogButtonBox::AcceptRole);
    CancelButton = buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
    AddButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(ChooseButton, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    connect(DefaultButton, &QPushButton::clicked, this, [this] { UseDefaultPicture(); });
    // A title of blanks alone counts as none and disables adding. The default picture carries the
    // title, so it is redrawn with each change; a chosen picture does not depend on it.
    connect(TitleEdit, &QLineEdit::textChanged, this, [this] {
        AddButton->setEnabled(!TitleEdit->text().trimmed().isEmpty());
        if (picture_.isEmpty())
            ShowPicture();
    });
    // activated comes only from the user's choice, so the setCurrentIndex calls in this class do
    // not lead back into ChooseTune.
    connect(TuneBox, &QComboBox::activated, this, [this](int index) { ChooseTune(index); });
    AddButton->setEnabled(!TitleEdit->text().trimmed().isEmpty());
    ShowPicture();
}

QString TAddSongDialog::TuneText(const TFileTune& tune)
{
    const QString title = QString::fromStdString(tune.Title).trimmed();
    // The title is put in last, so a "%1" inside it stays as text.
    return title.isEmpty() ? QString("Nr. %1 (ohne Titel)").arg(tune.Number)
                           : QString("Nr. %1: %2").arg(tune.Number).arg(title);
}

void TAddSongDialog::ShowSong()
{
    const QString title = QString::fromStdString(song_.Title).trimmed();
    const QString offered = title.isEmpty() ? QString::fromStdString(TitleFromFileName(fileName_)) : title;
    // A title the grown-up wrote stays; the one the last song came with follows the choice.
    if (TitleEdit->text().trimmed().isEmpty() || TitleEdit->text() == offeredTitle_)
        TitleEdit->setText(offered);
    // Remembered even if the field kept its own text. Example: "Kuckuck" was offered and left
    // alone, so choosing "Hänschen klein" replaces it; had it been changed to "Mein Lied", that
    // would stay, and only the remembered title would move on.
    offeredTitle_ = offered;

    QStringList lines;
    for (std::size_t i = 0; i < song_.FirstLines.size() && i < ShownLines; ++i)
        lines << QString::fromStdString(song_.FirstLines[i]).trimmed();
    Lines->setText(lines.join('\n'));

    QStringList notices;
    for (const std::string& notice : song_.Notices)
        notices << QString::fromStdString(notice);
    Notices->setText(notices.join('\n'));
    form_->setRowVisible(Notices, !notices.isEmpty());
}

void TAddSongDialog::ChooseTune(int index)
{
    // Choosing the shown tune again does nothing, which saves a second import.
    if (index < 0 || static_cast<std::size_t>(index) >= tunes_.Tunes.size() || index == tune_ || !tunes_.Import)
        return;
    try {
        // If Import throws, nothing is assigned: song_ and tune_ still describe the song shown.
        // Only the box has already moved, so it is set back to tune_ before the notice appears.
        song_ = tunes_.Import(tunes_.Tunes[static_cast<std::size_t>(index)].Number);
    } catch (const Exception& e) {
        TuneBox->setCurrentIndex(tune_);
        dialogs_.ShowNotice("Lied hinzufügen", e.Message());
        return;
    }
    tune_ = index;
    ShowSong();
    if (picture_.isEmpty())
        ShowPicture();
}

TAddSongChoice TAddSongDialog::Choice() const
{
    TAddSongChoice choice{TitleEdit->text().trimmed().toStdString(), SourceEdit->text().trimmed().toStdString(),
                          picture_, pictureName_};
    // Tune is filled whenever a list of tunes was given, even if the first choice was kept;
    // without a list it stays unset.
    if (!tunes_.Tunes.empty())
        choice.Tune = song_;
    return choice;
}

void TAddSongDialog::ChoosePicture()
{
    const std::string path = files_.OpenFile("Bild wählen", {PictureFilter});
    if (path.empty())
        return;
    try {
        // The name is set only after the file was read, so a failed read keeps the earlier picture
        // together with its own name.
        picture_ = ReadPictureFile(path);
        pictureName_ = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    } catch (const Exception& e) {
        dialogs_.ShowNotice("Bild wählen", e.Message());
        return;
    }
    ShowPicture();
}

void TAddSongDialog::UseDefaultPicture()
{
    picture_.clear();
    pictureName_.clear();
    ShowPicture();
}

void TAddSongDialog::ShowPicture()
{
    QImage image;
    if (!picture_.isEmpty())
        image = QImage::fromData(picture_);
    else if (defaultPicture_)
        image = defaultPicture_(TitleEdit->text().trimmed().toStdString());
    DefaultButton->setEnabled(!picture_.isEmpty());
    PictureNote->setText(picture_.isEmpty() ? "Das Standardbild mit dem Titel."
                                            : QString("Eigenes Bild: „%1“").arg(QString::fromStdString(pictureName_)));
    // Reached without a defaultPicture function or when the bytes give no image; the old preview
    // is cleared so that it does not linger beside the new note.
    if (image.isNull()) {
        PictureView->setPixmap({});
        return;
    }
    // Two pixels less each way leave room for the frame's one-pixel line, so the picture fits into
    // 232 by 139; a square one becomes 139 by 139.
    PictureView->setPixmap(QPixmap::fromImage(
        image.scaled(ThumbWidth - 2, ThumbHeight - 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

std::optional<TAddSongChoice> AskAddSong(const TImportedSong& song, const std::string& fileName, IFileChooser& files,
                                         IDialogs& dialogs, std::function<QImage(const std::string&)> defaultPicture,
                                         QWidget* parent, const TTuneChoice& tunes)
{
    TAddSongDialog dialog(song, fileName, files, dialogs, std::move(defaultPicture), parent, tunes);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

} // namespace tirilo
