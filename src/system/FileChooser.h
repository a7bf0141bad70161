#pragma once
// The desktop's dialog for choosing a file to open. Behind an interface so
// that tests choose without a dialog.
#include <string>
#include <vector>

class QWidget;

namespace tirilo {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // The path of the file chosen, UTF-8; empty when the dialog was left
    // without one. `filters` are "Name (*.a *.b)", the first chosen at first.
    virtual std::string OpenFile(const std::string& caption, const std::vector<std::string>& filters) = 0;
};

// QFileDialog: the desktop's own dialog where the platform offers one
// (through its portal or theme), Qt's otherwise. Opens in the folder last
// chosen from, at first the user's home.
class TQtFileChooser : public IFileChooser {
public:
    explicit TQtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::string OpenFile(const std::string& caption, const std::vector<std::string>& filters) override;

private:
    QWidget* parent_;
    std::string folder_;
};

} // namespace tirilo
