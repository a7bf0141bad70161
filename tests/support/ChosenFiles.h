#pragma once
// A file dialog that answers with the files a test lined up, and notes what
// it was asked.
#include "system/FileChooser.h"

#include <deque>
#include <string>
#include <vector>

namespace tirilo {

class TChosenFiles : public IFileChooser {
public:
    struct Asked {
        std::string Caption;
        std::vector<std::string> Filters;
    };
    std::string OpenFile(const std::string& caption, const std::vector<std::string>& filters) override
    {
        asked.push_back({caption, filters});
        if (answers.empty())
            return {};
        std::string path = answers.front();
        answers.pop_front();
        return path;
    }
    std::deque<std::string> answers; // "" is leaving the dialog without a file
    std::vector<Asked> asked;
};

} // namespace tirilo
