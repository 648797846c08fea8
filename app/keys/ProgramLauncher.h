// Starting a program or opening a document or web address for the software
// actions of key assignments. Arguments are handed over exactly as given,
// never through a shell.
//
// DesktopLauncher, the real back end, uses the platform's helpers
// (app/base/Launch.h) and provides:
//  - an executable file given by its absolute path: started with the path as
//    its only argument;
//  - any other existing file: a file address for the desktop's handler;
//  - a web address: the desktop's URL handler, "http://" put in front when
//    the text names no scheme; schemes other than http and https are refused.
// It leaves out: working folders, arguments beyond the path, and reporting
// whether the started program succeeded.
#pragma once

#include <memory>
#include <string>

namespace Quillon {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // True when the program or document was handed over.
    virtual bool OpenPath(const std::wstring& path) = 0;
    virtual bool OpenAddress(const std::wstring& address) = 0;
};

class DesktopLauncher final : public ProgramLauncher {
public:
    bool OpenPath(const std::wstring& path) override;
    bool OpenAddress(const std::wstring& address) override;
};

// The URI an address is opened as: the text itself when it starts with a
// scheme ("name:" followed by "//"), else "http://" + text. Empty for an
// empty text.
std::wstring AddressUri(const std::wstring& address);

} // namespace Quillon
