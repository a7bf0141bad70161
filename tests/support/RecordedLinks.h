#pragma once
// Records the addresses the songbook asks to open instead of opening them.
#include "system/LinkOpener.h"

#include <string>
#include <vector>

namespace tirilo {

class TRecordedLinks : public ILinkOpener {
public:
    void Open(const std::string& address) override { Opened.push_back(address); }
    std::vector<std::string> Opened;
};

} // namespace tirilo
